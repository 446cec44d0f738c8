/*
 * Finds display names for USB vendor and product IDs in two tab-separated tables from the
 * application bundle. A lookup goes through vendors() or products(), whose first call reads the
 * file, unpacks it in the case of products, decodes it and parses it line by line. Malformed lines
 * are skipped and the first line for a key wins, so the order of lines in a file matters. Once
 * loaded, a table is only read, so threads can share it without a further lock.
 */
#include "platform/USBNames.h"

#include "model/UIString.h"
#include "support/RawValues.h"
#include "support/Text.h"
#include "system/Bundle.h"

#include <lzma.h>

#include <array>
#include <concepts>
#include <string>

namespace velmora {
namespace {

// Table lines may use IDs 1 to 65534, while lookups accept 0 to 65535; 0 and 65535 thus pass a
// lookup's range check and find no entry.
constexpr std::int64_t firstUsableID = 1;
constexpr std::int64_t lastUsableID = 0xFFFE;
constexpr std::int64_t largestID = 0xFFFF;
// Room for every vendor that the lists know, so that loading never rehashes.
constexpr std::size_t expectedVendorCount = 14500;

struct SourceName {
    USBVendor::Source value;
    const char16_t* rawValue;
};

// Serves both directions, source to text and text to source, so the two cannot disagree. These
// texts are what the second field of a vendor line must hold.
constexpr SourceName sourceNames[] = {
    {USBVendor::Source::usbIF, u"usb-if"},
    {USBVendor::Source::legacy, u"legacy"},
    {USBVendor::Source::usbIDs, u"usb.ids"},
    {USBVendor::Source::freeBSD, u"freebsd"},
};

/// Exactly `Count` fields separated by tabs, empty ones included; else nothing.
template <std::size_t Count>
std::optional<std::array<QStringView, Count>> splitFields(QStringView line) {
    // The fields are views into `line`, not copies, and are valid only as long as its text is.
    std::array<QStringView, Count> fields;
    std::size_t count = 0;
    qsizetype start = 0;
    while (true) {
        const qsizetype tab = line.indexOf(u'\t', start);
        // Arriving here with the array full means that one more field follows. With a Count of 3,
        // "a\tb\tc\td" stops at this test in the fourth pass, before anything is written past the
        // end.
        if (count == Count) {
            return std::nullopt;
        }
        // Without a further tab the field runs to the end of the line. After a trailing tab that
        // is an empty field: "5\tlegacy\t" gives three fields, and addVendor() then refuses the
        // empty name.
        fields[count++] = line.sliced(start, (tab < 0 ? line.size() : tab) - start);
        if (tab < 0) {
            break;
        }
        start = tab + 1;
    }
    return count == Count ? std::optional(fields) : std::nullopt;
}

template <std::integral Integer>
std::optional<Integer> decimalField(QStringView field) {
    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(field.size()));
    for (const QChar character : field) {
        // Has to come before the narrowing cast, which keeps only the low byte: U+0131, a dotless
        // i, would otherwise turn into 0x31, the digit 1.
        if (character.unicode() >= 0x80) {
            return std::nullopt;
        }
        ascii.push_back(static_cast<char>(character.unicode()));
    }
    return parseDecimal<Integer>(ascii);
}

std::optional<std::uint16_t> usableID(QStringView field) {
    const auto id = decimalField<std::uint16_t>(field);
    return id && *id >= firstUsableID && *id <= lastUsableID ? id : std::nullopt;
}

// Used for the vendor table only; the product table has a narrower rule of its own.
bool isLineBreak(char16_t code) {
    switch (code) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u'\u0085':
    case u'\u2028':
    case u'\u2029':
        return true;
    default:
        return false;
    }
}

/// Calls `visit` with each line that is neither empty nor a comment. A line ends where `endsLine`
/// says so of the character at that index.
template <typename EndsLine, typename Visit>
void forEachLine(QStringView text, EndsLine endsLine, Visit visit) {
    qsizetype start = 0;
    // The index goes one past the last character so that a final line without a terminator is
    // visited too. For "a\nb", index 1 yields "a" and index 3 yields "b"; the size test below
    // keeps `endsLine` from being asked about index 3.
    for (qsizetype index = 0; index <= text.size(); ++index) {
        if (index < text.size() && !endsLine(index)) {
            continue;
        }
        const QStringView line = text.sliced(start, index - start);
        start = index + 1;
        if (!line.isEmpty() && !line.startsWith(u'#')) {
            visit(line);
        }
    }
}

