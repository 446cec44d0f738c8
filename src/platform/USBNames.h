#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace velmora {

class Bundle;

/// The name of a USB vendor and where it comes from.
struct USBVendor {
    /// In the order of authority: the USB-IF's list, its former names, then community lists.
    enum class Source { usbIF, legacy, usbIDs, freeBSD };

    QString name;
    Source source = Source::usbIF;

    bool operator==(const USBVendor&) const = default;
};

QString rawValue(USBVendor::Source source);
std::optional<USBVendor::Source> usbVendorSourceFromRawValue(QStringView text);

/// The key of a product name. Revision 0 stands for every revision.
struct USBProduct {
    std::uint16_t vendorID = 0;
    std::uint16_t productID = 0;
    std::uint16_t revision = 0;

    bool operator==(const USBProduct&) const = default;
};

struct USBProductHash {
    std::size_t operator()(const USBProduct& product) const {
        static constexpr int fieldBits = 16;
        const std::uint64_t packed = (std::uint64_t{product.vendorID} << (2 * fieldBits)) |
                                     (std::uint64_t{product.productID} << fieldBits) |
                                     product.revision;
        return std::hash<std::uint64_t>()(packed);
    }
};

using USBVendorTable = std::unordered_map<std::uint16_t, USBVendor>;
using USBProductTable = std::unordered_map<USBProduct, QString, USBProductHash>;

/// Lines of vendor ID, source and name, separated by tabs. Lines that break these rules, and
/// later lines for an ID already read, are skipped.
USBVendorTable parseUSBVendors(QStringView text);
/// Lines of vendor ID, product ID, revision, a field that must not be empty, and the name,
/// separated by tabs. Only a bare line feed ends a line.
USBProductTable parseUSBProducts(QStringView text);

/// The names of USB vendors and products that ship in the application bundle. Each table is read
/// once, on first use, and a missing or damaged one stays empty. From any thread.
class USBNames {
public:
    static constexpr auto vendorsResource = "USBVendors.tsv";
    /// One xz stream.
    static constexpr auto productsResource = "USBProducts.tsv.xz";

    explicit USBNames(const Bundle& bundle);

    /// The vendor's name and its source for an ID in the table, else the bare ID.
    QString describeVendor(std::int64_t vendorID) const;
    /// The name for exactly this revision, else the one for every revision.
    std::optional<QString> productName(std::int64_t vendorID, std::int64_t productID,
                                       std::optional<std::int64_t> revision) const;

    const USBVendorTable& vendors() const;
    const USBProductTable& products() const;

private:
    QString vendorsPath_;
    QString productsPath_;
    mutable std::once_flag vendorsLoaded_;
    mutable std::once_flag productsLoaded_;
    mutable USBVendorTable vendors_;
    mutable USBProductTable products_;
};

} // namespace velmora
