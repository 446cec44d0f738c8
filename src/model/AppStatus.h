#pragma once

#include <QString>

#include <cstdint>
#include <variant>

namespace velmora {

/// The connection status that the menu, the status icon and the settings window show.
struct AppStatus {
    /// Automatic connection cannot work here.
    struct Unsupported {
        QString message;
        bool operator==(const Unsupported&) const = default;
    };
    struct NoPairedDevices {
        bool operator==(const NoPairedDevices&) const = default;
    };
    struct ChooseIPad {
        bool operator==(const ChooseIPad&) const = default;
    };
    struct AutoConnectOff {
        bool operator==(const AutoConnectOff&) const = default;
    };
    struct WaitingForUSB {
        bool operator==(const WaitingForUSB&) const = default;
    };
    struct Connecting {
        QString device;
        /// Counted from 1.
        std::int64_t attempt = 1;
        bool operator==(const Connecting&) const = default;
    };
    struct Retrying {
        QString device;
        /// Why the last attempt failed.
        QString message;
        bool operator==(const Retrying&) const = default;
    };
    struct Paused {
        QString device;
        /// The failed attempts so far.
        std::int64_t attempts = 0;
        bool operator==(const Paused&) const = default;
    };
    struct WaitingForSidecar {
        QString device;
        bool operator==(const WaitingForSidecar&) const = default;
    };
    struct Connected {
        QString device;
        bool operator==(const Connected&) const = default;
    };
    struct Disconnecting {
        QString device;
        bool operator==(const Disconnecting&) const = default;
    };
    struct Disconnected {
        QString device;
        bool operator==(const Disconnected&) const = default;
    };
    /// A Sidecar device other than the chosen paired one is connected.
    struct AlreadyActive {
        QString device;
        bool operator==(const AlreadyActive&) const = default;
    };

    using Case = std::variant<Unsupported, NoPairedDevices, ChooseIPad, AutoConnectOff,
                              WaitingForUSB, Connecting, Retrying, Paused, WaitingForSidecar,
                              Connected, Disconnecting, Disconnected, AlreadyActive>;

    template <typename T>
    AppStatus(T status) : value(std::move(status)) {}

    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(value);
    }
    template <typename T>
    const T* as() const {
        return std::get_if<T>(&value);
    }

    /// The finished, localized line.
    QString text() const;

    bool operator==(const AppStatus&) const = default;

    Case value;
};

} // namespace velmora
