#pragma once

#include "support/Interface.h"
#include "support/Subscription.h"

#include <QString>

#include <functional>

namespace velmora {

/// The system's notification centres. Observers are added and dropped on the main thread.
class Notifications : public Interface {
public:
    enum class Center {
        /// The process's default centre. Observers run on whichever thread posts.
        process,
        /// Between processes. Observers run on the main thread, even while we are inactive.
        distributed,
        /// The workspace's centre. Observers run on the main thread.
        workspace,
    };

    /// Observes `name` from any sender.
    virtual Subscription observe(Center center, const QString& name,
                                 std::function<void()> observer) = 0;
};

/// The names of the system's own notifications. AppKit posts on the main thread.
namespace NotificationName {

// Process.
inline constexpr auto didBecomeActive = "NSApplicationDidBecomeActiveNotification";
inline constexpr auto didChangeScreenParameters =
    "NSApplicationDidChangeScreenParametersNotification";

// Distributed.
inline constexpr auto screenIsLocked = "com.apple.screenIsLocked";
inline constexpr auto screenIsUnlocked = "com.apple.screenIsUnlocked";

// Workspace.
inline constexpr auto sessionDidResignActive = "NSWorkspaceSessionDidResignActiveNotification";
inline constexpr auto sessionDidBecomeActive = "NSWorkspaceSessionDidBecomeActiveNotification";
inline constexpr auto didWake = "NSWorkspaceDidWakeNotification";
inline constexpr auto screensDidWake = "NSWorkspaceScreensDidWakeNotification";

} // namespace NotificationName

} // namespace velmora
