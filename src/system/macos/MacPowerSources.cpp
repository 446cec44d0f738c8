#include "system/macos/MacPowerSources.h"

#include "system/macos/CFValue.h"
#include "system/macos/MainRunLoop.h"
#include "system/macos/api/IOKit.h"

#include <memory>

namespace velmora::macos {
namespace {

struct Observer {
    std::function<void()> onChange;
    std::unique_ptr<MainRunLoopSource> source;
};

void changed(void* context) {
    static_cast<Observer*>(context)->onChange();
}

} // namespace

std::optional<QString> MacPowerSources::providingSourceType() const {
    const auto snapshot = CFRef<CFTypeRef>::adopt(IOPSCopyPowerSourcesInfo());
    if (!snapshot) {
        return std::nullopt;
    }
    return toValue(IOPSGetProvidingPowerSourceType(snapshot.get())).asString();
}

Value MacPowerSources::externalAdapterDetails() const {
    return toValue(CFRef<CFDictionaryRef>::adopt(IOPSCopyExternalPowerAdapterDetails()).get());
}

Subscription MacPowerSources::observe(std::function<void()> onChange) {
    auto observer = std::make_shared<Observer>(Observer{.onChange = std::move(onChange)});
    auto source = CFRef<CFRunLoopSourceRef>::adopt(
        IOPSNotificationCreateRunLoopSource(&changed, observer.get()));
    if (!source) {
        return {};
    }
    observer->source = std::make_unique<MainRunLoopSource>(std::move(source));
    return Subscription([observer] { observer->source.reset(); });
}

} // namespace velmora::macos
