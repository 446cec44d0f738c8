#include "system/macos/MacWindowTraits.h"

#include "system/macos/AutoreleasePool.h"
#include "system/macos/Block.h"
#include "system/macos/FoundationObjects.h"
#include "system/macos/api/AppKit.h"

#include <QWindow>

#include <utility>

namespace velmora::macos {
namespace {

/// The AppKit window that holds the view which Qt gives as the window's native identifier. Qt may
/// make it anew, so it is looked up each time; nil until Qt has made it. Asking for the identifier
/// makes the platform window, so a window without one is not asked.
id nativeWindow(const QWindow& window) {
    if (!window.handle()) {
        return nullptr;
    }
    return send<id()>(reinterpret_cast<id>(window.winId()), "window");
}

} // namespace

bool MacWindowTraits::isOcclusionVisible(const QWindow& window) const {
    const auto state = send<unsigned long()>(nativeWindow(window), "occlusionState");
    return (state & NSWindowOcclusionStateVisible) != 0;
}

Subscription MacWindowTraits::observeOcclusion(const QWindow& window,
                                               std::function<void()> onChange) {
    const AutoreleasePool pool;
    const id center = send<id()>(classNamed("NSNotificationCenter"), "defaultCenter");
    // Every window's notification, for the one that holds this window now.
    const Block<void(id)> block(
        [window = &window, onChange = std::move(onChange)](id notification) {
            if (send<id()>(notification, "object") == nativeWindow(*window)) {
                onChange();
            }
        });
    const ObjcRef token = ObjcRef::retain(send<id(id, id, id, id)>(
        center,
        "addObserverForName:object:queue:usingBlock:", NSWindowDidChangeOcclusionStateNotification,
        nullptr, send<id()>(classNamed("NSOperationQueue"), "mainQueue"), block.get()));
    return Subscription([center = ObjcRef::retain(center), token] {
        send<void(id)>(center.get(), "removeObserver:", token.get());
    });
}

bool MacWindowTraits::reducesMotion() const {
    const id workspace = send<id()>(classNamed("NSWorkspace"), "sharedWorkspace");
    return send<BOOL()>(workspace, "accessibilityDisplayShouldReduceMotion");
}

} // namespace velmora::macos
