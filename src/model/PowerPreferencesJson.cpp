/*
 * Converts the power preferences to and from their stored JSON and turns the older stored form
 * into the current one. Reading runs from the outer record inwards: an `ObjectReader` hands each
 * member to the reader of its type, and an unreadable value at any depth travels back up until the
 * whole result is nothing. Writing mirrors this and leaves out absent optional members, so that
 * they read back as absent. Older data takes two steps, `LegacyPowerPreferences::fromJson` and
 * then `migrated`. Types and names are checked here but number ranges are not; `blackDelay` and
 * `dimmingLevel` check theirs when asked.
 */
#include "model/PowerPreferencesJson.h"

#include <utility>

namespace velmora {
namespace {

/// Reads the members of one object, remembering whether all of them were readable, so that a
/// record is read in one expression and checked once.
class ObjectReader {
public:
    // Starting from `is_object()` makes a list, number or string unreadable even for a record
    // whose members are all optional.
    explicit ObjectReader(const Json& object) : object_(object), readable_(object.is_object()) {}

    // Meaningful only once the last member has been read, since each read can still turn it false.
    bool readable() const { return readable_; }

    // A failed read yields `T{}` merely so that the surrounding aggregate can be completed. That
    // placeholder looks like real data, 0 for a number for instance, so the record must be
    // discarded unless `readable()` holds.
    template <typename T>
    T required(const char* key, std::optional<T> (*read)(const Json&)) {
        const Json* member = json::member(object_, key);
        auto value = member ? read(*member) : std::nullopt;
        // Accumulates with `&=`, so a later good member cannot hide an earlier bad one.
        readable_ &= value.has_value();
        return value ? std::move(*value) : T{};
    }

