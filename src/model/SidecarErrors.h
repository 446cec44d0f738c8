#pragma once

#include <QString>

#include <cstdint>

namespace velmora {

/// Why the bridge to the private Sidecar framework cannot be used.
struct SidecarBridgeError {
    enum class Kind {
        frameworkUnavailable,
        /// `name` is the class that was not found.
        missingClass,
        /// `name` is the method that a class does not offer.
        missingSelector,
        /// `name` is the method and its unexpected type signature.
        signatureMismatch,
        /// `name` is the call or property whose result had an unexpected form.
        malformedResponse,
        managerUnavailable,
        deviceNotFound,
    };

    Kind kind;
    QString name;

    QString errorDescription() const;

    bool operator==(const SidecarBridgeError&) const = default;
};

/// The failure of one Sidecar connect or disconnect request.
struct SidecarOperationError {
    /// The domain of the bridge's own failures.
    static inline const QString bridgeDomain = QStringLiteral("Tabulon.SidecarBridge");
    /// The iPad must be unlocked before it can connect.
    static constexpr std::int64_t deviceLockedCode = -203;

    QString domain;
    std::int64_t code = 0;
    /// The framework's localized description; possibly empty.
    QString message;

    QString errorDescription() const { return message; }
    /// The text shown after a failed connection.
    QString displayMessage() const;

    bool operator==(const SidecarOperationError&) const = default;
};

} // namespace velmora
