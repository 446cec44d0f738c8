#pragma once

#include "system/Updater.h"
#include "system/macos/Object.h"

#include <QString>

namespace velmora {
class MainLoop;
}

namespace velmora::macos {

/// The standard updater controller of the update framework that the bundle carries in its
/// Frameworks folder, reached through the object runtime. The framework checks the signatures of
/// what it downloads itself. A bundle without it has no updater: no check can start, automatic
/// checks are off and nothing changes.
class MacUpdater : public Updater {
public:
    /// Loads the framework from `frameworksDirectory` when it is there, and makes the controller
    /// without starting its updater. The loop outlives the subscriptions.
    MacUpdater(MainLoop& loop, const QString& frameworksDirectory);

    void start() override;
    bool canCheckForUpdates() const override;
    void checkForUpdates() override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool enabled) override;
    /// Observes both properties by key-value observing; `onChange` runs later, from the main loop.
    Subscription observe(std::function<void()> onChange) override;

private:
    /// The controller's updater, which holds the two properties; nil without the framework.
    id updater() const;

    MainLoop& loop_;
    ObjcRef controller_;
};

} // namespace velmora::macos