void addVendor(USBVendorTable& table, QStringView line) {
    const auto fields = splitFields<3>(line);
    if (!fields) {
        return;
    }
    // Read as 64 bits wide and checked against the range before the cast to 16 bits, which
    // therefore loses nothing.
    const auto id = decimalField<std::int64_t>((*fields)[0]);
    const auto source = usbVendorSourceFromRawValue((*fields)[1]);
    const QStringView name = (*fields)[2];
    if (!id || *id < firstUsableID || *id > lastUsableID || !source || name.isEmpty()) {
        return;
    }
    table.try_emplace(static_cast<std::uint16_t>(*id),
                      USBVendor{.name = name.toString(), .source = *source});
}

void addProduct(USBProductTable& table, QStringView line) {
    const auto fields = splitFields<5>(line);
    if (!fields) {
        return;
    }
    const auto vendorID = usableID((*fields)[0]);
    const auto productID = usableID((*fields)[1]);
    // Not usableID(), because 0 is a valid revision here: it marks the name that productName()
    // falls back on.
    const auto revision = decimalField<std::uint16_t>((*fields)[2]);
    const QStringView name = (*fields)[4];
    // The fourth field only has to be present; its content is not stored.
    if (!vendorID || !productID || !revision || (*fields)[3].isEmpty() || name.isEmpty()) {
        return;
    }
    const USBProduct key{.vendorID = *vendorID, .productID = *productID, .revision = *revision};
    // An existing key is left alone, so the first of several lines with the same vendor, product
    // and revision wins.
    table.try_emplace(key, name.toString());
}

/// The content of one whole xz stream; nothing when it is damaged, truncated, followed by other
/// bytes or larger than any table that ships.
std::optional<QByteArray> decompressXZ(const QByteArray& compressed) {
    static constexpr std::uint64_t decoderMemoryLimit = 64ULL << 20;
    static constexpr qsizetype maximumSize = 64LL << 20;
    static constexpr qsizetype chunkSize = 1LL << 20;

    lzma_stream stream = LZMA_STREAM_INIT;
    // With no flags set, the decoder stops at the end of the first stream, and whatever follows
    // stays in `avail_in` for the check after the loop.
    if (lzma_stream_decoder(&stream, decoderMemoryLimit, 0) != LZMA_OK) {
        return std::nullopt;
    }
    // Owns no memory of its own: it calls lzma_end() on every way out from here, and is created
    // only once the decoder has been set up.
    const std::unique_ptr<lzma_stream, void (*)(lzma_stream*)> ending(&stream, lzma_end);
    stream.next_in = reinterpret_cast<const std::uint8_t*>(compressed.constData());
    stream.avail_in = static_cast<std::size_t>(compressed.size());

    QByteArray output;
    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK) {
        const auto written = static_cast<qsizetype>(stream.total_out);
        // Tested before each growth, so the buffer never exceeds 65 MiB: at most 64 MiB written
        // plus a chunk of 1 MiB.
        if (written > maximumSize) {
            return std::nullopt;
        }
        output.resize(written + chunkSize);
        // resize() may move the buffer, so the output pointer is worked out again on each pass
        // from the bytes written so far.
        stream.next_out = reinterpret_cast<std::uint8_t*>(output.data()) + written;
        stream.avail_out = static_cast<std::size_t>(chunkSize);
        // LZMA_FINISH says that no more input will come. A truncated stream then ends in
        // LZMA_BUF_ERROR, which leaves the loop instead of repeating it forever.
        result = lzma_code(&stream, LZMA_FINISH);
    }
    if (result != LZMA_STREAM_END || stream.avail_in != 0) {
        return std::nullopt;
    }
    // Cuts off the unused rest of the last chunk.
    output.resize(static_cast<qsizetype>(stream.total_out));
    return output;
}

std::optional<QString> readText(const QString& path, bool isCompressed) {
    auto bytes = readFile(path);
    // An empty result from any step carries through to the caller, which then leaves its table
    // empty.
    if (bytes && isCompressed) {
        bytes = decompressXZ(*bytes);
    }
    return bytes ? decodeUtf8(*bytes) : std::nullopt;
}

} // namespace

