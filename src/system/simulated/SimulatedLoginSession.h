#pragma once

#include "system/LoginSession.h"

#include <mutex>

namespace velmora {

/// The login session of the simulated Mac, as the window server describes it.
class SimulatedLoginSession : public LoginSession {
public:
    Value currentDictionary() const override;

    /// Locks or unlocks the screen.
    void setLocked(bool locked);
    /// Another user's session is in front, or ours is again.
    void setOnConsole(bool onConsole);
    /// The window server has no session to describe.
    void setMissing(bool missing);

private:
    mutable std::mutex mutex_;
    bool locked_ = false;
    bool onConsole_ = true;
    bool missing_ = false;
};

} // namespace velmora
