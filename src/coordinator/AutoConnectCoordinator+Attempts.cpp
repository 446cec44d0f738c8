/*
 * Runs the automatic connection attempts: schedules them, checks the preconditions, sends the
 * request and turns its outcome into a retry, a pause or a refresh. An attempt token marks the one
 * request in flight, and two generation counters reveal whether conditions or the lock state
 * changed before the answer came. Counted failures are measured against the attempt limit, while a
 * separate backoff step sets the retry delay. Whenever the assumptions of a step no longer hold,
 * control goes back to `evaluate` instead of continuing.
 */
#include "coordinator/AutoConnectCoordinator.h"
#include "model/ConfigurationStore.h"
#include "model/UIString.h"
#include "platform/HeadlessDisplay.h"
#include "platform/SidecarClient.h"

#include <algorithm>

namespace velmora {

namespace {

// A limit outside this range is replaced by the default, not clamped: 11 does not become 10.
constexpr std::int64_t minimumAttemptLimit = 1;
constexpr std::int64_t maximumAttemptLimit = 10;

} // namespace

void AutoConnectCoordinator::scheduleAttempt(const PairedDevice& device, AttemptReason reason,
                                             Duration delay) {
    if (sessionLocked_) {
        return;
    }
    // One member holds the scheduled attempt, so a new schedule takes the place of the earlier
    // one.
    retryWorkItem_ = {};
    // Only a new attempt announces itself here, as number 1 when there are no failures yet. A
    // retry keeps the status that its caller set, so the reason for the failure stays visible
    // while it waits.
    if (reason == AttemptReason::newAttempt) {
        setAutomaticStatus(AppStatus::Connecting{device.displayName, failureCount_ + 1});
    }
    retryWorkItem_ = loop_.after(
        delay, lifetime_.guard([this, device, reason] { runScheduledAttempt(device, reason); }));
    notifyChange();
}

void AutoConnectCoordinator::runScheduledAttempt(const PairedDevice& device, AttemptReason reason) {
    retryWorkItem_ = {};
    if (reason == AttemptReason::resume) {
        // The pause may have ended another way while the resumption waited.
        const auto paused = canConnect() ? pausedDevice() : std::nullopt;
        if (!paused || paused->usbFingerprint != device.usbFingerprint) {
            return;
        }
        // A resumption starts afresh. With the old count still at the limit, `attemptConnection`
        // would pause again at once.
        failureCount_ = 0;
        backoffStep_ = 0;
        lastFailure_.reset();
    }
    attemptConnection(device.usbFingerprint);
}

void AutoConnectCoordinator::attemptConnection(const QString& fingerprint) {
    if (!canConnect()) {
        return;
    }
    const bool isCandidate = candidateFingerprint_ == fingerprint;
    if (isCandidate && !isBusy() && failureCount_ >= attemptLimit_) {
        // The limit was lowered under the failures while a request was in flight: re-evaluating
        // would only schedule this attempt again, for ever.
        if (const auto device = monitoredDevice(fingerprint); device && isAttached(*device)) {
            pause(*device);
            return;
        }
    }
    // Also stops a delayed attempt whose device is no longer the candidate, or that meets another
    // operation under way.
    if (!isCandidate || isBusy() || failureCount_ >= attemptLimit_) {
        evaluate(false);
        return;
    }

    const auto device = monitoredDevice(fingerprint);
    if (!device || !isAttached(*device)) {
        evaluate(false);
        return;
    }

    // Failures of the coordinator's own checks are retried without being counted.
    auto connected = sidecar_.connectedDevices();
    if (!connected) {
        handleFailure(fingerprint, localized(UIString::sidecarNotReady));
        return;
    }
    setConnectedDevices(*connected);
    if (!connectedDevices_.empty()) {
        evaluate(true);
        return;
    }

    // On a Mac mini without a display the request waits for a temporary one.
    if (headless_ && !prepareTemporaryDisplay(device->sidecarIdentifier)) {
        // The attempt ends here without a failure; `temporaryDisplayReady` is the callback for
        // when the display is there.
        return;
    }

    auto available = sidecar_.availableDevices();
    if (!available) {
        handleFailure(fingerprint, localized(UIString::sidecarNotReady));
        return;
    }
    setAvailableDevices(*available);
    syncPairedDeviceInfo();

    // The fresh record carries a name or identifier that the sync may just have taken over.
    const auto fresh = this->device(fingerprint);
    if (!fresh || !listsDevice(availableDevices_, fresh->sidecarIdentifier)) {
        handleFailure(fingerprint, localized(UIString::unlockRetry));
        return;
    }
    startRequest(*fresh);
}

void AutoConnectCoordinator::startRequest(const PairedDevice& device) {
    // The token ties the callbacks to this request: one that finds another token, or none, returns
    // without effect. The generations are copied now, to be compared when the answer arrives.
    const QUuid token = QUuid::createUuid();
    const std::uint64_t requestGeneration = generation_;
    const std::uint64_t requestLockGeneration = lockGeneration_;
    setAttemptToken(token);
    setAutomaticStatus(AppStatus::Connecting{device.displayName, failureCount_ + 1});
    notifyChange();
    if (isStopped_ || attemptToken_ != token) {
        return; // An observer stopped the coordinator or ended the request before it began.
    }

    // Armed before the request is sent, since a completion that runs at once has to find the
    // watchdog in order to clear it.
    watchdogWorkItem_ =
        loop_.after(completionTimeout_, lifetime_.guard([this, token, requestGeneration, device] {
            connectionTimedOut(token, requestGeneration, device);
        }));
    // The completion may run before `connect` returns; everything it checks is in place.
    sidecar_.connect(device.sidecarIdentifier, device.transport == SidecarTransport::forceUSB,
                     lifetime_.guard([this, token, requestGeneration, requestLockGeneration,
                                      fingerprint = device.usbFingerprint](
                                         const std::optional<SidecarOperationError>& error) {
                         connectionFinished(error, token, requestGeneration, requestLockGeneration,
                                            fingerprint);
                     }));
}

bool AutoConnectCoordinator::prepareTemporaryDisplay(const std::optional<QString>& identifier) {
    const bool connectNow =
        headless_->prepare(identifier, lifetime_.guard([this] { temporaryDisplayReady(); }));
    setUsingVirtualDisplay(headless_->display().has_value());
    return connectNow;
}

void AutoConnectCoordinator::handleFailure(const QString& fingerprint, const QString& message) {
    const auto device = monitoredDevice(fingerprint);
    if (!device || !isAttached(*device)) {
        evaluate(false);
        return;
    }
    // With a limit of 3, the first and second counted failures lead to a retry and the third to a
    // pause. The backoff step also grows on uncounted failures, so their delays advance although
    // the count stands still.
    if (failureCount_ < attemptLimit_) {
        ++backoffStep_;
        setAutomaticStatus(AppStatus::Retrying{device->displayName, message});
        scheduleAttempt(*device, AttemptReason::retry, retryDelay_(backoffStep_));
    } else {
        pause(*device);
    }
}

void AutoConnectCoordinator::connectionTimedOut(const QUuid& token, std::uint64_t requestGeneration,
                                                const PairedDevice& device) {
    if (attemptToken_ != token) {
        return;
    }
    watchdogWorkItem_ = {};
    // The token is deliberately left set, so that a late answer is still accepted by
    // `connectionFinished`.
    logger_.notice("Sidecar connection is still pending; keeping retries paused");
    // The request stays in flight: nothing else starts until the framework answers.
    if (generation_ == requestGeneration) {
        setAutomaticStatus(AppStatus::WaitingForSidecar{device.displayName});
        notifyChange();
    } else {
        evaluate(false);
    }
}

void AutoConnectCoordinator::connectionFinished(const std::optional<SidecarOperationError>& error,
                                                const QUuid& token, std::uint64_t requestGeneration,
                                                std::uint64_t requestLockGeneration,
                                                const QString& fingerprint) {
    if (attemptToken_ != token) {
        return;
    }
    // A locked Mac makes the request fail; such a failure is not the iPad's.
    if (error && readSessionLock_()) {
        setSessionLocked(true);
    }
    // Recording the lock may have ended this attempt, so the token is checked a second time.
    if (attemptToken_ != token) {
        return;
    }
    watchdogWorkItem_ = {};
    setAttemptToken(std::nullopt);

    // The answer belongs to conditions that have changed since, so it counts neither as success
    // nor as failure.
    if (generation_ != requestGeneration || lockGeneration_ != requestLockGeneration) {
        evaluate(false);
        return;
    }
    if (!error) {
        failureCount_ = 0;
        backoffStep_ = 0;
        lastFailure_.reset();
        refresh();
        return;
    }

    logger_.error("Sidecar connection failed: %1 (%2)", error->domain, error->code);
    // Something else got connected meanwhile: not the iPad's failure either.
    if (auto connected = sidecar_.connectedDevices(); connected && !connected->empty()) {
        setConnectedDevices(*connected);
        evaluate(true);
        return;
    }
    // Reached only by a failure of the request itself, with no lock and no other connection to
    // explain it. The count goes up before `handleFailure` compares it with the limit.
    ++failureCount_;
    lastFailure_ = error;
    handleFailure(fingerprint, error->displayMessage());
}

void AutoConnectCoordinator::pause(const PairedDevice& device) {
    // The temporary display and any waiting retry are given up, so nothing scheduled here ends the
    // pause.
    stopHeadless();
    retryWorkItem_ = {};
    setAutomaticStatus(AppStatus::Paused{device.displayName, failureCount_});
    notifyChange();
}

void AutoConnectCoordinator::setAttemptLimit(std::int64_t requested) {
    if (isStopped_) {
        return;
    }
    const std::int64_t limit = requested >= minimumAttemptLimit && requested <= maximumAttemptLimit
                                   ? requested
                                   : ConfigurationStore::defaultAttemptLimit;
    if (limit == attemptLimit_) {
        return;
    }
    // Stores the corrected limit, not the requested one.
    store_.defaults().set(Value(limit), store_.attemptLimitKey());
    setAttemptLimitValue(limit);

    // Raising the limit does not resume a paused engine; lowering it to the failures pauses.
    if (automaticStatus_.is<AppStatus::Paused>() || isBusy() || failureCount_ < limit) {
        return;
    }
    if (const auto candidate =
            candidateFingerprint_ ? device(*candidateFingerprint_) : std::nullopt) {
        pause(*candidate);
    }
}

bool AutoConnectCoordinator::showsVPNWarning(bool vpnActive) const {
    const auto shown = status();
    const bool struggling = shown.is<AppStatus::Connecting>() || shown.is<AppStatus::Retrying>() ||
                            shown.is<AppStatus::Paused>() ||
                            shown.is<AppStatus::WaitingForSidecar>();
    // A counted failure is required as well: during the very first attempt the status is already
    // connecting, but no warning is shown.
    return vpnActive && !sessionLocked_ && !manualOperation_ && connectedDevices_.empty() &&
           lastFailure_ && struggling;
}

std::optional<PairedDevice> AutoConnectCoordinator::pausedDevice() const {
    if (!status().is<AppStatus::Paused>() || !candidateFingerprint_) {
        return std::nullopt;
    }
    const auto candidate = device(*candidateFingerprint_);
    // A paused status alone is not enough: the device must still be monitored, attached and free
    // of a blocker to be resumed.
    if (!candidate || !candidate->isMonitored || !isAttached(*candidate) ||
        connectBlocker(*candidate)) {
        return std::nullopt;
    }
    return candidate;
}

} // namespace velmora
