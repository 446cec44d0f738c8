/*
 * Pairs an iPad in one of two ways: on its own for the very first device, or by hand from the
 * candidates that pairingState offers. The automatic way runs in stages: a wait after plugging in,
 * one Sidecar request held as a manual operation, its completion, and a confirmation against the
 * connected list. firstPairing_ carries the attachment and the confirmed identifier from stage to
 * stage, and while it is set awaitsFirstPairing stays false, so no second automatic try begins.
 * Both ways end in addPairedDevice, which clears the state of the first pairing and saves the
 * list.
 */
#include "coordinator/AutoConnectCoordinator.h"
#include "model/UIString.h"
#include "platform/HeadlessDisplay.h"
#include "platform/SidecarClient.h"

#include <algorithm>
#include <limits>

namespace velmora {

namespace {

/// One more than the largest order so far, 0 for the first device; it never wraps round.
std::int64_t nextPairingOrder(const std::vector<PairedDevice>& devices) {
    if (devices.empty()) {
        return 0;
    }
    // Orders 0, 3 and 1 give 4, so gaps left by forgotten devices are not filled. At the top of
    // the range the value repeats, and the stable sort by order then keeps the newer device behind
    // the older one.
    const auto largest = std::ranges::max(devices, {}, &PairedDevice::pairingOrder).pairingOrder;
    return largest == std::numeric_limits<std::int64_t>::max() ? largest : largest + 1;
}

} // namespace

// Starts afresh on each call: the old handle is dropped before the conditions are checked, so an
// early return leaves no earlier wait behind.
void AutoConnectCoordinator::scheduleFirstPairingWait() {
    firstPairingWait_ = {};
    // This asks whether there is a fingerprint at all. An empty one still gets its wait and is
    // turned away later by startFirstPairingIfPossible.
    const bool firstIPadAlone =
        attachedDevices_.size() == 1 && attachedDevices_.front().fingerprint;
    if (firstPairingDelay_ <= 0ms || !pairedDevices_.empty() || pairedListWasEverStored() ||
        !firstIPadAlone) {
        return;
    }
    // The wait lets Sidecar offer the iPad it has just been plugged into.
    firstPairingWait_ = loop_.after(firstPairingDelay_, lifetime_.guard([this] {
        if (isStopped_) {
            return;
        }
        // Cleared before refresh, because startFirstPairingIfPossible and pairingState ask whether
        // a wait is pending and must find this one over.
        firstPairingWait_ = {};
        refresh();
    }));
}

// Returns true when this call has taken a step: a request was sent, an observer ended it first, or
// a temporary display is being waited for. False means that no pairing is under way from here.
bool AutoConnectCoordinator::startFirstPairingIfPossible() {
    if (firstPairingWait_.isPending() || attachedDevices_.size() != 1) {
        return false;
    }
    const auto attachment = attachedDevices_.front();
    if (!attachment.fingerprint || attachment.fingerprint->isEmpty() || !awaitsFirstPairing() ||
        !canConnect()) {
        return false;
    }

    // awaitsFirstPairing has already limited the offered devices to one at most, so front() is the
    // sole choice when there is one.
    const auto firstOffered = availableDevices_.empty()
                                  ? std::nullopt
                                  : std::optional(availableDevices_.front().identifier);
    // The display is prepared even while no device is offered, and without headless_ this step
    // counts as done. The list is checked again below, as it may still be empty.
    const bool displayReady = !headless_ || prepareTemporaryDisplay(firstOffered);
    if (!displayReady || availableDevices_.empty()) {
        return waitForTemporaryDisplay();
    }

    // Copied, because the setters and notifyChange run observers that could change the lists
    // before the request goes out.
    const auto target = availableDevices_.front();
    const QString requestID = *attachment.fingerprint;
    // Kept for the completion, which compares it with the current value to see whether the lock
    // state moved on during the request.
    const std::uint64_t requestLockGeneration = lockGeneration_;
    firstPairing_ = FirstPairing{attachment, std::nullopt};
    setManualOperation(ManualOperation{requestID, AppStatus::Connecting{target.name, 1}});
    notifyChange();
    if (isStopped_ || !manualOperation_ || manualOperation_->id != requestID) {
        return true; // An observer ended it before the request was sent.
    }
    // The first pairing never forces USB; a bridge failure completes before `connect` returns.
    sidecar_.connect(
        target.identifier, false,
        lifetime_.guard([this, requestID, attachment, identifier = target.identifier,
                         requestLockGeneration](const std::optional<SidecarOperationError>& error) {
            firstPairingFinished(error, requestID, attachment, identifier, requestLockGeneration);
        }));
    return true;
}

// Without a virtual display in use there is nothing to wait for, so the result is false and the
// status stays as it is. Otherwise the status names the offered iPad, or uses the general word
// when none is listed.
bool AutoConnectCoordinator::waitForTemporaryDisplay() {
    if (!usingVirtualDisplay_) {
        return false;
    }
    setAutomaticStatus(AppStatus::WaitingForSidecar{
        availableDevices_.empty() ? localized(UIString::iPad) : availableDevices_.front().name});
    notifyChange();
    return true;
}

void AutoConnectCoordinator::firstPairingFinished(const std::optional<SidecarOperationError>& error,
                                                  const QString& requestID,
                                                  const USBDeviceDescriptor& attachment,
                                                  const QString& identifier,
                                                  std::uint64_t requestLockGeneration) {
    if (!manualOperation_ || manualOperation_->id != requestID) {
        return; // A late completion of an older request.
    }
    // The operation ends before refresh, since isBusy would otherwise still be true and hold back
    // the next step.
    setManualOperation(std::nullopt);
    if (isStopped_) {
        return;
    }
    // Asked anew each time instead of being remembered, so that the reset after setSessionLocked
    // rests on the state of firstPairing_ at that moment.
    const auto isThisPairing = [&] {
        return firstPairing_ && firstPairing_->attachment == attachment;
    };
    if (isThisPairing()) {
        if (!error) {
            // Success only notes the identifier. The device is stored by confirmFirstPairing, once
            // the connected list shows the same one.
            firstPairing_->confirmedID = identifier;
        } else {
            // The lock is read directly, so that a lock not yet reported to the coordinator is
            // taken in before the generations are compared.
            if (readSessionLock_()) {
                setSessionLocked(true);
            }
            // Locked meanwhile: the failure says nothing, so the pairing is tried afresh later.
            if (lockGeneration_ != requestLockGeneration && isThisPairing()) {
                firstPairing_.reset();
            }
            logger_.error("First pairing failed: %1 (%2)", error->domain, error->code);
        }
    }
    refresh();
}

// Stores the device only when everything still agrees: nothing paired in the meantime, the same
// single iPad attached, and the confirmed identifier as the one connected device.
void AutoConnectCoordinator::confirmFirstPairing() {
    if (!firstPairing_ || !firstPairing_->confirmedID || connectedDevices_.empty()) {
        return;
    }
    // A confirmation is used once, whatever follows.
    const QString confirmed = *std::exchange(firstPairing_->confirmedID, std::nullopt);
    // This must be a copy: addPairedDevice resets firstPairing_ before it uses the fingerprint it
    // was given by reference.
    const auto attachment = firstPairing_->attachment;
    if (!pairedDevices_.empty() || attachedDevices_ != std::vector{attachment} ||
        !attachment.fingerprint) {
        return;
    }
    // An empty list passes too, so a device that is no longer offered once connected can still be
    // confirmed. One other identifier in the list is enough to refuse.
    const bool offersOnlyIt =
        std::ranges::all_of(availableDevices_, [&](const SidecarDeviceDescriptor& device) {
            return device.identifier == confirmed;
        });
    if (!offersOnlyIt || connectedDevices_.size() != 1 ||
        connectedDevices_.front().identifier != confirmed) {
        return;
    }
    const auto connected = connectedDevices_.front();
    addPairedDevice(connected, *attachment.fingerprint);
}

// The choice is checked against a fresh pairingState, so an outdated fingerprint or identifier
// returns false and stores nothing.
bool AutoConnectCoordinator::pairDevice(const QString& identifier, const QString& fingerprint) {
    if (isStopped_) {
        return false;
    }
    // ready points into this object, so it has to stay alive until the chosen device has been
    // used.
    const auto state = pairingState();
    const auto* ready = state.as<PairingState::Ready>();
    if (!ready || ready->fingerprint != fingerprint) {
        return false;
    }
    const auto chosen =
        std::ranges::find(ready->candidates, identifier, &SidecarDeviceDescriptor::identifier);
    if (chosen == ready->candidates.end()) {
        return false;
    }
    // The automatic engine then connects it: it is monitored and attached.
    addPairedDevice(*chosen, fingerprint);
    evaluate(false);
    return true;
}

// Doesn't look for duplicates, so callers must rule them out: confirmFirstPairing requires an
// empty list, and pairDevice takes a candidate whose identifier and fingerprint are not in the
// list yet.
void AutoConnectCoordinator::addPairedDevice(const SidecarDeviceDescriptor& descriptor,
                                             const QString& fingerprint) {
    firstPairingWait_ = {};
    firstPairing_.reset();
    pairedDevices_.push_back(PairedDevice{
        .usbFingerprint = fingerprint,
        .sidecarIdentifier = descriptor.identifier,
        .displayName = descriptor.name,
        .model = descriptor.model,
        .isMonitored = true,
        .transport = SidecarTransport::automatic,
        .pairingOrder = nextPairingOrder(pairedDevices_),
        .blankWhenInactive = true,
        .resetLayoutOnDisconnect = false,
    });
    savePairedDevices();
}

} // namespace velmora