    /// Absent when missing or null; a value of the wrong type is still unreadable.
    template <typename T>
    std::optional<T> optional(const char* key, std::optional<T> (*read)(const Json&)) {
        const Json* member = json::member(object_, key);
        if (!member) {
            return std::nullopt;
        }
        // From here a failure returns the same empty optional as an absent member; only
        // `readable_` tells the two apart.
        auto value = read(*member);
        readable_ &= value.has_value();
        return value;
    }

private:
    // Held by reference, so the JSON value must outlive the reader.
    const Json& object_;
    bool readable_;
};

// All or nothing: one unreadable element rejects the list instead of being skipped, while an empty
// array is a valid empty list. Order is kept, which matters for `sources`, where the first entry
// is the current power source.
template <typename T>
std::optional<std::vector<T>> listFromJson(const Json& json,
                                           std::optional<T> (*readElement)(const Json&)) {
    if (!json.is_array()) {
        return std::nullopt;
    }
    std::vector<T> list;
    for (const Json& element : json) {
        auto value = readElement(element);
        if (!value) {
            return std::nullopt;
        }
        list.push_back(std::move(*value));
    }
    return list;
}

std::optional<std::vector<std::int64_t>> integersFromJson(const Json& json) {
    return listFromJson(json, json::integer);
}

Json toJson(const std::vector<std::int64_t>& integers) {
    // Must start as an array: a default `Json` is null, so an empty list would be written as null
    // and the required `millivolts` would then make the record unreadable.
    Json list = Json::array();
    for (const std::int64_t value : integers) {
        list.push_back(value);
    }
    return list;
}

// Keys are not matched against the roles and values are not limited. A black delay of 90000 for
// the wall role is kept as it stands, and `blackDelay` later answers the built-in 0 because 90000
// exceeds 86400.
std::optional<std::map<QString, std::int64_t>> integerMapFromJson(const Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    std::map<QString, std::int64_t> map;
    for (const auto& [key, value] : json.items()) {
        const auto integer = json::integer(value);
        if (!integer) {
            return std::nullopt;
        }
        map[QString::fromStdString(key)] = *integer;
    }
    return map;
}

Json toJson(const std::map<QString, std::int64_t>& map) {
    // Starting as an object keeps an empty map distinct from an absent one, which is not written
    // at all.
    Json object = Json::object();
    for (const auto& [key, value] : map) {
        object[key.toStdString()] = value;
    }
    return object;
}

std::optional<PowerSource::Kind> kindFromJson(const Json& json) {
    const auto text = json::string(json);
    return text ? powerSourceKindFromRawValue(*text) : std::nullopt;
}

// An unknown name is a failure, not a default. Through the optional `menuOverride` it therefore
// rejects the whole preferences rather than meaning automatic.
std::optional<PowerRole> roleFromJson(const Json& json) {
    const auto text = json::string(json);
    return text ? powerRoleFromRawValue(*text) : std::nullopt;
}

std::optional<PowerSource::ID> identityFromJson(const Json& json) {
    ObjectReader reader(json);
    PowerSource::ID id{.kind = reader.required("kind", kindFromJson),
                       .vendor = reader.optional("vendor", json::integer),
                       .product = reader.optional("product", json::integer),
                       .millivolts = reader.required("millivolts", integersFromJson),
                       .adapterName = reader.optional("adapterName", json::string)};
    return reader.readable() ? std::optional(std::move(id)) : std::nullopt;
}

Json toJson(const PowerSource::ID& id) {
    Json object = {{"kind", json::fromString(rawValue(id.kind))}};
    if (id.vendor) {
        object["vendor"] = *id.vendor;
    }
    if (id.product) {
        object["product"] = *id.product;
    }
    // Written even when empty, because `identityFromJson` requires it.
    object["millivolts"] = toJson(id.millivolts);
    if (id.adapterName) {
        object["adapterName"] = json::fromString(*id.adapterName);
    }
    return object;
}

std::optional<SavedPowerSource> savedSourceFromJson(const Json& json) {
    ObjectReader reader(json);
    SavedPowerSource saved{.source = reader.required("source", powerSourceFromJson),
                           .assignment = reader.required("assignment", roleFromJson),
                           .customName = reader.optional("customName", json::string)};
    return reader.readable() ? std::optional(std::move(saved)) : std::nullopt;
}

// The `PowerSource` overload is defined outside this unnamed namespace, whose own `toJson`
// functions hide it from ordinary lookup; it is found through its argument's namespace.
Json toJson(const SavedPowerSource& saved) {
    Json object = {{"source", toJson(saved.source)},
                   {"assignment", json::fromString(rawValue(saved.assignment))}};
    if (saved.customName) {
        object["customName"] = json::fromString(*saved.customName);
    }
    return object;
}

std::optional<std::vector<SavedPowerSource>> savedSourcesFromJson(const Json& json) {
    return listFromJson(json, savedSourceFromJson);
}

using Choice = LegacyPowerPreferences::Choice;

std::optional<Choice> choiceFromJson(const Json& json) {
    static constexpr std::pair<Choice, const char16_t*> names[] = {
        {Choice::automatic, u"automatic"}, {Choice::battery, u"battery"}, {Choice::wall, u"wall"}};
    // Text that is not a string matches no name in the loop and so ends as nothing too.
    const auto text = json::string(json);
    for (const auto& [choice, name] : names) {
        if (text && *text == QStringView(name)) {
            return choice;
        }
    }
    return std::nullopt;
}

std::optional<LegacyPowerPreferences::Entry> legacyEntryFromJson(const Json& json) {
    ObjectReader reader(json);
    LegacyPowerPreferences::Entry entry{.source = reader.required("source", powerSourceFromJson),
                                        .assignment =
                                            reader.required("assignment", choiceFromJson)};
    return reader.readable() ? std::optional(std::move(entry)) : std::nullopt;
}

std::optional<std::vector<LegacyPowerPreferences::Entry>> legacyEntriesFromJson(const Json& json) {
    return listFromJson(json, legacyEntryFromJson);
}

/// The older battery choice covered every source; only the Mac's own battery keeps that role.
PowerRole migratedBatteryRole(const PowerSource& source) {
    return source.id.kind == PowerSource::Kind::internalBattery ? PowerRole::battery
                                                                : PowerRole::powerBank;
}

} // namespace

Json toJson(const PowerSource& source) {
    Json object = {{"id", toJson(source.id)}};
    if (source.name) {
        object["name"] = json::fromString(*source.name);
    }
    // Tests presence, not the value: a known false is written as false and stays distinct from
    // unknown.
    if (source.dualRole) {
        object["dualRole"] = *source.dualRole;
    }
    if (source.unconstrained) {
        object["unconstrained"] = *source.unconstrained;
    }
    object["hasBattery"] = source.hasBattery;
    if (source.deviceRevision) {
        object["deviceRevision"] = *source.deviceRevision;
    }
    return object;
}

std::optional<PowerSource> powerSourceFromJson(const Json& json) {
    ObjectReader reader(json);
    PowerSource source{.id = reader.required("id", identityFromJson),
                       .name = reader.optional("name", json::string),
                       .dualRole = reader.optional("dualRole", json::boolean),
                       .unconstrained = reader.optional("unconstrained", json::boolean),
                       .hasBattery = reader.required("hasBattery", json::boolean),
                       .deviceRevision = reader.optional("deviceRevision", json::integer)};
    return reader.readable() ? std::optional(std::move(source)) : std::nullopt;
}

Json toJson(const PowerPreferences& preferences) {
    Json object = {{"batterySeconds", preferences.batterySeconds},
                   {"powerBankSeconds", preferences.powerBankSeconds},
                   {"wallSeconds", preferences.wallSeconds}};
    if (preferences.blackDelays) {
        object["blackDelays"] = toJson(*preferences.blackDelays);
    }
    if (preferences.dimmingLevels) {
        object["dimmingLevels"] = toJson(*preferences.dimmingLevels);
    }
    if (preferences.savedDimmingTarget) {
        object["savedDimmingTarget"] = json::fromString(*preferences.savedDimmingTarget);
    }
    if (preferences.savedDimmingLevel) {
        object["savedDimmingLevel"] = *preferences.savedDimmingLevel;
    }
    if (preferences.menuOverride) {
        object["menuOverride"] = json::fromString(rawValue(*preferences.menuOverride));
    }
    object["resetOnChange"] = preferences.resetOnChange;
    // An array even without sources, since the reader requires the member.
    Json sources = Json::array();
    for (const SavedPowerSource& saved : preferences.sources) {
        sources.push_back(toJson(saved));
    }
    object["sources"] = std::move(sources);
    return object;
}

// `savedDimmingTarget` is read as plain text, so an unknown target name survives loading and
// `dimmingTarget()` answers `both`. The sources are returned as stored; `normalize()` is not
// called here.
std::optional<PowerPreferences> powerPreferencesFromJson(const Json& json) {
    ObjectReader reader(json);
    PowerPreferences preferences{
        .batterySeconds = reader.required("batterySeconds", json::integer),
        .powerBankSeconds = reader.required("powerBankSeconds", json::integer),
        .wallSeconds = reader.required("wallSeconds", json::integer),
        .blackDelays = reader.optional("blackDelays", integerMapFromJson),
        .dimmingLevels = reader.optional("dimmingLevels", integerMapFromJson),
        .savedDimmingTarget = reader.optional("savedDimmingTarget", json::string),
        .savedDimmingLevel = reader.optional("savedDimmingLevel", json::integer),
        .menuOverride = reader.optional("menuOverride", roleFromJson),
        .resetOnChange = reader.required("resetOnChange", json::boolean),
        .sources = reader.required("sources", savedSourcesFromJson)};
    return reader.readable() ? std::optional(std::move(preferences)) : std::nullopt;
}

// Members not asked for, such as `powerBankSeconds`, are ignored, so success does not prove that
// the text is in the older form.
std::optional<LegacyPowerPreferences> LegacyPowerPreferences::fromJson(const Json& json) {
    ObjectReader reader(json);
    LegacyPowerPreferences legacy{.batterySeconds =
                                      reader.required("batterySeconds", json::integer),
                                  .wallSeconds = reader.required("wallSeconds", json::integer),
                                  .menuOverride = reader.required("menuOverride", choiceFromJson),
                                  .resetOnChange = reader.required("resetOnChange", json::boolean),
                                  .sources = reader.required("sources", legacyEntriesFromJson)};
    return reader.readable() ? std::optional(std::move(legacy)) : std::nullopt;
}

// Delays and levels that the older form lacks stay unset and resolve to the built-in ones. With
// `batterySeconds` 120, a battery override and a first source that is not the internal battery,
// the override becomes `powerBank`: dim after 120 seconds, black 120 seconds later, level 80.
PowerPreferences LegacyPowerPreferences::migrated() const {
    PowerPreferences preferences{.batterySeconds = batterySeconds,
                                 .powerBankSeconds = batterySeconds,
                                 .wallSeconds = wallSeconds,
                                 .resetOnChange = resetOnChange};
    switch (menuOverride) {
    case Choice::automatic:
        break;
    case Choice::battery:
        // The first source is the current one and decides which role the override means. Without
        // sources it is `battery`, the role `effectiveRole()` also falls back to.
        preferences.menuOverride =
            sources.empty() ? PowerRole::battery : migratedBatteryRole(sources.front().source);
        break;
    case Choice::wall:
        preferences.menuOverride = PowerRole::wall;
        break;
    }
    for (const Entry& entry : sources) {
        SavedPowerSource saved{.source = entry.source};
        switch (entry.assignment) {
        case Choice::automatic:
            // `SavedPowerSource` holds a definite role with no automatic case, so the automatic
            // choice is settled here, once.
            saved.assignment = entry.source.automaticRole().role;
            break;
        case Choice::battery:
            saved.assignment = migratedBatteryRole(entry.source);
            break;
        case Choice::wall:
            saved.assignment = PowerRole::wall;
            break;
        }
        // Appending keeps the stored order and with it the current source in front. Custom names
        // stay unset, as older entries carry none.
        preferences.sources.push_back(std::move(saved));
    }
    return preferences;
}

} // namespace velmora
