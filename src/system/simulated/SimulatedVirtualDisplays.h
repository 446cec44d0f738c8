#pragma once

#include "system/simulated/SimulatedDisplays.h"
#include "system/simulated/SimulatedRegistry.h"
#include "system/simulated/SimulatedRuntime.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

/// The system's private classes that make virtual displays, "CGVirtualDisplayDescriptor",
/// "CGVirtualDisplayMode", "CGVirtualDisplaySettings" and "CGVirtualDisplay", defined on the
/// simulated runtime with the type encodings that the system gives them. A display that takes its
/// settings joins the displays as a `virtual` one, and leaves them when its last reference goes.
///
/// The classes can be broken as a system update or a refusal would break them. Everything may be
/// called from any thread. The displays must outlive every display object.
class SimulatedVirtualDisplays {
public:
    /// Which form of the platform's boolean "applySettings:" returns: "c" or "B".
    enum class Architecture { intel, appleSilicon };

    /// What the classes do wrong, from now until they are told otherwise.
    struct Faults {
        /// "applySettings:" answers that it did not take them.
        bool refuseSettings = false;
        /// "displayID" reads 0 although the display exists.
        bool zeroDisplayID = false;
        /// The display takes its settings and an ID but never comes online.
        bool staysOffline = false;
        /// The method with this selector raises an exception; empty for none.
        QString raiseIn;
    };

    struct Descriptor {
        ObjectRef queue;
        QString name;
        std::uint32_t vendorID = 0;
        std::uint32_t productID = 0;
        std::uint32_t serialNum = 0;
        std::uint32_t maxPixelsWide = 0;
        std::uint32_t maxPixelsHigh = 0;
        Size sizeInMillimeters;
        Point whitePoint;
        Point redPrimary;
        Point greenPrimary;
        Point bluePrimary;
    };

    struct Mode {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        double refreshRate = 0;

        bool operator==(const Mode&) const = default;
    };

    struct Settings {
        std::uint32_t hiDPI = 0;
        std::vector<Mode> modes;
    };

    /// What a display was made with.
    struct Made {
        Descriptor descriptor;
        Settings settings;
    };

    SimulatedVirtualDisplays(SimulatedRuntime& runtime, SimulatedDisplays& displays,
                             Architecture architecture);

    void setFaults(Faults faults);
    /// Gives a method of one of the classes another type encoding, keeping what it does.
    void reencode(const QString& className, const QString& selector, const QString& encoding);

    /// What the virtual display that exists now as `display` was made with.
    std::optional<Made> madeWith(DisplayID display) const;

private:
    struct State;

    void defineClasses();
    void define(const QString& className, const QString& selector, const QString& encoding,
                SimulatedRuntime::Handler handler);

    SimulatedRuntime& runtime_;
    const std::shared_ptr<State> state_;
};

/// What a Mac's device tree says it is.
struct SimulatedMacIdentity {
    /// Absent as on Intel Macs, whose device tree has no "product" entry.
    std::optional<QString> productName;
    QString model;

    static SimulatedMacIdentity macMini() { return {"Mac mini (M1, 2020)", "Macmini9,1"}; }
    static SimulatedMacIdentity macBook() {
        return {"MacBook Pro (14-inch, 2021)", "MacBookPro18,3"};
    }
};

/// Adds the device tree's root "IODeviceTree:/" with its "model" and, when there is a product
/// name, its "product" entry with "product-name", as zero-terminated byte strings.
void addDeviceTree(SimulatedRegistry& registry, const SimulatedMacIdentity& identity);

} // namespace velmora
