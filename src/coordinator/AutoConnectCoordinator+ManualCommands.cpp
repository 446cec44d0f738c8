/*
 * Carries out the user's connect, retry and disconnect commands and words the status shown for
 * each device. connectBlocker serves both sides: it guards the connecting commands and explains
 * why one is refused. A monitored iPad on a cable is handed to the automatic engine, while other
 * connections and all disconnects run as a manualOperation_, which lasts until finishManualCommand
 * clears it and refreshes. A manual disconnect also leaves an entry in disconnectedAttachments_,
 * which the automatic decision reads to hold that iPad back.
 */
#include "coordinator/AutoConnectCoordinator.h"
#include "model/UIString.h"
#include "platform/SidecarClient.h"

#include <QLocale>

#include <algorithm>

namespace velmora {

// Returns the first obstacle in order, or nothing when a connection may be tried. It does not look
// at isStopped_, so callers check that themselves.
std::optional<QString> AutoConnectCoordinator::connectBlocker(const PairedDevice& device) const {
    if (sessionLocked_) {
        return localized(UIString::macLocked);
    }
    if (const auto error = sidecar_.availabilityError()) {
        return error->errorDescription();
    }
    if (isBusy()) {
        return localized(UIString::requestPending);
    }
    // Any connection blocks, including one to this same device.
    if (!connectedDevices_.empty()) {
        return localized(UIString::disconnectFirst, {{"device", connectedDevices_.front().name}});
    }
    // Both conditions are needed because only a monitored, attached iPad goes through
    // retryConnection, which does not ask for a listing. An attached iPad that is not monitored
    // must appear in availableDevices_, or the result is unlockAndWait.
    const bool byCable = isAttached(device) && device.isMonitored;
    if (device.transport == SidecarTransport::forceUSB) {
        // Checked before the cable, since plugging one in would not help on a Mac without support.
        if (!sidecar_.supportsForceUSB()) {
            return localized(UIString::forceUSBUnavailable,
                             {{"forceUSB", localized(UIString::forceUSB)},
                              {"automatic", localized(UIString::automatic)},
                              {"settings", localized(UIString::settings)},
                              {"devices", localized(UIString::devices)}});
        }
        if (!isAttached(device)) {
            return localized(UIString::forceUSBRequiresCable,
                             {{"forceUSB", localized(UIString::forceUSB)}});
        }
    }
    if (byCable || listsDevice(availableDevices_, device.sidecarIdentifier)) {
        return std::nullopt;
    }
    return localized(UIString::unlockAndWait);
}

void AutoConnectCoordinator::retryConnection(const QString& fingerprint) {
    const auto device = isStopped_ ? std::nullopt : this->device(fingerprint);
    if (!device || !device->isMonitored || !isAttached(*device) || connectBlocker(*device)) {
        return;
    }
    // Must come before scheduleAttempt, because it clears retryWorkItem_ and would cancel the new
    // attempt.
    resetRetryState();
    // With the entry left in place, the next evaluation would filter this iPad out and reset the
    // retry state, dropping the attempt.
    disconnectedAttachments_.erase(fingerprint);
    candidateFingerprint_ = fingerprint;
    scheduleAttempt(*device, AttemptReason::newAttempt, 0ms);
}

void AutoConnectCoordinator::connect(const QString& fingerprint) {
    // Reads the lock state afresh, and may record a lock that had not been noticed yet, before any
    // device is looked up.
    if (!canConnect()) {
        return;
    }
    const auto device = this->device(fingerprint);
    if (!device || connectBlocker(*device)) {
        return;
    }
    // The automatic engine makes the attempt, with its retries and its watchdog.
    if (device->isMonitored && isAttached(*device)) {
        retryConnection(fingerprint);
        return;
    }

    // Fresh lists, not published: the refresh that follows a refusal publishes them.
    const auto connected = sidecar_.connectedDevices();
    // connectBlocker judged by the stored lists, which may be out of date. If the query fails or
    // something has connected since, the command is dropped and a refresh brings the state up to
    // date.
    if (!connected || !connected->empty()) {
        refresh();
        return;
    }
    const auto available = sidecar_.availableDevices();
    if (!available || !listsDevice(*available, device->sidecarIdentifier)) {
        refresh();
        return;
    }

    // The 1 is the attempt number; this path makes a single attempt and leaves any repeat to the
    // user.
    setManualOperation(ManualOperation{fingerprint, AppStatus::Connecting{device->displayName, 1}});
    notifyChange();
    // Observers run inside notifyChange and may stop the coordinator or end or replace the
    // operation, so the request goes out only if this operation still stands.
    if (isStopped_ || !manualOperation_ || manualOperation_->id != fingerprint) {
        return;
    }
    sidecar_.connect(device->sidecarIdentifier, device->transport == SidecarTransport::forceUSB,
                     lifetime_.guard([this](const std::optional<SidecarOperationError>& error) {
                         finishManualCommand(error);
                     }));
}

// Unlike connect, this does not check for a locked session. It does nothing unless the device is
// in connectedDevices_.
void AutoConnectCoordinator::disconnect(const QString& fingerprint) {
    const auto device = this->device(fingerprint);
    if (!device || isStopped_ || sidecar_.availabilityError() || isBusy()) {
        return;
    }
    const auto connected = std::ranges::find(connectedDevices_, device->sidecarIdentifier,
                                             &SidecarDeviceDescriptor::identifier);
    if (connected == connectedDevices_.end()) {
        return;
    }
    // Copied now because observers called by notifyChange may change connectedDevices_ and
    // invalidate the iterator.
    const QString identifier = connected->identifier;

    // Hold the iPad back while this very attachment stays plugged in. A device that is not
    // monitored would not be reconnected anyway.
    if (device->isMonitored) {
        const auto attached = std::ranges::find(attachedDevices_, std::optional(fingerprint),
                                                &USBDeviceDescriptor::fingerprint);
        if (attached != attachedDevices_.end()) {
            // Stored before the request, so an evaluation that sees the connection gone already
            // holds the iPad back. If the entry holds registry ID 41 and the iPad returns as 42,
            // updateAttachedDevices no longer finds a match and erases it.
            disconnectedAttachments_[fingerprint] = attached->registryID;
        } else {
            // Without a cable there is no attachment to hold back, and an old entry must not
            // outlive this command.
            disconnectedAttachments_.erase(fingerprint);
        }
    }

    setManualOperation(ManualOperation{fingerprint, AppStatus::Disconnecting{device->displayName}});
    notifyChange();
    if (isStopped_ || !manualOperation_ || manualOperation_->id != fingerprint) {
        return;
    }
    sidecar_.disconnect(
        identifier,
        lifetime_.guard([this, fingerprint](const std::optional<SidecarOperationError>& error) {
            finishDisconnect(error, fingerprint);
        }));
}

void AutoConnectCoordinator::finishDisconnect(const std::optional<SidecarOperationError>& error,
                                              const QString& fingerprint) {
    // The iPad stayed connected, so there is nothing to hold back.
    if (error) {
        // Has to happen before finishManualCommand, whose refresh evaluates the devices against
        // this map.
        disconnectedAttachments_.erase(fingerprint);
    }
    finishManualCommand(error);
}

void AutoConnectCoordinator::finishManualCommand(
    const std::optional<SidecarOperationError>& error) {
    if (error) {
        logger_.error("Manual Sidecar command failed: %1 (%2)", error->domain, error->code);
    }
    // Cleared before the refresh, so that the new decision and the status texts no longer see the
    // finished command. This applies to success and failure alike.
    setManualOperation(std::nullopt);
    refresh();
}

// The first match wins, so a running command hides the connection state, and a connection hides
// the cable and monitoring states.
QString AutoConnectCoordinator::statusText(const PairedDevice& device) const {
    if (manualOperation_ && manualOperation_->id == device.usbFingerprint) {
        return manualOperation_->status.text();
    }
    const bool attached = isAttached(device);
    if (isConnected(device)) {
        if (usingVirtualDisplay_) {
            return localized(UIString::headlessConnected);
        }
        return localized(attached ? UIString::connectedUSB : UIString::sidecarConnected);
    }
    if (!attached) {
        // Without a cable, connectBlocker is empty only for a listed iPad with no other obstacle.
        // On a locked Mac, even a listed one therefore reads as usbDisconnected.
        return localized(connectBlocker(device) ? UIString::usbDisconnected
                                                : UIString::availableWithoutUSB);
    }
    if (!device.isMonitored) {
        return localized(UIString::usbAutoConnectOff);
    }
    if (disconnectedAttachments_.contains(device.usbFingerprint)) {
        return localized(UIString::usbDisconnectedManually);
    }
    if (sessionLocked_) {
        return localized(UIString::macLocked);
    }
    if (!connectedDevices_.empty()) {
        return localized(UIString::waitingForOtherDevice,
                         {{"device", connectedDevices_.front().name}});
    }
    // automaticStatus_ describes the candidate alone; other attached iPads get the plain attached
    // text.
    if (candidateFingerprint_ == device.usbFingerprint) {
        return candidateStatusText();
    }
    return localized(UIString::usbAttached);
}

// Meaningful only for the current candidate, since it words automaticStatus_ and lastFailure_,
// neither of which names a fingerprint.
QString AutoConnectCoordinator::candidateStatusText() const {
    if (const auto* connecting = automaticStatus_.as<AppStatus::Connecting>()) {
        return localized(UIString::connectingAttempt,
                         {{"attempt", QLocale().toString(qlonglong(connecting->attempt))}});
    }
    if (const auto* retrying = automaticStatus_.as<AppStatus::Retrying>()) {
        return retrying->message;
    }
    if (automaticStatus_.is<AppStatus::Paused>()) {
        QString detail;
        if (lastFailure_) {
            // A locked iPad gets the app's own hint to unlock it instead of the message that came
            // with the failure.
            detail = lastFailure_->code == SidecarOperationError::deviceLockedCode
                         ? localized(UIString::unlockDevice)
                         : lastFailure_->message;
        }
        // With no failure on record or an empty message, the status stands alone rather than being
        // joined to a blank detail.
        if (detail.isEmpty()) {
            return automaticStatus_.text();
        }
        return localized(UIString::statusWithDetail,
                         {{"status", automaticStatus_.text()}, {"detail", detail}});
    }
    if (automaticStatus_.is<AppStatus::WaitingForSidecar>()) {
        return localized(UIString::waitingForUnlock);
    }
    return localized(UIString::usbAttached);
}

// A paired iPad that is merely listed counts only with automatic transport, because forceUSB
// cannot connect without a cable.
bool AutoConnectCoordinator::isDeviceDetected() const {
    if (!connectedDevices_.empty() || !attachedDevices_.empty()) {
        return true;
    }
    return std::ranges::any_of(pairedDevices_, [this](const PairedDevice& device) {
        return device.transport == SidecarTransport::automatic &&
               listsDevice(availableDevices_, device.sidecarIdentifier);
    });
}

} // namespace velmora
