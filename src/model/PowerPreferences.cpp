#include "model/PowerPreferences.h"

#include "model/DelayText.h"
#include "support/RawValues.h"

#include <QSet>

#include <algorithm>

namespace velmora {
namespace {

struct TargetName {
    DimmingTarget value;
    const char16_t* rawValue;
};

constexpr TargetName targetNames[] = {
    {DimmingTarget::mac, u"mac"},
    {DimmingTarget::iPad, u"iPad"},
    {DimmingTarget::both, u"both"},
};

/// What a role uses when nothing acceptable is stored for it.
struct BuiltInDimming {
    std::int64_t blackDelay;
    std::int64_t dimmingLevel;
};

BuiltInDimming builtIn(PowerRole role) {
    switch (role) {
    case PowerRole::battery:
    case PowerRole::powerBank:
        return {.blackDelay = 120, .dimmingLevel = 80};
    case PowerRole::wall:
        // On wall power there is no battery to spare, so the display only dims.
        return {.blackDelay = 0, .dimmingLevel = 50};
    }
    return {.blackDelay = 0, .dimmingLevel = 50};
}

std::optional<std::int64_t> entry(const std::optional<std::map<QString, std::int64_t>>& map,
                                  PowerRole role) {
    if (!map) {
        return std::nullopt;
    }
    const auto found = map->find(rawValue(role));
    return found == map->end() ? std::nullopt : std::optional(found->second);
}

auto findSource(std::vector<SavedPowerSource>& sources, const PowerSource::ID& id) {
    return std::ranges::find_if(
        sources, [&](const SavedPowerSource& saved) { return saved.source.id == id; });
}

bool isAcceptedDimmingLevel(std::int64_t level) {
    return std::ranges::find(PowerPreferences::acceptedDimmingLevels, level) !=
           std::end(PowerPreferences::acceptedDimmingLevels);
}

} // namespace

QString rawValue(DimmingTarget target) {
    return rawValueIn(targetNames, target);
}

std::optional<DimmingTarget> dimmingTargetFromRawValue(const QString& text) {
    return valueNamed(targetNames, text);
}

PowerRole PowerPreferences::effectiveRole() const {
    if (menuOverride) {
        return *menuOverride;
    }
    return sources.empty() ? PowerRole::battery : sources.front().assignment;
}

DimmingSchedule PowerPreferences::schedule() const {
    const PowerRole role = effectiveRole();
    return {
        .dimAfter = dimDelay(role), .blackAfter = blackDelay(role), .dimLevel = dimmingLevel(role)};
}

std::int64_t PowerPreferences::dimDelay(PowerRole role) const {
    switch (role) {
    case PowerRole::battery:
        return batterySeconds;
    case PowerRole::powerBank:
        return powerBankSeconds;
    case PowerRole::wall:
        return wallSeconds;
    }
    return wallSeconds;
}

std::int64_t PowerPreferences::blackDelay(PowerRole role) const {
    const auto stored = entry(blackDelays, role);
    return stored && *stored >= 0 && *stored <= maximumBlackDelay ? *stored
                                                                  : builtIn(role).blackDelay;
}

std::int64_t PowerPreferences::dimmingLevel(PowerRole role) const {
    // An unaccepted level of the role's own does not fall back to the shared one: the role was
    // given a level of its own, just not a usable one.
    auto candidate = entry(dimmingLevels, role);
    if (!candidate) {
        candidate = savedDimmingLevel;
    }
    return candidate && isAcceptedDimmingLevel(*candidate) ? *candidate
                                                           : builtIn(role).dimmingLevel;
}

DimmingTarget PowerPreferences::dimmingTarget() const {
    const auto target =
        savedDimmingTarget ? dimmingTargetFromRawValue(*savedDimmingTarget) : std::nullopt;
    return target.value_or(DimmingTarget::both);
}

void PowerPreferences::setDimmingTarget(DimmingTarget target) {
    savedDimmingTarget = rawValue(target);
}

QString PowerPreferences::delayDescription() const {
    const std::int64_t seconds = schedule().dimAfter;
    // The blanker never dims after a delay below a second, which a hand-edited store can hold.
    return seconds <= 0 ? localized(UIString::neverDim)
                        : localized(UIString::dimAfterDelay, {{"delay", durationText(seconds)}});
}

void PowerPreferences::noteSource(const PowerSource& source) {
    if (!sources.empty() && sources.front().source.id != source.id && resetOnChange) {
        menuOverride.reset();
    }
    const auto known = findSource(sources, source.id);
    SavedPowerSource current{.source = source};
    if (known == sources.end()) {
        current.assignment = source.automaticRole().role;
    } else {
        current.assignment = known->assignment;
        current.customName = known->customName;
        sources.erase(known);
    }
    sources.insert(sources.begin(), std::move(current));
}

void PowerPreferences::renameSource(const PowerSource::ID& id, const QString& name) {
    const auto known = findSource(sources, id);
    if (known == sources.end()) {
        return;
    }
    const QString trimmed = name.trimmed();
    known->customName = trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

void PowerPreferences::forgetSource(const PowerSource::ID& id) {
    if (!sources.empty() && sources.front().source.id == id) {
        return;
    }
    std::erase_if(sources, [&](const SavedPowerSource& saved) { return saved.source.id == id; });
}

void PowerPreferences::setAssignment(PowerRole role, const PowerSource::ID& id) {
    const auto known = findSource(sources, id);
    if (known != sources.end()) {
        known->assignment = role;
    }
}

bool PowerPreferences::normalize() {
    QSet<PowerSource::ID> repaired;
    for (SavedPowerSource& saved : sources) {
        // The stored list has no device to ask, so the reading alone decides.
        if (saved.source.repairSwappedIdentifiers({})) {
            repaired.insert(saved.source.id);
        }
    }
    if (repaired.isEmpty()) {
        return false;
    }
    // A repaired entry may now stand for an adapter that was also stored under its true identity;
    // the earlier entry, the more recently confirmed, keeps the role and the name.
    QSet<PowerSource::ID> seen;
    std::erase_if(sources, [&](const SavedPowerSource& saved) {
        const PowerSource::ID& id = saved.source.id;
        if (!repaired.contains(id)) {
            return false;
        }
        const bool duplicate = seen.contains(id);
        seen.insert(id);
        return duplicate;
    });
    return true;
}

} // namespace velmora
