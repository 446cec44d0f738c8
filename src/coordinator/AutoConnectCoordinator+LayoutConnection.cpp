#include "coordinator/AutoConnectCoordinator.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace velmora {

// ---- Layout connection ----

std::optional<USBDeviceDescriptor>
AutoConnectCoordinator::attachment(const PairedDevice& device) const {
    // An iPad attached twice has no one port to speak for it.
    std::optional<USBDeviceDescriptor> found;
    for (const auto& attached : attachedDevices_) {
        if (attached.fingerprint != device.usbFingerprint) {
            continue;
        }
        if (found) {
            return std::nullopt;
        }
        found = attached;
    }
    return found;
}

std::optional<PairedDevice> AutoConnectCoordinator::connectedPairedDevice() const {
    const auto found = std::ranges::find_if(
        pairedDevices_, [this](const PairedDevice& device) { return isConnected(device); });
    return found == pairedDevices_.end() ? std::nullopt : std::optional(*found);
}

void AutoConnectCoordinator::syncLayoutConnection() {
    const auto connected = connectedPairedDevice();
    forgetFailedArrangement(connected);
    if (isStopped_ || usingVirtualDisplay_ || !connected) {
        layoutConnection_.reset();
        arrangementTask_.cancel();
        updateStandMonitoring();
        return;
    }
    const auto connection = bindLayoutConnection(*connected);
    updateStandMonitoring();
    // A switch under way ends with its own bookkeeping; a lock has cancelled the task already.
    if (pendingArrangementID_ || sessionLocked_) {
        return;
    }
    // An observer of the stand state synced meanwhile, and that call has decided.
    if (connection != layoutConnection_) {
        return;
    }
    arrangementTask_.cancel();
    const auto device = this->device(connection->fingerprint);
    if (!device) {
        return;
    }
    const auto remembered = rememberedArrangement(*device);
    // The first stand reading comes back here and decides between the stand and the port.
    if (connection == monitoredConnection_ && !connection->onStand && !remembered) {
        return;
    }
    if (needsArrangementTask(*device, *connection, remembered)) {
        arrangementTask_ = applyLayoutWhenReady(device->usbFingerprint, connection);
    }
}

void AutoConnectCoordinator::forgetFailedArrangement(const std::optional<PairedDevice>& connected) {
    // A failure is remembered only as long as it would be tried again.
    if (failedArrangementID_ &&
        (!connected || failedArrangementID_ != connected->nextArrangementID)) {
        setFailedArrangementID(std::nullopt);
    }
}

std::shared_ptr<AutoConnectCoordinator::LayoutConnection>
AutoConnectCoordinator::bindLayoutConnection(const PairedDevice& device) {
    auto attachment = this->attachment(device);
    if (layoutConnection_ && layoutConnection_->fingerprint == device.usbFingerprint &&
        layoutConnection_->attachment == attachment) {
        return layoutConnection_;
    }
    layoutConnection_ = std::make_shared<LayoutConnection>(LayoutConnection{
        .fingerprint = device.usbFingerprint, .attachment = std::move(attachment)});
    return layoutConnection_;
}

bool AutoConnectCoordinator::needsArrangementTask(
    const PairedDevice& device, const LayoutConnection& connection,
    const std::optional<DisplayArrangement>& remembered) const {
    if (remembered) {
        return true;
    }
    if (connection.applyAutomatic && automaticArrangement(device)) {
        return true;
    }
    // Estimated layouts are measured against the iPad as soon as it shows up.
    return std::ranges::any_of(device.arrangements, [](const DisplayArrangement& arrangement) {
        return arrangement.layout.usesEstimatedSize;
    });
}

// ---- Automatic arrangement task ----

SteppedTask
AutoConnectCoordinator::applyLayoutWhenReady(const QString& fingerprint,
                                             const std::shared_ptr<LayoutConnection>& connection) {
    auto attempt =
        lifetime_.guard([this, fingerprint, connection](std::size_t, const Callback& nextTry) {
            tryArrangement(fingerprint, *connection, nextTry);
        });
    return SteppedTask::start(
        loop_, [attempt](const SteppedTask::Steps& steps) { runSettlingTries(steps, attempt); });
}

void AutoConnectCoordinator::tryArrangement(const QString& fingerprint,
                                            const LayoutConnection& connection,
                                            const Callback& nextTry) {
    if (isStopped_ || pendingArrangementID_) {
        return;
    }
    const auto index = indexOfDevice(fingerprint);
    if (!index || !isConnected(pairedDevices_[*index])) {
        return;
    }
    // The iPad's display takes a moment to appear in the display configuration.
    const auto session = displaySession(pairedDevices_[*index]);
    if (!session) {
        nextTry();
        return;
    }
    adaptEstimatedArrangements(*index, session->layout);
    const auto device = this->device(fingerprint);
    if (!device) {
        return;
    }
    const auto remembered = rememberedArrangement(*device);
    const auto target =
        remembered ? remembered
                   : (connection.applyAutomatic ? automaticArrangement(*device) : std::nullopt);
    // A failed arrangement is not tried again on its own, nor one that no longer fits.
    if (!target || failedArrangementID_ == target->id ||
        !target->layout.isCompatible(session->layout)) {
        return;
    }
    const auto id = remembered ? std::optional(remembered->id) : std::nullopt;
    applyArrangement(
        id, fingerprint,
        lifetime_.guard([this, failed = target->id](std::optional<ArrangementError> error) {
            if (error) {
                setFailedArrangementID(failed);
                logger_.error("Could not apply the selected layout");
            }
        }));
}

void AutoConnectCoordinator::adaptEstimatedArrangements(std::size_t index,
                                                        const DisplayLayout& live) {
    PairedDevice device = pairedDevices_[index];
    bool refitted = false;
    for (auto& arrangement : device.arrangements) {
        if (auto adapted = arrangement.layout.adapted(live)) {
            arrangement.layout = std::move(*adapted);
            refitted = true;
        }
    }
    if (!refitted) {
        return;
    }
    pairedDevices_[index] = std::move(device);
    savePairedDevices();
}

} // namespace velmora
