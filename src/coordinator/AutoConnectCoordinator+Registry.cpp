/*
 * Keeps the list of paired devices and works out what can be paired next. Changes to a device are
 * made in pairedDevices_ and then go through savePairedDevices, which sorts, stores and announces
 * the list. Changes that can affect which device should connect are followed by evaluate, after
 * the save. pairingState compares the attached and offered devices with that list, while
 * syncPairedDeviceInfo brings the list into line with what Sidecar offers.
 */
#include "coordinator/AutoConnectCoordinator.h"
#include "model/ConfigurationStore.h"
#include "platform/SidecarClient.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <set>

namespace velmora {

namespace {

// Compares by the rules of the user's locale without regard to case, so "anna" comes before "Ben",
// which a plain comparison of characters would put first. Names that compare equal keep the order
// in which they were offered.
std::vector<SidecarDeviceDescriptor> sortedByName(std::vector<SidecarDeviceDescriptor> devices) {
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::ranges::stable_sort(devices, [&](const auto& first, const auto& second) {
        return collator.compare(first.name, second.name) < 0;
    });
    return devices;
}

} // namespace

std::vector<PairedDevice>
AutoConnectCoordinator::sortedByPairingOrder(std::vector<PairedDevice> devices) {
    std::ranges::stable_sort(devices, {}, &PairedDevice::pairingOrder);
    return devices;
}

// The list is stored before notifyChange, so the onChange callback finds memory and store in
// agreement. The sort may move devices, so an index found earlier must not be used after this
// call.
void AutoConnectCoordinator::savePairedDevices() {
    setPairedDevices(sortedByPairingOrder(pairedDevices_));
    store_.setPairedDevices(pairedDevices_);
    notifyChange();
}

bool AutoConnectCoordinator::pairedListWasEverStored() const {
    // A stored empty list counts: once anything was paired, new iPads are paired by hand.
    return !store_.defaults().object(store_.key()).isAbsent();
}

// The order of the checks is the order of precedence: an unavailable Sidecar hides everything
// else, and the USB side must come down to one readable, unpaired iPad before the Sidecar offers
// are looked at.
PairingState AutoConnectCoordinator::pairingState() const {
    if (const auto error = sidecar_.availabilityError()) {
        return PairingState::Unavailable{error->errorDescription()};
    }
    // A manual operation stands for a pairing only while the list is empty. With paired devices it
    // may concern one of them, so the state is worked out as usual.
    if (pairedDevices_.empty() && manualOperation_) {
        return PairingState::InProgress{};
    }

    std::set<QString> knownFingerprints;
    std::set<QString> knownIdentifiers;
    for (const auto& device : pairedDevices_) {
        knownFingerprints.insert(device.usbFingerprint);
        knownIdentifiers.insert(device.sidecarIdentifier);
    }
    // An attachment without a fingerprint can't be matched with the list and counts as unpaired.
    // With one paired iPad and one unreadable iPad attached, a single entry remains and the result
    // is UnreadableIdentity; two unknown iPads give MultipleIPads.
    std::vector<USBDeviceDescriptor> unpaired;
    std::ranges::copy_if(attachedDevices_, std::back_inserter(unpaired), [&](const auto& device) {
        return !device.fingerprint || !knownFingerprints.contains(*device.fingerprint);
    });
    if (unpaired.empty()) {
        return PairingState::ConnectIPad{};
    }
    if (unpaired.size() > 1) {
        return PairingState::MultipleIPads{};
    }
    const auto& fingerprint = unpaired.front().fingerprint;
    if (!fingerprint || fingerprint->isEmpty()) {
        return PairingState::UnreadableIdentity{};
    }

    std::vector<SidecarDeviceDescriptor> candidates;
    std::ranges::copy_if(
        availableDevices_, std::back_inserter(candidates),
        [&](const auto& device) { return !knownIdentifiers.contains(device.identifier); });
    candidates = sortedByName(std::move(candidates));
    // While the wait runs, the automatic pairing is about to take this one candidate, so it isn't
    // offered for pairing by hand as well.
    if (firstPairingWait_.isPending() && awaitsFirstPairing() && candidates.size() == 1) {
        return PairingState::InProgress{};
    }
    if (!candidates.empty()) {
        return PairingState::Ready{*fingerprint, std::move(candidates)};
    }
    return PairingState::WaitingForSidecar{};
}

// With two devices offered, nothing tells which one is plugged in, so the choice is left to the
// user. None offered is allowed, because startFirstPairingIfPossible can prepare a temporary
// display first.
bool AutoConnectCoordinator::awaitsFirstPairing() const {
    return pairedDevices_.empty() && !firstPairing_ && !pairedListWasEverStored() && !isBusy() &&
           connectedDevices_.empty() && availableDevices_.size() < 2;
}

void AutoConnectCoordinator::setMonitoring(bool enabled, const QString& fingerprint) {
    const auto index = isStopped_ ? std::nullopt : indexOfDevice(fingerprint);
    if (!index || pairedDevices_[*index].isMonitored == enabled) {
        return;
    }
    pairedDevices_[*index].isMonitored = enabled;
    // The mark of a disconnection by hand is dropped in both directions, so
    // manuallyDisconnectedDevice no longer finds this device.
    disconnectedAttachments_.erase(fingerprint);
    savePairedDevices();
    evaluate(false);
}

void AutoConnectCoordinator::setBlankWhenInactive(bool enabled, const QString& fingerprint) {
    const auto index = isStopped_ ? std::nullopt : indexOfDevice(fingerprint);
    if (!index) {
        return;
    }
    // Saved even when unchanged: the shell re-reads the setting through `onChange`.
    pairedDevices_[*index].blankWhenInactive = enabled;
    savePairedDevices();
}

// Forcing USB is refused where Sidecar doesn't support it, before the device is even looked up.
// Going back to automatic is possible in either case.
void AutoConnectCoordinator::setTransport(SidecarTransport transport, const QString& fingerprint) {
    const bool canForceUSB = sidecar_.supportsForceUSB();
    if (isStopped_ || (transport == SidecarTransport::forceUSB && !canForceUSB)) {
        return;
    }
    const auto index = indexOfDevice(fingerprint);
    if (!index || pairedDevices_[*index].transport == transport) {
        return;
    }
    // If forceUSB was stored but isn't supported here, this is false, and a change to automatic
    // needs an evaluation at once. Where it is supported, this is true for both methods.
    const bool oldWasUsable =
        pairedDevices_[*index].transport == SidecarTransport::automatic || canForceUSB;
    pairedDevices_[*index].transport = transport;
    savePairedDevices();
    // A usable method takes effect at the next request; an unusable one kept the device out.
    if (!oldWasUsable) {
        evaluate(false);
    }
}

void AutoConnectCoordinator::forgetDevice(const QString& fingerprint) {
    // An unknown fingerprint must not store an empty list, which ends the automatic first pairing.
    if (isStopped_ || !indexOfDevice(fingerprint)) {
        return;
    }
    std::erase_if(pairedDevices_,
                  [&](const PairedDevice& device) { return device.usbFingerprint == fingerprint; });
    disconnectedAttachments_.erase(fingerprint);
    // The retry state belongs to the current candidate, so forgetting some other device leaves a
    // running series of retries alone.
    if (candidateFingerprint_ == fingerprint) {
        resetRetryState();
        candidateFingerprint_.reset();
    }
    savePairedDevices();
    evaluate(false);
}

// Updates name and model of devices offered under their known identifier, and finds the new
// identifier of an attached device whose old one is no longer offered.
void AutoConnectCoordinator::syncPairedDeviceInfo() {
    // Identifiers that belong to a paired device can't be taken over by another one, even when the
    // names are equal.
    std::set<QString> claimed;
    for (const auto& device : pairedDevices_) {
        claimed.insert(device.sidecarIdentifier);
    }
    bool changed = false;
    for (auto& device : pairedDevices_) {
        const auto offered = std::ranges::find(availableDevices_, device.sidecarIdentifier,
                                               &SidecarDeviceDescriptor::identifier);
        if (offered != availableDevices_.end()) {
            if (offered->name != device.displayName || offered->model != device.model) {
                device.displayName = offered->name;
                device.model = offered->model;
                changed = true;
            }
            continue;
        }
        if (!isAttached(device)) {
            continue;
        }
        // Plugged in but listed under another identifier: take it over when the name says which.
        std::vector<SidecarDeviceDescriptor> namesakes;
        std::ranges::copy_if(
            availableDevices_, std::back_inserter(namesakes), [&](const auto& other) {
                return other.name == device.displayName && !claimed.contains(other.identifier);
            });
        // Exactly one namesake is needed. With two unclaimed devices called "iPad" nothing says
        // which is meant, so the old identifier stays.
        if (namesakes.size() == 1) {
            claimed.erase(device.sidecarIdentifier);
            device.sidecarIdentifier = namesakes.front().identifier;
            device.model = namesakes.front().model;
            // Claimed at once, so that a second paired device of the same name can't take the same
            // identifier later in this loop.
            claimed.insert(device.sidecarIdentifier);
            changed = true;
        }
    }
    // Saved once after the loop and not inside it, because savePairedDevices replaces the vector
    // being iterated.
    if (changed) {
        savePairedDevices();
    }
}

// A missing fingerprint equals no string, so an unreadable attachment never makes a paired device
// count as attached.
bool AutoConnectCoordinator::isAttached(const PairedDevice& device) const {
    return std::ranges::any_of(attachedDevices_, [&](const USBDeviceDescriptor& attached) {
        return attached.fingerprint == device.usbFingerprint;
    });
}

} // namespace velmora
