#include "system/macos/MacDisplays.h"

#include "system/macos/AutoreleasePool.h"
#include "system/macos/CFValue.h"
#include "system/macos/FoundationObjects.h"
#include "system/macos/Object.h"
#include "system/macos/api/CoreGraphics.h"

#include <algorithm>
#include <utility>

namespace velmora::macos {
namespace {

using NSUInteger = unsigned long;

class Configuration : public DisplayConfiguration {
public:
    explicit Configuration(CGDisplayConfigRef config) : config_(config) {}
    ~Configuration() override { cancel(); }

    bool setOrigin(DisplayID display, std::int32_t x, std::int32_t y) override {
        return config_ && CGConfigureDisplayOrigin(config_, display, x, y) == kCGErrorSuccess;
    }

    bool setMirror(DisplayID display, DisplayID master) override {
        return config_ &&
               CGConfigureDisplayMirrorOfDisplay(config_, display, master) == kCGErrorSuccess;
    }

    void cancel() override {
        if (config_) {
            CGCancelDisplayConfiguration(std::exchange(config_, nullptr));
        }
    }

    // Completing ends the configuration whatever the outcome.
    bool complete(Scope scope) override {
        return config_ && CGCompleteDisplayConfiguration(std::exchange(config_, nullptr),
                                                         static_cast<CGConfigureOption>(scope)) ==
                              kCGErrorSuccess;
    }

private:
    CGDisplayConfigRef config_;
};

/// An NSScreen as the interface describes it.
Screen describe(id screen) {
    const id description = send<id()>(screen, "deviceDescription");
    const id number = send<id(id)>(description, "objectForKey:", nsString("NSScreenNumber").get());
    std::optional<DisplayID> displayID;
    if (isKindOfClass(number, "NSNumber")) {
        displayID = send<unsigned()>(number, "unsignedIntValue");
    }
    const Value name = objectValue(send<id()>(screen, "localizedName"));
    return Screen{.displayID = displayID, .localizedName = name.asString().value_or(QString())};
}

id screenClass() {
    return classNamed("NSScreen");
}

bool isTrue(boolean_t value) {
    return value != 0;
}

} // namespace

std::vector<Screen> MacDisplays::screens() const {
    const AutoreleasePool pool;
    const id list = send<id()>(screenClass(), "screens");
    const NSUInteger count = send<NSUInteger()>(list, "count");
    std::vector<Screen> screens;
    for (NSUInteger index = 0; index < count; ++index) {
        screens.push_back(describe(send<id(NSUInteger)>(list, "objectAtIndex:", index)));
    }
    return screens;
}

std::optional<Screen> MacDisplays::mainScreen() const {
    const AutoreleasePool pool;
    const id screen = send<id()>(screenClass(), "mainScreen");
    return screen ? std::optional(describe(screen)) : std::nullopt;
}

Point MacDisplays::pointerLocation() const {
    const auto event = CFRef<CGEventRef>::adopt(CGEventCreate(nullptr));
    if (!event) {
        return {};
    }
    const CGPoint location = CGEventGetLocation(event.get());
    return {location.x, location.y};
}

std::optional<std::vector<DisplayID>> MacDisplays::onlineDisplays(std::uint32_t capacity) const {
    std::vector<DisplayID> displays(capacity);
    std::uint32_t count = 0;
    if (CGGetOnlineDisplayList(capacity, displays.data(), &count) != kCGErrorSuccess) {
        return std::nullopt;
    }
    displays.resize(std::min(count, capacity));
    return displays;
}

bool MacDisplays::isActive(DisplayID display) const {
    return isTrue(CGDisplayIsActive(display));
}

bool MacDisplays::isAsleep(DisplayID display) const {
    return isTrue(CGDisplayIsAsleep(display));
}

bool MacDisplays::isBuiltin(DisplayID display) const {
    return isTrue(CGDisplayIsBuiltin(display));
}

bool MacDisplays::isInMirrorSet(DisplayID display) const {
    return isTrue(CGDisplayIsInMirrorSet(display));
}

bool MacDisplays::isMain(DisplayID display) const {
    return isTrue(CGDisplayIsMain(display));
}

DisplayID MacDisplays::mirrorsDisplay(DisplayID display) const {
    return CGDisplayMirrorsDisplay(display);
}

std::uint32_t MacDisplays::modelNumber(DisplayID display) const {
    return CGDisplayModelNumber(display);
}

std::optional<QString> MacDisplays::uuid(DisplayID display) const {
    const auto uuid = CFRef<CFUUIDRef>::adopt(CGDisplayCreateUUIDFromDisplayID(display));
    if (!uuid) {
        return std::nullopt;
    }
    const auto text =
        CFRef<CFStringRef>::adopt(CFUUIDCreateString(kCFAllocatorDefault, uuid.get()));
    return text ? std::optional(toQString(text.get())) : std::nullopt;
}

Rect MacDisplays::bounds(DisplayID display) const {
    const CGRect bounds = CGDisplayBounds(display);
    return {bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height};
}

std::unique_ptr<DisplayConfiguration> MacDisplays::beginConfiguration() {
    CGDisplayConfigRef config = nullptr;
    if (CGBeginDisplayConfiguration(&config) != kCGErrorSuccess || !config) {
        return nullptr;
    }
    return std::make_unique<Configuration>(config);
}

} // namespace velmora::macos
