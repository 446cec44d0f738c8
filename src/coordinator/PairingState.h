#pragma once

#include "model/DeviceDescriptors.h"

#include <QString>

#include <utility>
#include <variant>
#include <vector>

namespace velmora {

/// What can be done about pairing a new iPad right now.
struct PairingState {
    /// The Sidecar bridge is unusable.
    struct Unavailable {
        QString message;
        bool operator==(const Unavailable&) const = default;
    };
    /// Exactly one unpaired iPad is attached, and Sidecar offers devices that no paired device
    /// claims: the user may pair the iPad with one of them.
    struct Ready {
        QString fingerprint;
        /// Sorted by name.
        std::vector<SidecarDeviceDescriptor> candidates;
        bool operator==(const Ready&) const = default;
    };
    /// No unpaired iPad is attached.
    struct ConnectIPad {
        bool operator==(const ConnectIPad&) const = default;
    };
    struct InProgress {
        bool operator==(const InProgress&) const = default;
    };
    /// Two or more unpaired iPads are attached.
    struct MultipleIPads {
        bool operator==(const MultipleIPads&) const = default;
    };
    /// The one unpaired iPad has no usable fingerprint.
    struct UnreadableIdentity {
        bool operator==(const UnreadableIdentity&) const = default;
    };
    /// The one unpaired iPad is attached, but Sidecar offers no unclaimed device.
    struct WaitingForSidecar {
        bool operator==(const WaitingForSidecar&) const = default;
    };

    using Case = std::variant<Unavailable, Ready, ConnectIPad, InProgress, MultipleIPads,
                              UnreadableIdentity, WaitingForSidecar>;

    template <typename T>
    PairingState(T state) : value(std::move(state)) {}

    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(value);
    }
    template <typename T>
    const T* as() const {
        return std::get_if<T>(&value);
    }

    bool operator==(const PairingState&) const = default;

    Case value;
};

} // namespace velmora
