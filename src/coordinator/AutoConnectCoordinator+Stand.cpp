/*
 * Polls the tilt reader to find out whether the Mac's iPad stand position has changed, and passes
 * confirmed changes on to the layout connection. updateStandMonitoring decides whether a polling
 * task is needed and for which connection. The task then loops from readStand through the reader
 * to standReadingTaken, which plans the next reading. StandPolling holds the state between
 * readings, and its take method filters out single stray values before standReadingChanged acts on
 * them.
 */
#include "coordinator/AutoConnectCoordinator.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace velmora {

namespace {

/// While a change waits for its confirmation, or the arrangements pane shows the reading.
constexpr Duration fastStandCheckInterval = 1s;

} // namespace

// The first decided reading is adopted at once. After that, with false confirmed, a single true
// just sets awaitingConfirmation; a second true is adopted, while a false clears the flag and
// leaves false confirmed.
AutoConnectCoordinator::StandReading
AutoConnectCoordinator::StandPolling::take(std::optional<bool> reading) {
    if (!reading) {
        awaitingConfirmation = false;
        // The report is built before lastUndecided is set, so the first undecided reading reports
        // false for undecidedTwice and the second in a row reports true. The confirmed value
        // survives, but a change waiting for confirmation has to start over.
        const StandReading report{.onStand = confirmed, .undecidedTwice = lastUndecided};
        lastUndecided = true;
        return report;
    }
    lastUndecided = false;
    // A change counts only when the next decided reading follows it, whichever value that has.
    if (reading == confirmed || !confirmed || awaitingConfirmation) {
        confirmed = reading;
        awaitingConfirmation = false;
    } else {
        awaitingConfirmation = true;
    }
    return {.onStand = confirmed, .undecidedTwice = false};
}

// Returns the connection only if it has an attachment and its device has an arrangement for the
// stand, and null otherwise.
std::shared_ptr<AutoConnectCoordinator::LayoutConnection>
AutoConnectCoordinator::standMonitoringConnection(
    const std::shared_ptr<LayoutConnection>& connection) const {
    if (!connection || !connection->attachment) {
        return nullptr;
    }
    const auto device = this->device(connection->fingerprint);
    return device && device->standArrangementID ? connection : nullptr;
}

void AutoConnectCoordinator::updateStandMonitoring() {
    auto eligible = standMonitoringConnection(layoutConnection_);
    // The arrangements pane shows the reading even when no connection needs it.
    const bool wanted = readTilt_ && !isStopped_ && !sessionLocked_ &&
                        (eligible || (layoutSettingsVisible_ && !pairedDevices_.empty()));
    if (!wanted) {
        standTask_ = {};
        monitoredConnection_.reset();
        if (standDetected_) {
            setStandDetected(false);
        }
        return;
    }
    // The same connection keeps its running task and so its half-confirmed change. Two null
    // pointers are equal too, which covers polling for the pane alone.
    if (standTask_.isActive() && monitoredConnection_ == eligible) {
        return;
    }
    monitoredConnection_ = eligible;
    standTask_ = monitorStand(std::move(eligible));
}

SteppedTask AutoConnectCoordinator::monitorStand(std::shared_ptr<LayoutConnection> connection) {
    // Polling starts from the value the connection already has, so a restarted task still asks for
    // two readings before it changes it. Without a connection the first decided reading counts.
    auto polling = std::make_shared<StandPolling>(StandPolling{
        .connection = connection,
        .reader = readTilt_,
        .interval = standCheckInterval_,
        .confirmed = connection ? connection->onStand : std::nullopt,
    });
    return SteppedTask::start(loop_,
                              lifetime_.guard([this, polling](const SteppedTask::Steps& steps) {
                                  readStand(steps, polling);
                              }));
}

void AutoConnectCoordinator::readStand(const SteppedTask::Steps& steps,
                                       const std::shared_ptr<StandPolling>& polling) {
    if (isStopped_) {
        return;
    }
    polling->reader(polling->confirmed,
                    lifetime_.guard([this, steps, polling](std::optional<bool> reading) {
                        standReadingTaken(steps, polling, reading);
                    }));
}

void AutoConnectCoordinator::standReadingTaken(const SteppedTask::Steps& steps,
                                               const std::shared_ptr<StandPolling>& polling,
                                               std::optional<bool> reading) {
    // The reader answers through a callback, and by then the task may have been cancelled. Going
    // on would report for it and plan another reading.
    if (steps.isCancelled()) {
        return;
    }
    standReadingChanged(polling->take(reading), polling->connection);
    // Worked out after take has updated awaitingConfirmation. An interval of 10 s drops to 1 s
    // while a change waits, whereas one of 500 ms stays, because the shorter of the two is used.
    const Duration wait = polling->awaitingConfirmation || layoutSettingsVisible_
                              ? std::min(polling->interval, fastStandCheckInterval)
                              : polling->interval;
    steps.after(wait, lifetime_.guard([this, steps, polling] { readStand(steps, polling); }));
}

void AutoConnectCoordinator::standReadingChanged(
    const StandReading& reading, const std::shared_ptr<LayoutConnection>& connection) {
    if (isStopped_ || sessionLocked_) {
        return;
    }
    // Two undecided readings in a row turn the display of the stand off, although the connection
    // below keeps the last confirmed value.
    const bool detected = reading.onStand == true && !reading.undecidedTwice;
    if (detected != standDetected_) {
        setStandDetected(detected);
    }
    // A report for a replaced connection only shows the reading.
    if (!connection || connection != layoutConnection_) {
        return;
    }
    const bool onStand = reading.onStand == true;
    // While an arrangement is pending, the new value isn't stored, so the difference is still
    // there for a later reading to act on.
    if (connection->onStand == onStand || pendingArrangementID_) {
        return;
    }
    // previous is tested for holding a value, not for being true: the first value a connection
    // gets is a starting point and not a change, so it leaves applyAutomatic alone.
    const auto previous = std::exchange(connection->onStand, onStand);
    // A real change of the stand brings the automatic arrangement back, unless the user chose one.
    if (previous && !connection->overrideID) {
        connection->applyAutomatic = true;
    }
    syncLayoutConnection();
    notifyChange();
}

} // namespace velmora
