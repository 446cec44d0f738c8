/*
 * Makes a virtual display through four private classes that are looked up by name at run time. The
 * tables list the methods they must have, with Objective-C type encodings; findCheckedClasses()
 * compares them with the real classes, and no object is created until all four have matched, since
 * a message sent with the wrong argument types has undefined results. makeDisplay() then fills a
 * descriptor, puts one mode into the settings, creates the display from the descriptor and applies
 * the settings. Any step that fails ends the attempt with an empty result.
 */
#include "platform/VirtualDisplayFactory.h"

#include <QLatin1String>

#include <cstdint>
#include <tuple>
#include <utility>

namespace velmora {
namespace {

// In v20@0:8I16 the method returns nothing and takes 20 bytes of arguments: the object at offset
// 0, the selector at 8 and an unsigned int at 16. The getters are checked as well, although
// describe() sends only the setters.
constexpr MethodShape descriptorMethods[] = {
    {"queue", "@16@0:8"},
    {"setQueue:", "v24@0:8@16"},
    {"name", "@16@0:8"},
    {"setName:", "v24@0:8@16"},
    {"vendorID", "I16@0:8"},
    {"setVendorID:", "v20@0:8I16"},
    {"productID", "I16@0:8"},
    {"setProductID:", "v20@0:8I16"},
    {"serialNum", "I16@0:8"},
    {"setSerialNum:", "v20@0:8I16"},
    {"maxPixelsWide", "I16@0:8"},
    {"setMaxPixelsWide:", "v20@0:8I16"},
    {"maxPixelsHigh", "I16@0:8"},
    {"setMaxPixelsHigh:", "v20@0:8I16"},
    {"sizeInMillimeters", "{CGSize=dd}16@0:8"},
    {"setSizeInMillimeters:", "v32@0:8{CGSize=dd}16"},
    {"whitePoint", "{CGPoint=dd}16@0:8"},
    {"setWhitePoint:", "v32@0:8{CGPoint=dd}16"},
    {"redPrimary", "{CGPoint=dd}16@0:8"},
    {"setRedPrimary:", "v32@0:8{CGPoint=dd}16"},
    {"greenPrimary", "{CGPoint=dd}16@0:8"},
    {"setGreenPrimary:", "v32@0:8{CGPoint=dd}16"},
    {"bluePrimary", "{CGPoint=dd}16@0:8"},
    {"setBluePrimary:", "v32@0:8{CGPoint=dd}16"},
};

// Two unsigned ints at offsets 16 and 20 and a double at 24; makeDisplay() must pass width, height
// and refresh rate in exactly these types.
constexpr MethodShape modeMethods[] = {
    {"initWithWidth:height:refreshRate:", "@32@0:8I16I20d24"},
};

constexpr MethodShape settingsMethods[] = {
    {"hiDPI", "I16@0:8"},
    {"setHiDPI:", "v20@0:8I16"},
    {"modes", "@16@0:8"},
    {"setModes:", "v24@0:8@16"},
};

// Only applySettings: returns a boolean, so it alone has a second encoding.
constexpr MethodShape displayMethods[] = {
    {"initWithDescriptor:", "@24@0:8@16"},
    {"applySettings:", "c24@0:8@16", "B24@0:8@16"},
    {"displayID", "I16@0:8"},
};

} // namespace

const RuntimeProtocol VLDisplayDescriptor{"VLDisplayDescriptor", descriptorMethods};
const RuntimeProtocol VLDisplayMode{"VLDisplayMode", modeMethods};
const RuntimeProtocol VLDisplaySettings{"VLDisplaySettings", settingsMethods};
const RuntimeProtocol VLDisplay{"VLDisplay", displayMethods};

namespace {

// What the display reports of itself. It stands in for the iPad until the iPad's own display is
// there, so it has the largest iPad's resolution and ordinary sRGB colours.
constexpr std::uint32_t vendorID = 0x564C;
constexpr std::uint32_t releaseProductID = 1;
/// A debug build's display must not be taken for the released application's.
constexpr std::uint32_t debugProductID = 2;
constexpr std::uint32_t serialNumber = 1;
constexpr std::uint32_t maxPixelsWide = 2732;
constexpr std::uint32_t maxPixelsHigh = 2048;
// Both directions come to about 10.4 pixels per millimetre (2732 / 263 and 2048 / 197), so size
// and resolution have to change together to keep the pixels square.
constexpr Size sizeInMillimeters{263.0, 197.0};
constexpr Point whitePointD65{0.3127, 0.329};
constexpr Point redPrimary{0.64, 0.33};
constexpr Point greenPrimary{0.3, 0.6};
constexpr Point bluePrimary{0.15, 0.06};
// Half of the maximum each way: 1366 * 2 = 2732 and 1024 * 2 = 2048, so a HiDPI picture at twice
// the mode's size just reaches the limits.
constexpr std::uint32_t modeWidthPixels = 1366;
constexpr std::uint32_t modeHeightPixels = 1024;
constexpr double modeRefreshRateHz = 60.0;
constexpr std::uint32_t hiDPI = 1;

// The second form is compared only if there is one. Offsets belong to the text, so an argument of
// another size is noticed too.
bool hasEncoding(const MethodShape& shape, const QString& encoding) {
    return encoding == QLatin1String(shape.encoding) ||
           (shape.otherEncoding && encoding == QLatin1String(shape.otherEncoding));
}

std::uint32_t productID(const QString& bundleIdentifier) {
    return bundleIdentifier.endsWith(".debug") ? debugProductID : releaseProductID;
}

/// Sets every property of a new descriptor. False at the first setter that raised.
bool describe(ObjectRuntime& runtime, const ObjectRef& descriptor,
              const VirtualDisplayOwner& owner) {
    using Arguments = ObjectRuntime::Arguments;
    // The constants are typed to suit the checked encodings, std::uint32_t for I; an argument of
    // another type would not be what the setter reads.
    const std::pair<const char*, Arguments> setters[] = {
        {"setQueue:", {runtime.mainDispatchQueue()}},
        {"setName:", {runtime.makeString(owner.processName)}},
        {"setVendorID:", {vendorID}},
        {"setProductID:", {productID(owner.bundleIdentifier)}},
        {"setSerialNum:", {serialNumber}},
        {"setMaxPixelsWide:", {maxPixelsWide}},
        {"setMaxPixelsHigh:", {maxPixelsHigh}},
        {"setSizeInMillimeters:", {sizeInMillimeters}},
        {"setWhitePoint:", {whitePointD65}},
        {"setRedPrimary:", {redPrimary}},
        {"setGreenPrimary:", {greenPrimary}},
        {"setBluePrimary:", {bluePrimary}},
    };
    for (const auto& [selector, arguments] : setters) {
        if (!runtime.send(descriptor, selector, arguments)) {
            return false;
        }
    }
    return true;
}

/// The four classes, each found once so that the class that passed its check is the one used.
struct Classes {
    ObjectRef descriptor;
    ObjectRef mode;
    ObjectRef settings;
    ObjectRef display;
};

std::optional<Classes> findCheckedClasses(ObjectRuntime& runtime) {
    Classes classes;
    const std::tuple<const char*, const RuntimeProtocol&, ObjectRef&> checks[] = {
        {"CGVirtualDisplayDescriptor", VLDisplayDescriptor, classes.descriptor},
        {"CGVirtualDisplayMode", VLDisplayMode, classes.mode},
        {"CGVirtualDisplaySettings", VLDisplaySettings, classes.settings},
        {"CGVirtualDisplay", VLDisplay, classes.display},
    };
    for (const auto& [name, protocol, type] : checks) {
        // The tuple holds references, so this assignment fills the matching field of classes. An
        // empty reference is refused by the check that follows.
        type = runtime.findClass(name);
        if (!classImplementsProtocol(runtime, type, protocol)) {
            return std::nullopt;
        }
    }
    return classes;
}

/// The display once it has taken its settings, or nothing.
std::optional<VirtualDisplay> makeDisplay(ObjectRuntime& runtime, const Classes& classes,
                                          const VirtualDisplayOwner& owner) {
    const ObjectRef descriptor = runtime.create(classes.descriptor, "init", {});
    if (!descriptor || !describe(runtime, descriptor, owner)) {
        return std::nullopt;
    }
    const ObjectRef mode = runtime.create(classes.mode, "initWithWidth:height:refreshRate:",
                                          {modeWidthPixels, modeHeightPixels, modeRefreshRateHz});
    const ObjectRef settings = runtime.create(classes.settings, "init", {});
    if (!mode || !settings) {
        return std::nullopt;
    }
    if (!runtime.send(settings, "setHiDPI:", {hiDPI}) ||
        !runtime.send(settings, "setModes:", {runtime.makeArray({mode})})) {
        return std::nullopt;
    }
    ObjectRef display = runtime.create(classes.display, "initWithDescriptor:", {descriptor});
    // Comparing with true treats a refusal (false) and a failed message (no value) alike.
    if (!display || runtime.sendForBool(display, "applySettings:", {settings}) != true) {
        return std::nullopt;
    }
    // Dropping the object removes the display that it may have made already.
    const auto displayID = runtime.sendForUInt32(display, "displayID");
    // A reply of zero counts as a failure, as zero is the platform's null display ID.
    if (!displayID || *displayID == 0) {
        return std::nullopt;
    }
    return VirtualDisplay{.displayID = *displayID, .object = std::move(display)};
}

} // namespace

bool classImplementsProtocol(ObjectRuntime& runtime, const ObjectRef& type,
                             const RuntimeProtocol& protocol) {
    // Without the test for emptiness the loop below would accept a protocol that lists nothing.
    if (!type || protocol.methods.empty()) {
        return false;
    }
    for (const MethodShape& shape : protocol.methods) {
        const auto method = runtime.instanceMethod(type, shape.selector);
        // Fails on a missing method, a missing encoding or a different one. Further methods of the
        // class do not matter.
        if (!method || !method->typeEncoding || !hasEncoding(shape, *method->typeEncoding)) {
            return false;
        }
    }
    return true;
}

// Runs the full check on each call and keeps no result; createVirtualDisplay() repeats it rather
// than rely on an earlier answer.
bool virtualDisplayAPIAvailable(ObjectRuntime& runtime) {
    return findCheckedClasses(runtime).has_value();
}

std::optional<VirtualDisplay> createVirtualDisplay(ObjectRuntime& runtime,
                                                   const VirtualDisplayOwner& owner) {
    const auto classes = findCheckedClasses(runtime);
    if (!classes) {
        return std::nullopt;
    }
    // The runtime ends any exception that the classes raise in the message that raised it, which
    // then reports a failure: each one is checked, so none goes unnoticed.
    return makeDisplay(runtime, *classes, owner);
}

} // namespace velmora
