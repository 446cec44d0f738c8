#pragma once

#include "model/PowerSource.h"
#include "support/Duration.h"
#include "support/MainLoop.h"
#include "support/Subscription.h"
#include "support/Value.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace velmora {

class IORegistry;
class PowerSources;

/// The debounce state of the power source readings: a reading counts only once a second one with
/// the same identity has confirmed it.
struct StablePowerSource {
    /// The source last reported.
    std::optional<PowerSource> current;
    /// A differing reading that waits for its confirmation.
    std::optional<PowerSource> candidate;

    /// Takes a reading, absent when the system told nothing usable, and gives the source to report
    /// now, if any.
    std::optional<PowerSource> record(const std::optional<PowerSource>& reading);
    bool hasCandidate() const { return candidate.has_value(); }
};

/// Tells which source the Mac runs from: its battery, a UPS, or an external supply described as
/// precisely as the system reports it. It samples on every change the system announces and every
/// 15 s besides, and reports a source only when a second reading 1.5 s later confirms it. Keeps no
/// settings and logs nothing. Main thread.
class PowerSourceMonitor {
public:
    using ChangeHandler = std::function<void(const PowerSource& source)>;

    static constexpr Duration samplingInterval = 15s;
    static constexpr Duration samplingTolerance = 3s;
    static constexpr Duration confirmationDelay = 1500ms;

    /// Starts nothing. `onChange` is called with each newly confirmed source.
    PowerSourceMonitor(MainLoop& loop, PowerSources& power, IORegistry& registry,
                       ChangeHandler onChange);
    PowerSourceMonitor(const PowerSourceMonitor&) = delete;
    PowerSourceMonitor& operator=(const PowerSourceMonitor&) = delete;
    ~PowerSourceMonitor();

    /// Watches the system's announcements and the timer, and takes a first reading at once. Once
    /// per monitor.
    void start();
    /// Ends the watch, the timer and a pending confirmation. The readings stay as they are.
    void stop();

    /// The device release number of the connected USB Power Delivery partner with these IDs; the
    /// lookup of the identity repair.
    std::optional<std::int64_t> deviceRevision(std::int64_t vendorID, std::int64_t productID) const;

private:
    void takeSample();
    void confirm();
    std::optional<PowerSource> readCurrentSource() const;
    PowerSource readExternalSupply() const;
    PowerSource readExternalSource(const Value::Dictionary& adapterDetails,
                                   const Value::Array& fedDetails,
                                   const Value::Array& portControllers) const;

    MainLoop& loop_;
    PowerSources& power_;
    IORegistry& registry_;
    const ChangeHandler onChange_;
    Subscription notifications_;
    Task fallback_;
    Task confirmation_;
    StablePowerSource readings_;
};

} // namespace velmora
