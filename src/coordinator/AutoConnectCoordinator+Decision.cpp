/*
 * Settles on one automatic status from the connected, attached and paired devices and, when a
 * paired iPad qualifies, schedules an attempt to connect it. Once its early checks pass, evaluate
 * brings the shared state up to date and hands over to a single decision method. Decision methods
 * that end without a candidate clear candidateFingerprint_ and the retry state, so a countdown for
 * an earlier iPad cannot fire later. The unlock handling sets resumeImmediately_, and the
 * decisions here use it up or clear it.
 */
#include "coordinator/AutoConnectCoordinator.h"
#include "model/UIString.h"
#include "platform/HeadlessDisplay.h"
#include "platform/SidecarClient.h"

#include <algorithm>

namespace velmora {

namespace {

/// Without the 3 s, an iPad that was just plugged in often is not offered yet.
constexpr Duration newCandidateDelay = 3s;

} // namespace

// Pass true when the caller has already tried to read the connected devices, as refresh does even
// after a failed read. With false, a read that fails here leaves the previous list in place and
// the decision goes on with it.
void AutoConnectCoordinator::evaluate(bool refreshed) {
    if (isStopped_) {
        return;
    }
    if (const auto error = sidecar_.availabilityError()) {
        resetRetryState();
        stopHeadless();
        setAutomaticStatus(AppStatus::Unsupported{error->errorDescription()});
        notifyChange();
        return;
    }
    if (!refreshed) {
        if (auto connected = sidecar_.connectedDevices()) {
            setConnectedDevices(*connected);
        } else {
            logger_.error("Failed to inspect connected Sidecar devices");
        }
    }
    updateHeadless();
    syncLayoutConnection();

    // A live connection wins even when no device is paired. The empty check must come before
    // none_of, which is also true for an empty list and would report auto-connect as off.
    if (!connectedDevices_.empty()) {
        publishConnection();
    } else if (pairedDevices_.empty()) {
        decideWithoutPairedDevices();
    } else if (std::ranges::none_of(pairedDevices_, &PairedDevice::isMonitored)) {
        decideWithoutMonitoredDevice();
    } else {
        decideForPairedDevices();
    }
}

// Empty when there is no candidate or its fingerprint no longer finds a device, so a stale
// candidate does not reach the selection.
std::optional<QString> AutoConnectCoordinator::candidateSidecarIdentifier() const {
    if (!candidateFingerprint_) {
        return std::nullopt;
    }
    const auto candidate = device(*candidateFingerprint_);
    return candidate ? std::optional(candidate->sidecarIdentifier) : std::nullopt;
}

bool AutoConnectCoordinator::isEligibleTransport(const PairedDevice& device) const {
    return device.transport == SidecarTransport::automatic || sidecar_.supportsForceUSB();
}

// Needs a non-empty connectedDevices_, because front() is undefined on an empty vector. With
// several connections, the first alone decides the status.
void AutoConnectCoordinator::publishConnection() {
    resumeImmediately_ = false;
    resetRetryState();
    const auto connected = connectedDevices_.front();
    const auto paired =
        std::ranges::find(pairedDevices_, connected.identifier, &PairedDevice::sidecarIdentifier);
    if (paired != pairedDevices_.end()) {
        // If the connection drops and this iPad is selected again, decideForCandidate sees the
        // same candidate and does not treat it as a switch.
        candidateFingerprint_ = paired->usbFingerprint;
        setAutomaticStatus(AppStatus::Connected{paired->displayName});
    } else {
        candidateFingerprint_.reset();
        setAutomaticStatus(AppStatus::AlreadyActive{connected.name});
    }
    notifyChange();
}

void AutoConnectCoordinator::decideWithoutMonitoredDevice() {
    resumeImmediately_ = false;
    stopHeadless();
    resetRetryState();
    candidateFingerprint_.reset();
    setAutomaticStatus(AppStatus::AutoConnectOff{});
    notifyChange();
}

// Filters in two steps because decideWithoutCandidate needs the devices that only their transport
// rules out. For example, a monitored, attached iPad set to forceUSB on a Mac without support is
// in unblocked but not in eligible, and that is how the Unsupported status is reached.
void AutoConnectCoordinator::decideForPairedDevices() {
    std::vector<PairedDevice> unblocked;
    std::ranges::copy_if(pairedDevices_, std::back_inserter(unblocked), [this](const auto& device) {
        return !disconnectedAttachments_.contains(device.usbFingerprint);
    });
    std::vector<PairedDevice> eligible;
    std::ranges::copy_if(unblocked, std::back_inserter(eligible),
                         [this](const auto& device) { return isEligibleTransport(device); });

    const auto candidate = PairedDevice::selectDeviceToConnect(eligible, attachedDevices_,
                                                               candidateSidecarIdentifier());
    if (candidate) {
        decideForCandidate(*candidate);
    } else {
        decideWithoutCandidate(unblocked);
    }
}

void AutoConnectCoordinator::decideWithoutCandidate(const std::vector<PairedDevice>& unblocked) {
    resumeImmediately_ = false;
    stopHeadless();
    resetRetryState();
    candidateFingerprint_.reset();

    // When a cable method that this Mac cannot serve is all that stands in the way, say so.
    const bool forcedUSBUnserved =
        std::ranges::any_of(unblocked, [this](const PairedDevice& device) {
            return device.isMonitored && isAttached(device) &&
                   device.transport == SidecarTransport::forceUSB && !sidecar_.supportsForceUSB();
        });
    if (forcedUSBUnserved) {
        // This reason outranks a manual disconnect. A held-back iPad is not in unblocked, so it
        // cannot trigger this status itself.
        setAutomaticStatus(AppStatus::Unsupported{localized(UIString::forceUSB)});
    } else if (const auto disconnected = manuallyDisconnectedDevice()) {
        setAutomaticStatus(AppStatus::Disconnected{disconnected->displayName});
    } else {
        setAutomaticStatus(AppStatus::WaitingForUSB{});
    }
    notifyChange();
}

// Runs again on later evaluations for the same candidate, so it must not restart a countdown. If
// one evaluation schedules an attempt 3 s ahead and another follows after 1 s, the second finds
// the item pending and returns, and the attempt keeps its time.
void AutoConnectCoordinator::decideForCandidate(const PairedDevice& candidate) {
    // An empty optional differs from every fingerprint, so the first candidate takes this branch
    // too.
    if (candidateFingerprint_ != candidate.usbFingerprint) {
        const auto target = headless_ ? headless_->target() : std::nullopt;
        if (target && *target != candidate.sidecarIdentifier) {
            stopHeadless();
        }
        // Has to precede the pending check below; otherwise the previous candidate's countdown
        // would keep the new one from being scheduled.
        resetRetryState();
        candidateFingerprint_ = candidate.usbFingerprint;
        // Nothing can start for it while the Mac is locked or an earlier request is unanswered,
        // which lasts as long as the framework takes: say that it waits, rather than keep a
        // status that speaks of another candidate or of none.
        if (sessionLocked_ || isBusy()) {
            setAutomaticStatus(AppStatus::WaitingForSidecar{candidate.displayName});
        }
    } else if (automaticStatus_.is<AppStatus::Paused>()) {
        // Paused stays paused until Retry, a VPN going down, or another candidate.
        resumeImmediately_ = false;
        notifyChange();
        return;
    }

    // Returning here leaves resumeImmediately_ set. If the Mac is unlocked while a request is
    // still unanswered, a later evaluation can therefore still start without the delay.
    if (sessionLocked_ || retryWorkItem_.isPending() || isBusy()) {
        notifyChange();
        return;
    }
    const Duration delay = resumeImmediately_ ? 0ms : newCandidateDelay;
    // The flag serves one attempt: this one gets 0 ms, and the next new candidate waits the full 3
    // s again.
    resumeImmediately_ = false;
    scheduleAttempt(candidate, AttemptReason::newAttempt, delay);
}

void AutoConnectCoordinator::decideWithoutPairedDevices() {
    resumeImmediately_ = false;
    // A pairing whose request runs or has succeeded still needs its temporary display.
    const bool pairingNeedsDisplay =
        firstPairing_ && (manualOperation_ || firstPairing_->confirmedID);
    if (!pairingNeedsDisplay) {
        stopHeadless();
    }
    resetRetryState();
    candidateFingerprint_.reset();
    setAutomaticStatus(attachedDevices_.empty() ? AppStatus(AppStatus::NoPairedDevices{})
                                                : statusWhilePairing());
    notifyChange();
}

// Called only with a device attached and none paired. The user is asked to choose when the iPad is
// ambiguous or unreadable, or when pairing could proceed but is not doing so by itself.
AppStatus AutoConnectCoordinator::statusWhilePairing() const {
    const auto state = pairingState();
    const AppStatus waiting = AppStatus::WaitingForSidecar{
        availableDevices_.empty() ? localized(UIString::iPad) : availableDevices_.front().name};
    if (state.is<PairingState::MultipleIPads>() || state.is<PairingState::UnreadableIdentity>()) {
        return AppStatus::ChooseIPad{};
    }
    if (state.is<PairingState::Ready>() || state.is<PairingState::WaitingForSidecar>()) {
        // A confirmed ID counts as well, so the status does not fall back to asking for a choice
        // once the request has succeeded.
        const bool pairingItself =
            awaitsFirstPairing() || (firstPairing_ && firstPairing_->confirmedID);
        return pairingItself ? waiting : AppStatus::ChooseIPad{};
    }
    return waiting;
}

} // namespace velmora
