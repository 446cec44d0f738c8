#pragma once

#include "model/UIString.h"

#include <QString>

#include <optional>

namespace velmora {

/// The dimming policy class of a power source: each has its own delays and dimming level.
enum class PowerRole {
    battery,
    powerBank,
    wall,
};

/// In the order in which pickers show them.
inline constexpr PowerRole allPowerRoles[] = {PowerRole::battery, PowerRole::powerBank,
                                              PowerRole::wall};

/// The stored form, also the key of the per-role maps of the preferences.
QString rawValue(PowerRole role);
std::optional<PowerRole> powerRoleFromRawValue(const QString& text);
/// The key of the name under which menus and panes show the role.
UIString titleKey(PowerRole role);
QString title(PowerRole role);

} // namespace velmora
