#pragma once

#include "model/PowerRole.h"
#include "model/PowerSource.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace velmora {

/// Which displays the idle-display blanker dims.
enum class DimmingTarget {
    mac,
    iPad,
    both,
};

/// In the order in which the dimming pane offers them.
inline constexpr DimmingTarget allDimmingTargets[] = {DimmingTarget::mac, DimmingTarget::iPad,
                                                      DimmingTarget::both};

QString rawValue(DimmingTarget target);
std::optional<DimmingTarget> dimmingTargetFromRawValue(const QString& text);

/// The delays and the dimming strength that apply under one role.
struct DimmingSchedule {
    /// Seconds of idleness before the display is dimmed; 0 means never.
    std::int64_t dimAfter = 0;
    /// Seconds after the dim point until the display turns black; 0 means never.
    std::int64_t blackAfter = 0;
    /// Percent by which the idle display is darkened.
    std::int64_t dimLevel = 0;

    bool operator==(const DimmingSchedule&) const = default;
};

/// The whole dimming policy: delays and levels per role, the known power sources and the role
/// chosen by hand. A plain value; `PowerSettings` keeps and stores the one in use.
struct PowerPreferences {
    /// Black delays are accepted up to a day.
    static constexpr std::int64_t maximumBlackDelay = 24 * 60 * 60;
    /// The dimming levels, in percent, that the blanker offers.
    static constexpr std::int64_t acceptedDimmingLevels[] = {25, 50, 75, 80, 85, 90, 95, 98, 99};

    /// Dim delays per role, in seconds; 0 means never dim.
    std::int64_t batterySeconds = 60;
    std::int64_t powerBankSeconds = 60;
    std::int64_t wallSeconds = 300;
    /// Black delays in seconds after the dim point, by the raw value of the role. Entries under
    /// other keys are kept but never consulted.
    std::optional<std::map<QString, std::int64_t>> blackDelays;
    /// Dimming levels in percent, by the raw value of the role.
    std::optional<std::map<QString, std::int64_t>> dimmingLevels;
    /// The raw value of a `DimmingTarget`, kept as stored.
    std::optional<QString> savedDimmingTarget;
    /// The dimming level of roles that have none of their own.
    std::optional<std::int64_t> savedDimmingLevel;
    /// The role chosen in the status menu; nothing means automatic.
    std::optional<PowerRole> menuOverride;
    /// A change of the current power source brings back the automatic role.
    bool resetOnChange = false;
    /// The current power source first, the others by their last confirmation.
    std::vector<SavedPowerSource> sources;

    /// The role whose schedule applies: the one chosen by hand, else the current source's.
    PowerRole effectiveRole() const;
    DimmingSchedule schedule() const;
    /// As stored for the role, passed through unchecked.
    std::int64_t dimDelay(PowerRole role) const;
    /// The stored value when it is accepted, else the role's built-in delay.
    std::int64_t blackDelay(PowerRole role) const;
    /// The role's own level, else the shared one, else the built-in level; the built-in level too
    /// when the chosen one is not accepted.
    std::int64_t dimmingLevel(PowerRole role) const;
    DimmingTarget dimmingTarget() const;
    void setDimmingTarget(DimmingTarget target);
    /// The localized text of the dim delay that applies now.
    QString delayDescription() const;

    /// Puts a newly confirmed power source first, keeping the role and name it had when known.
    void noteSource(const PowerSource& source);
    /// Sets the custom name of a known source, or clears it with a blank one.
    void renameSource(const PowerSource::ID& id, const QString& name);
    /// Removes a known source, unless it is the current one.
    void forgetSource(const PowerSource::ID& id);
    void setAssignment(PowerRole role, const PowerSource::ID& id);
    /// Corrects the stored identities of the adapter with swapped identifiers and drops the entries
    /// that then duplicate one. True when anything changed.
    bool normalize();

    bool operator==(const PowerPreferences&) const = default;
};

} // namespace velmora
