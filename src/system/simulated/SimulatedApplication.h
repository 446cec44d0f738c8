#pragma once

#include "system/Application.h"

#include <QString>

#include <functional>

namespace velmora {

/// This process as the simulated Mac runs it. Termination is handed to whoever runs the event
/// loop, which tells the delegate and ends the loop. Main thread.
class SimulatedApplication : public Application {
public:
    explicit SimulatedApplication(QString processName);

    QString processName() const override { return processName_; }
    void setAccessoryActivationPolicy() override { isAccessory_ = true; }
    void activate() override { ++activations_; }
    /// Once: later requests change nothing.
    void terminate() override;

    bool isAccessory() const { return isAccessory_; }
    int activations() const { return activations_; }
    bool isTerminating() const { return isTerminating_; }

    /// Runs after the current piece of work: tells the delegate and ends the event loop.
    std::function<void()> onTerminate;

private:
    const QString processName_;
    bool isAccessory_ = false;
    int activations_ = 0;
    bool isTerminating_ = false;
};

} // namespace velmora
