#pragma once

#include "model/DeviceDescriptors.h"
#include "model/DisplayLayout.h"
#include "model/Json.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace velmora {

/// How a paired iPad is connected.
enum class SidecarTransport {
    /// Sidecar chooses, wireless or cable.
    automatic,
    /// Over the USB cable only.
    forceUSB,
};

/// In the order in which the devices pane offers them.
inline constexpr SidecarTransport allSidecarTransports[] = {SidecarTransport::automatic,
                                                            SidecarTransport::forceUSB};

QString rawValue(SidecarTransport transport);
std::optional<SidecarTransport> sidecarTransportFromRawValue(const QString& text);

/// One remembered iPad, the one record of the paired-device list that is stored.
struct PairedDevice {
    /// The lower-case hexadecimal SHA-256 of the iPad's USB serial number: the record's identity.
    QString usbFingerprint;
    /// The identifier under which Sidecar lists the iPad.
    QString sidecarIdentifier;
    QString displayName;
    std::optional<QString> model;
    /// Connect automatically when the iPad is attached.
    bool isMonitored = true;
    SidecarTransport transport = SidecarTransport::automatic;
    /// The order of pairing, by which lists of devices are kept.
    std::int64_t pairingOrder = 0;
    /// Dim and blank the iPad's display while it is not in use.
    bool blankWhenInactive = true;
    std::vector<DisplayArrangement> arrangements;
    /// An arrangement chosen by hand is not remembered for the next connection.
    bool resetLayoutOnDisconnect = true;
    std::optional<QUuid> nextArrangementID;
    /// Built-in USB-C port number to the arrangement used on that port.
    std::map<std::int64_t, QUuid> arrangementIDsByPort;
    /// The arrangement used while the MacBook stands tilted on a stand.
    std::optional<QUuid> standArrangementID;

    /// The first saved arrangement that is exactly `layout`'s placement.
    std::optional<DisplayArrangement> arrangement(const std::optional<DisplayLayout>& layout) const;
    /// The saved arrangement to apply at the next connection.
    std::optional<DisplayArrangement> nextArrangement() const;

    /// The monitored, attached device to connect: the preferred one while it qualifies, else the
    /// one attached first, then the one paired first, then the first in `devices`.
    static std::optional<PairedDevice>
    selectDeviceToConnect(std::span<const PairedDevice> devices,
                          std::span<const USBDeviceDescriptor> attached,
                          const std::optional<QString>& preferring);

    bool operator==(const PairedDevice&) const = default;
};

/// What reading one stored device repaired on the way, beyond the rules that keep a record whole.
struct PairedDeviceReading {
    PairedDevice device;
    /// A malformed element emptied the arrangements or the port map, so stored data was lost.
    bool droppedMalformedData = false;
};

Json toJson(const PairedDevice& device);
/// Nothing when the object is unreadable. Arrangements with an invalid layout are left out, and so
/// are the references to them.
std::optional<PairedDeviceReading> pairedDeviceFromJson(const Json& json);

} // namespace velmora
