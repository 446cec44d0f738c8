/*
 * Builds the coordinator, answers questions about its status and devices, and shuts it down. The
 * constructor takes its collaborators, fills in defaults for some that are absent, and derives the
 * first status from Sidecar and the stored devices. The status shown comes from two layers, a
 * manual operation lying over the automatic status, and isBusy is true while an operation or an
 * attempt token exists. The setters at the end store a property and emit its signal, and the other
 * parts of the class change their shared state through them.
 */
#include "coordinator/AutoConnectCoordinator.h"

#include "model/ConfigurationStore.h"
#include "platform/HeadlessDisplay.h"
#include "platform/SidecarClient.h"

#include <algorithm>
#include <array>

namespace velmora {

Duration AutoConnectCoordinator::defaultRetryDelay(std::int64_t step) {
    static constexpr std::array<Duration, 4> delays{5s, 8s, 13s, 15s};
    // Steps count from 1: step 2 gives 8 s, and step 7 is held at 4 and gives 15 s. Zero and
    // negative steps give 5 s, and clamping before the subtraction keeps the index from 0 to 3.
    return delays[std::clamp<std::int64_t>(step, 1, 4) - 1];
}

AutoConnectCoordinator::ReadDisplays AutoConnectCoordinator::defaultReadDisplays(Displays& displays,
                                                                                 MainLoop& loop) {
    // The function keeps references to displays and loop, so both must outlive it. A session with
    // an invalid layout is reported as none, which spares callers a second check.
    return [&displays, &loop](DisplayID sidecarDisplay) -> std::optional<DisplaySession> {
        auto session = DisplaySession::current(displays, loop, sidecarDisplay);
        if (!session || !session->layout.isValid()) {
            return std::nullopt;
        }
        return session;
    };
}

// Members are initialised in the order the class declares them, not in the order of this list. So
// sidecar_, store_, readSessionLock_ and pairedDevices_ must be declared before the members
// computed from them. readSessionLock_ gets a default and can be called without a check, whereas
// readTilt_ and headless_ may be empty and are tested before use.
AutoConnectCoordinator::AutoConnectCoordinator(Collaborators collaborators)
    : loop_(collaborators.loop),
      sidecar_(collaborators.sidecar),
      store_(collaborators.store),
      displays_(collaborators.displays),
      readDisplays_(collaborators.readDisplays
                        ? std::move(collaborators.readDisplays)
                        : defaultReadDisplays(collaborators.displays, collaborators.loop)),
      readTilt_(std::move(collaborators.readTilt)),
      standCheckInterval_(collaborators.standCheckInterval),
      headless_(std::move(collaborators.headless)),
      readSessionLock_(collaborators.readSessionLock ? std::move(collaborators.readSessionLock)
                                                     : [] { return false; }),
      sessionLocked_(readSessionLock_()),
      completionTimeout_(collaborators.completionTimeout),
      retryDelay_(collaborators.retryDelay ? std::move(collaborators.retryDelay)
                                           : defaultRetryDelay),
      firstPairingDelay_(collaborators.firstPairingDelay),
      attemptLimit_(store_.attemptLimit()),
      pairedDevices_(sortedByPairingOrder(store_.pairedDevices())),
      automaticStatus_(initialStatus(sidecar_, pairedDevices_)) {}

AutoConnectCoordinator::~AutoConnectCoordinator() = default;

// Works from its arguments alone, as it is called while the coordinator is still being built. One
// monitored device is enough for WaitingForUSB; AutoConnectOff means that there are devices but
// none is monitored.
AppStatus AutoConnectCoordinator::initialStatus(const SidecarClientProtocol& sidecar,
                                                const std::vector<PairedDevice>& devices) {
    if (const auto error = sidecar.availabilityError()) {
        return AppStatus::Unsupported{error->errorDescription()};
    }
    if (devices.empty()) {
        return AppStatus::NoPairedDevices{};
    }
    if (std::ranges::any_of(devices, &PairedDevice::isMonitored)) {
        return AppStatus::WaitingForUSB{};
    }
    return AppStatus::AutoConnectOff{};
}

bool AutoConnectCoordinator::listsDevice(const std::vector<SidecarDeviceDescriptor>& devices,
                                         const QString& identifier) {
    return std::ranges::find(devices, identifier, &SidecarDeviceDescriptor::identifier) !=
           devices.end();
}

// The automatic status can go on changing underneath a manual operation and shows again as soon as
// that operation is cleared.
AppStatus AutoConnectCoordinator::status() const {
    return manualOperation_ ? manualOperation_->status : automaticStatus_;
}

std::optional<QString> AutoConnectCoordinator::statusDeviceID() const {
    if (manualOperation_) {
        // During a first pairing the id is the fingerprint of an iPad that isn't in the list yet.
        // No device is named then, and the automatic candidate isn't used in its place.
        if (device(manualOperation_->id)) {
            return manualOperation_->id;
        }
        return std::nullopt;
    }
    const auto& status = automaticStatus_;
    if (status.is<AppStatus::Connecting>() || status.is<AppStatus::Retrying>() ||
        status.is<AppStatus::Paused>() || status.is<AppStatus::WaitingForSidecar>() ||
        status.is<AppStatus::Connected>()) {
        return candidateFingerprint_;
    }
    if (status.is<AppStatus::Disconnected>()) {
        if (const auto device = manuallyDisconnectedDevice()) {
            return device->usbFingerprint;
        }
    }
    return std::nullopt;
}

// If several devices carry the mark, the first in the list is returned, which is the one with the
// lowest pairing order.
std::optional<PairedDevice> AutoConnectCoordinator::manuallyDisconnectedDevice() const {
    const auto found = std::ranges::find_if(pairedDevices_, [this](const PairedDevice& device) {
        return disconnectedAttachments_.contains(device.usbFingerprint);
    });
    return found == pairedDevices_.end() ? std::nullopt : std::optional(*found);
}

bool AutoConnectCoordinator::isBusy() const {
    return attemptToken_.has_value() || manualOperation_.has_value();
}

void AutoConnectCoordinator::stop() {
    // Set first, because updateStandMonitoring below ends the polling on account of this flag, and
    // callbacks still to come check it before they act.
    isStopped_ = true;
    stopHeadless();
    arrangementTask_.cancel();
    updateStandMonitoring();
    firstPairingWait_ = {};
    // Cleared before the remaining state is reset, so the shell gets no more onChange calls. The
    // setters below still emit their signals.
    onChange = nullptr;
    setAttemptToken(std::nullopt);
    setManualOperation(std::nullopt);
    resetRetryState();
}

void AutoConnectCoordinator::notifyChange() const {
    // Called through a copy, because the callback may replace or clear onChange, for instance
    // through stop, and would otherwise destroy the function that is running.
    if (auto callback = onChange) {
        callback();
    }
}

// The index holds until the list next changes: savePairedDevices can reorder it and forgetDevice
// shortens it.
std::optional<std::size_t> AutoConnectCoordinator::indexOfDevice(const QString& fingerprint) const {
    const auto found =
        std::ranges::find(pairedDevices_, fingerprint, &PairedDevice::usbFingerprint);
    if (found == pairedDevices_.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - pairedDevices_.begin());
}

// Returns a copy, which stays valid when the list changes but doesn't follow later changes to the
// device.
std::optional<PairedDevice> AutoConnectCoordinator::device(const QString& fingerprint) const {
    const auto index = indexOfDevice(fingerprint);
    return index ? std::optional(pairedDevices_[*index]) : std::nullopt;
}

std::optional<PairedDevice>
AutoConnectCoordinator::monitoredDevice(const QString& fingerprint) const {
    const auto found = std::ranges::find_if(pairedDevices_, [&](const PairedDevice& device) {
        return device.usbFingerprint == fingerprint && device.isMonitored;
    });
    return found == pairedDevices_.end() ? std::nullopt : std::optional(*found);
}

// Each observable property is assigned only here, so that every assignment reaches its observers.

void AutoConnectCoordinator::setStandDetected(bool detected) {
    // The value is stored before the signal, so observers read the new one. As in the setters
    // below, the signal is sent even if the value is the same, so callers compare first where that
    // matters.
    standDetected_ = detected;
    emit standDetectedChanged();
}

void AutoConnectCoordinator::setSessionLockedValue(bool locked) {
    // Changes the value and nothing more: polling and the temporary display take notice when
    // updateStandMonitoring and updateHeadless next run.
    sessionLocked_ = locked;
    emit sessionLockedChanged();
}

void AutoConnectCoordinator::setUsingVirtualDisplay(bool inUse) {
    usingVirtualDisplay_ = inUse;
    emit usingVirtualDisplayChanged();
}

void AutoConnectCoordinator::setAttemptLimitValue(std::int64_t limit) {
    // This is the value in memory, first read from the store by the constructor; writing it back
    // isn't done here.
    attemptLimit_ = limit;
    emit attemptLimitChanged();
}

void AutoConnectCoordinator::setPairedDevices(std::vector<PairedDevice> devices) {
    // Takes the list as it comes. Sorting and storing belong to savePairedDevices, so a change
    // made through this setter alone would not be saved.
    pairedDevices_ = std::move(devices);
    emit pairedDevicesChanged();
}

void AutoConnectCoordinator::setAttachedDevices(std::vector<USBDeviceDescriptor> devices) {
    attachedDevices_ = std::move(devices);
    emit attachedDevicesChanged();
}

void AutoConnectCoordinator::setAvailableDevices(std::vector<SidecarDeviceDescriptor> devices) {
    availableDevices_ = std::move(devices);
    emit availableDevicesChanged();
}

void AutoConnectCoordinator::setConnectedDevices(std::vector<SidecarDeviceDescriptor> devices) {
    connectedDevices_ = std::move(devices);
    emit connectedDevicesChanged();
}

void AutoConnectCoordinator::setPendingArrangementID(std::optional<QUuid> id) {
    pendingArrangementID_ = id;
    emit pendingArrangementIDChanged();
}

void AutoConnectCoordinator::setFailedArrangementID(std::optional<QUuid> id) {
    failedArrangementID_ = id;
    emit failedArrangementIDChanged();
}

void AutoConnectCoordinator::setAutomaticStatus(AppStatus status) {
    automaticStatus_ = std::move(status);
    emit automaticStatusChanged();
}

void AutoConnectCoordinator::setManualOperation(std::optional<ManualOperation> operation) {
    // status, statusDeviceID and isBusy all depend on this value, so observers may see each of
    // them change with one assignment.
    manualOperation_ = std::move(operation);
    emit manualOperationChanged();
}

void AutoConnectCoordinator::setAttemptToken(std::optional<QUuid> token) {
    // Having a token makes isBusy true, which holds back a first pairing and keeps a redundant
    // temporary display in place until the token is cleared.
    attemptToken_ = token;
    emit attemptTokenChanged();
}

} // namespace velmora
