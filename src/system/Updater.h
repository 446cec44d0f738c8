#pragma once

#include "support/Interface.h"
#include "support/Subscription.h"

#include <functional>

namespace velmora {

/// The application-update framework, which has its own windows and settings. Main thread.
class Updater : public Interface {
public:
    virtual void start() = 0;
    virtual bool canCheckForUpdates() const = 0;
    virtual void checkForUpdates() = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool enabled) = 0;
    /// `onChange` runs when either of the two properties has changed.
    virtual Subscription observe(std::function<void()> onChange) = 0;
};

} // namespace velmora
