#pragma once

#include "system/Updater.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

/// The update framework of the simulated Mac, which has no feed: a check finds no update. It keeps
/// the automatic-checks setting for as long as the process runs. Main thread.
class SimulatedUpdater : public Updater {
public:
    SimulatedUpdater();
    ~SimulatedUpdater() override;

    void start() override;
    /// Once started.
    bool canCheckForUpdates() const override { return isStarted_; }
    void checkForUpdates() override;
    bool automaticallyChecksForUpdates() const override { return automaticChecks_; }
    void setAutomaticallyChecksForUpdates(bool enabled) override;
    Subscription observe(std::function<void()> onChange) override;

    bool isStarted() const { return isStarted_; }
    int checks() const { return checks_; }

private:
    struct Observers;

    void notify() const;

    bool isStarted_ = false;
    bool automaticChecks_ = true;
    int checks_ = 0;
    const std::shared_ptr<Observers> observers_;
};

} // namespace velmora
