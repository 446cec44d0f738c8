#pragma once

#include "model/PowerPreferences.h"
#include "model/PowerRole.h"

#include <cstdint>
#include <optional>

namespace velmora {

/// The dimming that the blanker applies under a set of power preferences, as every summary of it
/// tells: the effective power role, and when the idle display dims and then goes black.
struct DimmingInForce {
    PowerRole role = PowerRole::battery;
    /// Seconds of idleness before the display dims; none when it never does.
    std::optional<std::int64_t> dimAfter;
    /// Seconds after dimming before it goes black; none when it stays dimmed or never dims.
    std::optional<std::int64_t> blackAfter;

    bool operator==(const DimmingInForce&) const = default;
};

DimmingInForce dimmingInForce(const PowerPreferences& preferences);

} // namespace velmora
