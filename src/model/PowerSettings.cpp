/*
 * Loads the power preferences from the settings storage and writes them back as JSON. Loading
 * turns to the legacy key only when the current key holds no data, normalizes the result, and has
 * it saved at once if it was converted or repaired. Later assignments go through one setter, which
 * notifies, compares and then saves.
 */
#include "model/PowerSettings.h"

#include "model/PowerPreferencesJson.h"

#include <utility>

namespace velmora {
namespace {

std::optional<Json> storedJson(const Value& stored) {
    const auto bytes = stored.asData();
    return bytes ? parseJson(*bytes) : std::nullopt;
}

std::optional<PowerPreferences> readPreferences(const Value& stored) {
    const auto json = storedJson(stored);
    return json ? powerPreferencesFromJson(*json) : std::nullopt;
}

std::optional<PowerPreferences> readLegacyPreferences(const Value& stored) {
    const auto json = storedJson(stored);
    const auto legacy = json ? LegacyPowerPreferences::fromJson(*json) : std::nullopt;
    return legacy ? std::optional(legacy->migrated()) : std::nullopt;
}

} // namespace

PowerSettings::PowerSettings(SettingsStorage& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
    Loaded loaded = load(defaults_);
    values_ = std::move(loaded.preferences);
    if (loaded.needsSaving) {
        save();
    }
}

PowerSettings::Loaded PowerSettings::load(const SettingsStorage& defaults) {
    const Value stored = defaults.object(key);
    PowerPreferences preferences;
    bool converted = false;
    if (stored.asData()) {
        // Unreadable current data gives the defaults: the older form may be out of date by now.
        preferences = readPreferences(stored).value_or(PowerPreferences());
    } else if (auto legacy = readLegacyPreferences(defaults.object(legacyKey))) {
        preferences = std::move(*legacy);
        converted = true;
    }
    const bool repaired = preferences.normalize();
    return {.preferences = std::move(preferences), .needsSaving = converted || repaired};
}

// Stores the values as given; only loading normalizes them. The signal goes out before the
// comparison, so its observers already see the new values, which are not saved yet.
void PowerSettings::setValues(PowerPreferences values) {
    const PowerPreferences old = std::exchange(values_, std::move(values));
    emit valuesAssigned();
    if (values_ == old) {
        return;
    }
    save();
    if (onChange) {
        onChange();
    }
}

void PowerSettings::save() {
    // Our JSON holds only numbers, booleans and strings that came from QString, which are always
    // valid UTF-8, so encoding cannot fail.
    const QByteArray bytes = serializeJson(toJson(values_));
    // Must come before the write below, which replaces what is stored under the key.
    keepUnreadableDataAside();
    defaults_.set(bytes, key);
}

void PowerSettings::keepUnreadableDataAside() {
    const Value stored = defaults_.object(key);
    // A stored value that is not data at all counts as unreadable too. An absent one leaves any
    // copy put aside earlier untouched.
    if (!stored.isAbsent() && !readPreferences(stored)) {
        defaults_.set(stored, unreadableKey);
    }
}

} // namespace velmora
