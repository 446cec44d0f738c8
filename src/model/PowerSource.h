#pragma once

#include "model/PowerRole.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {

/// One reading of the source the Mac draws its power from.
struct PowerSource {
    enum class Kind {
        internalBattery,
        ups,
        external,
    };

    /// What tells one power source from another. Two readings of the same adapter differ in name or
    /// revision at most, so those are left out.
    struct ID {
        Kind kind = Kind::external;
        /// The power partner's USB vendor ID, 1 to 65534 when known.
        std::optional<std::int64_t> vendor;
        std::optional<std::int64_t> product;
        /// The voltages the adapter offers, ascending, without duplicates; empty for the internal
        /// battery and a UPS.
        std::vector<std::int64_t> millivolts;
        /// The adapter's name in lower case, only when it has no USB identifiers to tell it apart.
        std::optional<QString> adapterName;

        bool operator==(const ID&) const = default;
    };

    /// The role a source gets when it is first seen, and why, for the dimming pane.
    struct Classification {
        PowerRole role = PowerRole::battery;
        /// A localized sentence; nothing when the role needs no explanation.
        std::optional<QString> reason;

        bool operator==(const Classification&) const = default;
    };

    /// The device release number of the connected power partner with a vendor and a product ID, if
    /// it can be found.
    using RevisionLookup =
        std::function<std::optional<std::int64_t>(std::int64_t vendor, std::int64_t product)>;

    ID id;
    /// As the adapter reports it, trimmed.
    std::optional<QString> name;
    /// The partner can take power as well as give it.
    std::optional<bool> dualRole;
    /// The unconstrained-power flag of the partner's first Power Delivery source capability.
    std::optional<bool> unconstrained;
    /// The partner reports a design capacity or a state of charge.
    bool hasBattery = false;
    /// The partner's USB device release number.
    std::optional<std::int64_t> deviceRevision;

    Classification automaticRole() const;
    QString displayName() const;

    /// One adapter model reports its vendor and product ID with their two bytes swapped; this gives
    /// a reading of it the corrected identity, so that it is not mistaken for another device. An
    /// empty `lookupRevision` stands for a lookup that finds nothing. True when the identity was
    /// corrected.
    bool repairSwappedIdentifiers(const RevisionLookup& lookupRevision);

    bool operator==(const PowerSource&) const = default;
};

QString rawValue(PowerSource::Kind kind);
std::optional<PowerSource::Kind> powerSourceKindFromRawValue(const QString& text);

/// Consistent with `==`: equal identities hash alike.
std::size_t qHash(const PowerSource::ID& id, std::size_t seed = 0);

/// A power source the Mac has run from, with the role and the name the user gave it.
struct SavedPowerSource {
    /// The latest reading.
    PowerSource source;
    PowerRole assignment = PowerRole::battery;
    std::optional<QString> customName;

    QString displayName() const;

    bool operator==(const SavedPowerSource&) const = default;
};

} // namespace velmora
