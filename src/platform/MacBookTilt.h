#pragma once

#include "support/Duration.h"
#include "support/MainLoop.h"
#include "support/SerialQueue.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class Hid;
class IORegistry;
class RegistryEntry;

/// Tells whether a MacBook stands tilted on a stand or lies flat, from its built-in accelerometer.
/// A reading collects the sensor's reports for 0.6 s at most, on a queue of its own, and keeps
/// nothing once it is done.
class MacBookTilt {
public:
    /// True when tilted on a stand, false when flat, nothing when undecided.
    using Decision = std::optional<bool>;
    using Completion = std::function<void(Decision)>;
    /// Takes the previous decision and answers on the main thread.
    using Reader = std::function<void(Decision previous, Completion completion)>;

    static constexpr Duration runTime = 600ms;

    MacBookTilt(MainLoop& loop, IORegistry& registry, Hid& hid);
    MacBookTilt(const MacBookTilt&) = delete;
    MacBookTilt& operator=(const MacBookTilt&) = delete;
    /// Lets the readings that were asked for finish, so that the report interval is restored.
    ~MacBookTilt();

    /// Whether the Mac has the accelerometer; worked out on first use. Main thread.
    bool isAvailable() const;

    /// Reads the sensor on `queue()`; from the main thread, and it answers there. With the
    /// previous decision confirmed by a few samples it answers early. Must not outlive this
    /// object.
    const Reader reader;

    /// Where the readings run, one at a time. Waiting on it lets a reading under way finish.
    SerialQueue& queue() { return queue_; }

private:
    void enqueueMeasurement(Decision previous, Completion completion);
    void measureAndResume(Decision previous, const Completion& completion);
    Decision measure(Decision previous) const;
    std::unique_ptr<RegistryEntry> accelerometerService(const QString& className) const;

    MainLoop& loop_;
    IORegistry& registry_;
    Hid& hid_;
    mutable std::optional<bool> isAvailable_;
    // Last, so that it finishes its readings while the rest is still there.
    SerialQueue queue_;
};

} // namespace velmora
