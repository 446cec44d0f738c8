#pragma once

#include "system/Application.h"

namespace velmora {
class MainLoop;
}

namespace velmora::macos {

/// AppKit's application object, with the process's name from the process information.
class MacApplication : public Application {
public:
    explicit MacApplication(MainLoop& loop) : loop_(loop) {}

    QString processName() const override;
    void setAccessoryActivationPolicy() override;
    void activate() override;
    /// Asks AppKit to terminate from the main loop, never from inside the caller.
    void terminate() override;

private:
    MainLoop& loop_;
};

} // namespace velmora::macos
