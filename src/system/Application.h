#pragma once

#include "support/Interface.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace velmora {

/// The Apple event that opened the application.
struct LaunchEvent {
    std::uint32_t eventID = 0;
    /// The enumeration code of its 'prdt' parameter, when it has one.
    std::optional<std::uint32_t> launchKind;
};

/// What the system tells the application about its life. Main thread.
class ApplicationDelegate : public Interface {
public:
    /// `event` is absent when the program was started directly rather than opened.
    virtual void applicationDidFinishLaunching(const std::optional<LaunchEvent>& event) = 0;
    /// The user opened the running application again. True asks for the default handling.
    virtual bool applicationShouldHandleReopen() = 0;
    virtual void applicationWillTerminate() = 0;
};

/// This process as an application. Main thread.
class Application : public Interface {
public:
    virtual QString processName() const = 0;
    /// No Dock icon and no menu bar of its own.
    virtual void setAccessoryActivationPolicy() = 0;
    /// Brings the application to the front, whichever other one is active.
    virtual void activate() = 0;
    /// Returns at once; the delegate is told from the main loop, which then ends.
    virtual void terminate() = 0;
};

} // namespace velmora
