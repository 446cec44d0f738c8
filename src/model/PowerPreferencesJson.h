#pragma once

#include "model/Json.h"
#include "model/PowerPreferences.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// The stored JSON of the power preferences. Optional fields that are absent are left out; a member
// that is JSON null reads as absent. A required member that is missing, a value of the wrong type
// anywhere or a name that is no case makes the whole text unreadable.

Json toJson(const PowerPreferences& preferences);
std::optional<PowerPreferences> powerPreferencesFromJson(const Json& json);

Json toJson(const PowerSource& source);
std::optional<PowerSource> powerSourceFromJson(const Json& json);

/// The older stored form, from before power banks had a role of their own. Only read, to convert.
struct LegacyPowerPreferences {
    enum class Choice {
        automatic,
        battery,
        wall,
    };

    struct Entry {
        PowerSource source;
        Choice assignment = Choice::automatic;

        bool operator==(const Entry&) const = default;
    };

    std::int64_t batterySeconds = 0;
    std::int64_t wallSeconds = 0;
    Choice menuOverride = Choice::automatic;
    bool resetOnChange = false;
    std::vector<Entry> sources;

    /// Every member is required.
    static std::optional<LegacyPowerPreferences> fromJson(const Json& json);

    /// The same policy in the current form. A source that the older form put on the battery policy
    /// is a power bank now, unless it is the Mac's own battery.
    PowerPreferences migrated() const;

    bool operator==(const LegacyPowerPreferences&) const = default;
};

} // namespace velmora
