#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace velmora {

/// A device as Sidecar lists it.
struct SidecarDeviceDescriptor {
    /// The identity.
    QString identifier;
    QString name;
    std::optional<QString> model;

    bool operator==(const SidecarDeviceDescriptor&) const = default;
};

/// An iPad attached over USB. Lists of them are ordered by attachment, then by registry entry.
struct USBDeviceDescriptor {
    /// The I/O registry entry ID: the identity.
    std::uint64_t registryID = 0;
    /// Absent when the iPad has no readable serial number.
    std::optional<QString> fingerprint;
    /// 0 for the iPads present when monitoring starts, then 1, 2, ... as they are attached.
    std::uint64_t attachmentOrder = 0;
    /// The built-in USB-C port, when it is attached to one.
    std::optional<std::int64_t> port;

    bool operator==(const USBDeviceDescriptor&) const = default;
};

} // namespace velmora
