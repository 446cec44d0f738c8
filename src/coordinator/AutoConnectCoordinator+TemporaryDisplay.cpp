/*
 * Sets up the temporary display for a connected iPad and takes it down when it is no longer
 * wanted. updateHeadless compares the connected device with the target of headless_ and then stops
 * the display, leaves it or starts a setup task. That task looks up the Sidecar display and
 * configures headless_, trying again until it reports success or the tries end.
 * usingVirtualDisplay_ follows whether the display exists, which other steps such as
 * waitForTemporaryDisplay rely on.
 */
#include "coordinator/AutoConnectCoordinator.h"
#include "platform/HeadlessDisplay.h"
#include "platform/SidecarClient.h"

#include <algorithm>
#include <memory>

namespace velmora {

// The setup task is dropped before the teardown, so that no further try configures a display that
// is being removed. It may be called with nothing set up, and observers are signalled only if the
// display was in use.
void AutoConnectCoordinator::stopHeadless() {
    headlessTask_ = {};
    if (headless_) {
        headless_->tearDown();
    }
    if (usingVirtualDisplay_) {
        setUsingVirtualDisplay(false);
    }
}

void AutoConnectCoordinator::temporaryDisplayReady() {
    if (!canConnect()) {
        return;
    }
    // The display the attempt waited for is online: connect without the usual delay.
    retryWorkItem_.cancel();
    resumeImmediately_ = true;
    refresh();
}

void AutoConnectCoordinator::updateHeadless() {
    if (!headless_) {
        return;
    }
    // A setup begun for the earlier state is cancelled before anything is decided, so at most the
    // one started at the end of this method goes on.
    headlessTask_.cancel();
    if (isStopped_ || sessionLocked_) {
        return;
    }
    // With nothing connected the display isn't removed straight away, since the next connection
    // may depend on it.
    if (connectedDevices_.empty()) {
        retireRedundantTemporaryDisplay();
        return;
    }
    // A copy, because stopHeadless signals observers while the device is still needed for the new
    // setup.
    const SidecarDeviceDescriptor connected = connectedDevices_.front();
    const bool eligible = isEligibleForTemporaryDisplay(connected);
    // A display already made for this iPad is kept and configured again even when the iPad is no
    // longer eligible. Eligibility matters for making a new one.
    const auto& target = headless_->target();
    if (target && *target != connected.identifier) {
        // Made for another iPad: it goes, and this one may get its own.
        stopHeadless();
        if (!eligible) {
            return;
        }
    } else if (!target && !eligible) {
        stopHeadless();
        return;
    }
    headlessTask_ = finishHeadlessSetup(connected);
}

// The connected device must belong to a paired entry that is monitored and plugged in by USB; a
// device connected without a cable gets no new display.
bool AutoConnectCoordinator::isEligibleForTemporaryDisplay(
    const SidecarDeviceDescriptor& connected) const {
    return std::ranges::any_of(pairedDevices_, [&](const PairedDevice& device) {
        return device.sidecarIdentifier == connected.identifier && device.isMonitored &&
               isAttached(device);
    });
}

void AutoConnectCoordinator::retireRedundantTemporaryDisplay() {
    // A request in flight may still need it; otherwise a real display has taken its place.
    if (isBusy() || !headless_->isRedundant()) {
        return;
    }
    stopHeadless();
}

SteppedTask AutoConnectCoordinator::finishHeadlessSetup(const SidecarDeviceDescriptor& connected) {
    // The task holds its own identifier and a shared pointer to the display, so both stay valid
    // until the last step, whatever happens to the connected list.
    return SteppedTask::start(
        loop_, lifetime_.guard([this, identifier = connected.identifier,
                                headless = headless_](const SteppedTask::Steps& steps) {
            runSettlingTries(steps, lifetime_.guard([this, steps, identifier, headless](
                                                        std::size_t, const Callback& nextTry) {
                tryHeadlessSetup(steps, identifier, headless, nextTry);
            }));
        }));
}

void AutoConnectCoordinator::tryHeadlessSetup(const SteppedTask::Steps& steps,
                                              const QString& identifier,
                                              const std::shared_ptr<HeadlessDisplay>& headless,
                                              const Callback& nextTry) {
    // These conditions are checked on every try, as time passes between tries. Returning without
    // nextTry ends the series.
    if (isStopped_ || sessionLocked_) {
        return;
    }
    // Another iPad, or none, is connected by now.
    if (connectedDevices_.empty() || connectedDevices_.front().identifier != identifier) {
        return;
    }
    const auto display = sidecar_.displayID(identifier);
    // There are two layers to unwrap: the lookup may give nothing, or a result without an ID.
    // Either way the display may still appear, so another try is asked for.
    if (!display || !*display) {
        nextTry();
        return;
    }
    headless->configure(identifier, **display,
                        lifetime_.guard([this, steps, headless, nextTry](bool done) {
                            temporaryDisplayConfigured(steps, *headless, done, nextTry);
                        }));
}

void AutoConnectCoordinator::temporaryDisplayConfigured(const SteppedTask::Steps& steps,
                                                        const HeadlessDisplay& headless, bool done,
                                                        const Callback& nextTry) {
    if (steps.isCancelled()) {
        return;
    }
    // Taken from the display itself and not from done, because a failed configuration can still
    // have left a display or removed one.
    const bool exists = headless.display().has_value();
    if (usingVirtualDisplay_ != exists) {
        setUsingVirtualDisplay(exists);
        notifyChange();
        // With the temporary display gone, the saved arrangement can reach the real displays.
        if (!exists) {
            syncLayoutConnection();
        }
    }
    // The next try is asked for last, after the flag and the layout reflect the outcome of this
    // one.
    if (!done) {
        nextTry();
    }
}

} // namespace velmora