QString rawValue(USBVendor::Source source) {
    return rawValueIn(sourceNames, source);
}

std::optional<USBVendor::Source> usbVendorSourceFromRawValue(QStringView text) {
    return valueNamed(sourceNames, text);
}

USBVendorTable parseUSBVendors(QStringView text) {
    USBVendorTable table;
    table.reserve(expectedVendorCount);
    // Every newline ends a line; a carriage return and line feed leave an empty line between.
    forEachLine(
        text, [text](qsizetype index) { return isLineBreak(text[index].unicode()); },
        [&table](QStringView line) { addVendor(table, line); });
    return table;
}

USBProductTable parseUSBProducts(QStringView text) {
    USBProductTable table;
    // A carriage return and line feed make one character, which is no bare line feed: a file
    // written with them reads as one long line.
    const auto endsLine = [text](qsizetype index) {
        // In "1\r\n2\n" only index 4 ends a line. The test for index 0 keeps the look back from
        // reaching before the text.
        return text[index] == u'\n' && (index == 0 || text[index - 1] != u'\r');
    };
    forEachLine(text, endsLine, [&table](QStringView line) { addProduct(table, line); });
    return table;
}

USBNames::USBNames(const Bundle& bundle)
    : vendorsPath_(bundle.resourcePath(vendorsResource)),
      productsPath_(bundle.resourcePath(productsResource)) {}

QString USBNames::describeVendor(std::int64_t vendorID) const {
    const QString id = QString::number(vendorID);
    // Must precede the cast to 16 bits, which would turn 65537 into 1 and show another vendor's
    // name.
    if (vendorID < 0 || vendorID > largestID) {
        return localized(UIString::vendorID, {{"id", id}});
    }
    const auto found = vendors().find(static_cast<std::uint16_t>(vendorID));
    if (found == vendors().end()) {
        return localized(UIString::vendorID, {{"id", id}});
    }
    const USBVendor& vendor = found->second;
    const UIString key = [&vendor] {
        switch (vendor.source) {
        case USBVendor::Source::usbIF:
            return UIString::vendorName;
        case USBVendor::Source::legacy:
            return UIString::legacyVendor;
        // Names from both community lists share one text, chosen after the switch.
        case USBVendor::Source::usbIDs:
        case USBVendor::Source::freeBSD:
            break;
        }
        return UIString::communityVendor;
    }();
    return localized(key, {{"vendor", vendor.name}, {"id", id}});
}

std::optional<QString> USBNames::productName(std::int64_t vendorID, std::int64_t productID,
                                             std::optional<std::int64_t> revision) const {
    const auto inRange = [](std::int64_t value) { return value >= 0 && value <= largestID; };
    if (!inRange(vendorID) || !inRange(productID)) {
        return std::nullopt;
    }
    const auto find = [this, vendorID, productID](std::int64_t wanted) -> std::optional<QString> {
        // The casts keep the values intact: both IDs were checked above, and `wanted` is either a
        // checked revision or 0.
        const USBProduct key{.vendorID = static_cast<std::uint16_t>(vendorID),
                             .productID = static_cast<std::uint16_t>(productID),
                             .revision = static_cast<std::uint16_t>(wanted)};
        const auto found = products().find(key);
        return found == products().end() ? std::nullopt : std::optional(found->second);
    };
    // A revision that is absent, out of range or not listed falls through to the entry for 0. If a
    // product is listed only under 0, asking for revision 512 returns that name.
    if (revision && inRange(*revision)) {
        if (auto name = find(*revision)) {
            return name;
        }
    }
    return find(0);
}

const USBVendorTable& USBNames::vendors() const {
    // Concurrent first callers wait here until the load is done. A file that could not be read
    // counts as done too, so it is not tried again.
    std::call_once(vendorsLoaded_, [this] {
        if (const auto text = readText(vendorsPath_, false)) {
            vendors_ = parseUSBVendors(*text);
        }
    });
    return vendors_;
}

const USBProductTable& USBNames::products() const {
    // A flag separate from the vendors' one means that a vendor lookup never pays for unpacking
    // the products.
    std::call_once(productsLoaded_, [this] {
        if (const auto text = readText(productsPath_, true)) {
            products_ = parseUSBProducts(*text);
        }
    });
    return products_;
}

} // namespace velmora
