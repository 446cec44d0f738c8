#include "system/macos/MacApplicationDelegate.h"

#include "system/FourCharCode.h"
#include "system/macos/Block.h"
#include "system/macos/FoundationObjects.h"
#include "system/macos/api/AppKit.h"

#include <cstdint>
#include <string>
#include <utility>

namespace velmora::macos {
namespace {

constexpr auto className = "VelmoraApplicationDelegate";
constexpr auto reopenName = "applicationShouldHandleReopen:hasVisibleWindows:";
/// keyAEPropData: the parameter of an open-application event that tells how it was launched.
constexpr std::uint32_t launchKindKeyword = fourCharCode("prdt");

/// The one delegate that AppKit messages.
const MacApplicationDelegate* current = nullptr;

BOOL shouldHandleReopen(id /*self*/, SEL /*selector*/, id /*application*/,
                        BOOL /*hasVisibleWindows*/) noexcept {
    return BOOL(!current || current->shouldHandleReopen());
}

/// BOOL (id self, SEL, NSApplication*, BOOL), in the encoding of the processor's BOOL.
std::string reopenEncoding() {
    const char boolean = AbiTraits<hostAbi>::boolEncoding;
    return std::string(1, boolean) + "28@0:8@16" + boolean + "24";
}

Class delegateClass() {
    static const Class type = [] {
        if (const Class existing = objc_getClass(className)) {
            return existing;
        }
        const Class made = objc_allocateClassPair(objc_getClass("NSObject"), className, 0);
        class_addMethod(made, selector(reopenName), reinterpret_cast<IMP>(&shouldHandleReopen),
                        reopenEncoding().c_str());
        objc_registerClassPair(made);
        return made;
    }();
    return type;
}

/// Runs `function` for every `name` that the application posts on the default centre, on the
/// posting thread, which for these is the main one.
ObjcRef observe(id name, std::function<void()> function) {
    const id center = send<id()>(classNamed("NSNotificationCenter"), "defaultCenter");
    const Block<void(id)> block(
        [function = std::move(function)](id /*notification*/) { function(); });
    return ObjcRef::retain(
        send<id(id, id, id, id)>(center, "addObserverForName:object:queue:usingBlock:", name,
                                 sharedApplication(), nullptr, block.get()));
}

void removeObserver(const ObjcRef& observer) {
    const id center = send<id()>(classNamed("NSNotificationCenter"), "defaultCenter");
    send<void(id)>(center, "removeObserver:", observer.get());
}

} // namespace

MacApplicationDelegate::MacApplicationDelegate(Handlers handlers) : handlers_(std::move(handlers)) {
    const id application = sharedApplication();
    delegate_ = ObjcRef::adopt(send<id()>(send<id()>(asObject(delegateClass()), "alloc"), "init"));
    current = this;
    // The application holds its delegate weakly; this object keeps it.
    send<void(id)>(application, "setDelegate:", delegate_.get());
    launchObserver_ = observe(NSApplicationDidFinishLaunchingNotification, [this] {
        // The event is the application's current one only while the launch is being handled.
        if (handlers_.didFinishLaunching) {
            handlers_.didFinishLaunching(currentLaunchEvent());
        }
    });
    terminationObserver_ = observe(NSApplicationWillTerminateNotification, [this] {
        if (handlers_.willTerminate) {
            handlers_.willTerminate();
        }
    });
}

MacApplicationDelegate::~MacApplicationDelegate() {
    removeObserver(launchObserver_);
    removeObserver(terminationObserver_);
    const id application = sharedApplication();
    if (send<id()>(application, "delegate") == delegate_.get()) {
        send<void(id)>(application, "setDelegate:", nullptr);
    }
    current = nullptr;
}

std::optional<LaunchEvent> MacApplicationDelegate::currentLaunchEvent() {
    const id manager = send<id()>(classNamed("NSAppleEventManager"), "sharedAppleEventManager");
    const id event = send<id()>(manager, "currentAppleEvent");
    if (!event) {
        return std::nullopt;
    }
    LaunchEvent launch{.eventID = send<std::uint32_t()>(event, "eventID")};
    const id kind = send<id(std::uint32_t)>(event, "paramDescriptorForKeyword:", launchKindKeyword);
    if (kind) {
        launch.launchKind = send<std::uint32_t()>(kind, "enumCodeValue");
    }
    return launch;
}

bool MacApplicationDelegate::shouldHandleReopen() const {
    return !handlers_.shouldHandleReopen || handlers_.shouldHandleReopen();
}

} // namespace velmora::macos
