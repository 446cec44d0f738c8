#include "coordinator/AutoConnectCoordinator.h"
#include "platform/SidecarClient.h"

#include <algorithm>

namespace velmora {

void AutoConnectCoordinator::updateAttachedDevices(
    const std::vector<USBDeviceDescriptor>& devices) {
    if (devices == attachedDevices_) {
        return;
    }
    setAttachedDevices(devices);
    firstPairing_.reset();
    scheduleFirstPairingWait();
    // A new attachment has a new registry entry, so replugging ends a manual disconnect.
    std::erase_if(disconnectedAttachments_, [this](const auto& entry) {
        return !isStillAttached(entry.first, entry.second);
    });
}

bool AutoConnectCoordinator::isStillAttached(const QString& fingerprint,
                                             std::uint64_t registryID) const {
    return std::ranges::any_of(attachedDevices_, [&](const USBDeviceDescriptor& device) {
        return device.fingerprint == fingerprint && device.registryID == registryID;
    });
}

void AutoConnectCoordinator::refresh() {
    if (isStopped_) {
        return;
    }
    if (const auto error = sidecar_.availabilityError()) {
        setAutomaticStatus(AppStatus::Unsupported{error->errorDescription()});
        notifyChange();
        return;
    }

    if (const auto error = readSidecarLists()) {
        logger_.error("Failed to refresh Sidecar state: %1", Private{error->errorDescription()});
        evaluate(true);
        return;
    }

    confirmFirstPairing();
    syncPairedDeviceInfo();
    if (startFirstPairingIfPossible()) {
        return;
    }
    evaluate(true);
}

std::optional<SidecarBridgeError> AutoConnectCoordinator::readSidecarLists() {
    auto connected = sidecar_.connectedDevices();
    if (!connected) {
        return connected.error();
    }
    setConnectedDevices(*connected);
    auto available = sidecar_.availableDevices();
    if (!available) {
        return available.error();
    }
    setAvailableDevices(*available);
    return std::nullopt;
}

void AutoConnectCoordinator::setSessionLocked(bool locked) {
    if (isStopped_ || locked == sessionLocked_) {
        return;
    }
    setSessionLockedValue(locked);
    if (!locked) {
        // With an iPad attached, the next attempt goes without the usual delay.
        resumeImmediately_ = !attachedDevices_.empty();
        refresh();
        return;
    }

    // A request in flight is left to finish: its completion sees the new lock generation.
    ++lockGeneration_;
    retryWorkItem_ = {};
    headlessTask_.cancel();
    arrangementTask_.cancel();
    updateStandMonitoring();
    if (connectedDevices_.empty() && !isBusy()) {
        stopHeadless();
    }
    notifyChange();
}

bool AutoConnectCoordinator::canConnect() {
    if (!sessionLocked_ && readSessionLock_()) {
        setSessionLocked(true);
    }
    return !isStopped_ && !sessionLocked_;
}

void AutoConnectCoordinator::resetRetryState() {
    ++generation_;
    retryWorkItem_ = {};
    // A request in flight keeps its watchdog.
    if (!attemptToken_) {
        watchdogWorkItem_ = {};
    }
    failureCount_ = 0;
    backoffStep_ = 0;
    lastFailure_.reset();
}

void AutoConnectCoordinator::vpnStateChanged(bool vpnActive) {
    // A VPN can keep Sidecar from reaching the iPad, so it matters only while paused.
    const auto paused = pausedDevice();
    if (!paused) {
        return;
    }
    if (vpnActive) {
        retryWorkItem_ = {};
    } else {
        scheduleAttempt(*paused, AttemptReason::resume, retryDelay_(1));
    }
}

} // namespace velmora
