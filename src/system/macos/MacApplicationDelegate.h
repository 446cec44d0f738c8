#pragma once

#include "system/Application.h"
#include "system/macos/Object.h"

#include <functional>
#include <optional>

namespace velmora::macos {

/// What AppKit tells of the application's life: that it has finished launching, with the Apple
/// event that opened it; that the user opened it again; that it is about to terminate.
///
/// Qt's platform plugin makes an application delegate of its own, and passes on to the delegate
/// that it finds in place those messages that it does not answer itself. So this object makes the
/// application object and installs its delegate before Qt does: the user opening the application
/// again reaches it by the delegate. The launch and the termination reach it as the notifications
/// that AppKit posts to every observer, whatever Qt's delegate does with them. Main thread.
class MacApplicationDelegate {
public:
    struct Handlers {
        /// `event` is absent when the program was started directly.
        std::function<void(const std::optional<LaunchEvent>& event)> didFinishLaunching;
        /// True asks for the default handling.
        std::function<bool()> shouldHandleReopen;
        std::function<void()> willTerminate;
    };

    /// One at a time, made before the Qt application.
    explicit MacApplicationDelegate(Handlers handlers);
    ~MacApplicationDelegate();
    MacApplicationDelegate(const MacApplicationDelegate&) = delete;
    MacApplicationDelegate& operator=(const MacApplicationDelegate&) = delete;

    /// The Apple event that the application is handling now, as its launch reads it.
    static std::optional<LaunchEvent> currentLaunchEvent();
    bool shouldHandleReopen() const;

private:
    const Handlers handlers_;
    ObjcRef delegate_;
    ObjcRef launchObserver_;
    ObjcRef terminationObserver_;
};

} // namespace velmora::macos
