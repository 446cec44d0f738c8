/*
 * Checks the conversion between power preferences and JSON, for the current form and for the older
 * one, which is read by fromJson and turned into the current form by migrated. A full JSON text
 * and an equal C++ value are compared in both directions, and a table then damages the text one
 * member at a time and asks whether it can still be read. Reading is all or nothing in these
 * tests: a wrong type deep inside one source makes the whole text unreadable.
 */
#include "model/PowerPreferencesJson.h"

#include "harness/Testing.h"

namespace velmora {
namespace {

/// Every member set once, and one known source with every member set.
Json fullPreferences() {
    // The key "future" names no role, yet it has to survive reading and writing like the others.
    return Json::parse(R"({
        "batterySeconds": 45, "powerBankSeconds": 90, "wallSeconds": 0,
        "blackDelays": {"battery": 30, "future": 7}, "dimmingLevels": {"wall": 75},
        "savedDimmingTarget": "iPad", "savedDimmingLevel": 95, "menuOverride": "powerBank",
        "resetOnChange": true,
        "sources": [{
            "source": {
                "id": {"kind": "external", "vendor": 1452, "product": 4097,
                       "millivolts": [5000, 20000], "adapterName": "charger"},
                "name": "Charger", "dualRole": false, "unconstrained": true,
                "hasBattery": false, "deviceRevision": 256},
            "assignment": "wall", "customName": "Desk"}]})");
}

/// The object that holds the member at a path of keys and indices such as "/sources/0/name", and
/// that member's key. The path is walked by hand: indexing with a JSON pointer is deprecated in
/// newer versions of the library.
std::pair<Json&, std::string> memberAt(Json& json, const std::string& path) {
    // The path "/sources/0/customName" splits into an empty piece, which is skipped, and then
    // sources, 0 and customName. The last is taken off and the other two lead to the object. For
    // "/batterySeconds" no step is left, and the object is the root itself.
    QStringList steps = QString::fromStdString(path).split('/', Qt::SkipEmptyParts);
    const std::string last = steps.takeLast().toStdString();
    Json* node = &json;
    for (const QString& step : steps) {
        // An array is indexed by number and an object by key. at() throws on a step that does not
        // exist instead of adding it, so a mistyped step on the way does not go unnoticed.
        node = node->is_array() ? &node->at(step.toULong()) : &node->at(step.toStdString());
    }
    // The pair refers into the caller's object, so a change through it alters that object, which
    // must outlive the pair.
    return {*node, last};
}

PowerPreferences fullPreferencesValue() {
    // Has to equal what fullPreferences holds, so a member added to one belongs in the other too.
    PowerPreferences preferences{
        .batterySeconds = 45,
        .powerBankSeconds = 90,
        .wallSeconds = 0,
        .blackDelays = std::map<QString, std::int64_t>{{"battery", 30}, {"future", 7}},
        .dimmingLevels = std::map<QString, std::int64_t>{{"wall", 75}},
        .savedDimmingTarget = "iPad",
        .savedDimmingLevel = 95,
        .menuOverride = PowerRole::powerBank,
        .resetOnChange = true};
    preferences.sources.push_back({.source = {.id = {.kind = PowerSource::Kind::external,
                                                     .vendor = 1452,
                                                     .product = 4097,
                                                     .millivolts = {5000, 20000},
                                                     .adapterName = "charger"},
                                              .name = "Charger",
                                              .dualRole = false,
                                              .unconstrained = true,
                                              .hasBattery = false,
                                              .deviceRevision = 256},
                                   .assignment = PowerRole::wall,
                                   .customName = "Desk"});
    return preferences;
}

TEST(PowerPreferencesJson, EveryMemberIsReadAndWrittenBack) {
    EXPECT_EQ(powerPreferencesFromJson(fullPreferences()), fullPreferencesValue());
    // Each direction is held against a fixed text or value, because a key misspelt alike in reader
    // and writer would survive a plain round trip.
    EXPECT_EQ(toJson(fullPreferencesValue()), fullPreferences());
}

TEST(PowerPreferencesJson, AbsentOptionalsAreLeftOutAndNullReadsAsAbsent) {
    const Json minimal = Json::parse(R"({"batterySeconds": 60, "powerBankSeconds": 60,
        "wallSeconds": 300, "resetOnChange": false, "sources": []})");
    EXPECT_EQ(toJson(PowerPreferences()), minimal);

    PowerSource bare{.id = {.kind = PowerSource::Kind::ups}};
    // millivolts and hasBattery are written even when empty or false, as the reader refuses a
    // source without them.
    EXPECT_EQ(toJson(bare), Json::parse(R"({"id": {"kind": "ups", "millivolts": []},
                                            "hasBattery": false})"));

    Json nulls = fullPreferences();
    for (const char* key : {"blackDelays", "dimmingLevels", "savedDimmingTarget",
                            "savedDimmingLevel", "menuOverride"}) {
        nulls[key] = nullptr;
    }
    Json& source = nulls["sources"][0];
    source["customName"] = nullptr;
    for (const char* key : {"name", "dualRole", "unconstrained", "deviceRevision"}) {
        source["source"][key] = nullptr;
    }
    for (const char* key : {"vendor", "product", "adapterName"}) {
        source["source"]["id"][key] = nullptr;
    }
    // A member set to null must equal one that was not set, so just members left alone in the text
    // are filled in here.
    PowerPreferences expected{.resetOnChange = true};
    expected.batterySeconds = 45;
    expected.powerBankSeconds = 90;
    expected.wallSeconds = 0;
    expected.sources.push_back(
        {.source = {.id = {.kind = PowerSource::Kind::external, .millivolts = {5000, 20000}}},
         .assignment = PowerRole::wall});
    EXPECT_EQ(powerPreferencesFromJson(nulls), expected);
}

TEST(PowerPreferencesJson, AMissingRequiredMemberOrAWrongTypeAnywhereMakesTheTextUnreadable) {
    struct Case {
        const char* path;
        Json value;
        bool readable;
    };
    // Marks a member to be removed. Null cannot do this, as it is a JSON value of its own.
    const Json absent = Json::value_t::discarded;
    // A number has to be stored as an integer: 60.0 is refused although it is whole. The largest
    // signed 64-bit value, 9223372036854775807, fits and the next one does not. An unknown
    // savedDimmingTarget is let through, because it is kept as text, whereas menuOverride and
    // assignment must be the exact name of a role. Voltages may come unordered and repeated.
    const Case cases[] = {
        {"/batterySeconds", absent, false},
        {"/batterySeconds", 60.0, false},
        {"/batterySeconds", "60", false},
        {"/wallSeconds", 9223372036854775807U, true},
        {"/wallSeconds", 9223372036854775808U, false},
        {"/powerBankSeconds", -5, true},
        {"/blackDelays/battery", 1.5, false},
        {"/dimmingLevels", Json::array({75}), false},
        {"/savedDimmingTarget", "television", true},
        {"/savedDimmingTarget", 2, false},
        {"/savedDimmingLevel", true, false},
        {"/menuOverride", "automatic", false},
        {"/menuOverride", "Wall", false},
        {"/resetOnChange", absent, false},
        {"/resetOnChange", 0, false},
        {"/sources", absent, false},
        {"/sources", Json::object(), false},
        {"/colour", "unknown members are ignored", true},
        {"/sources/0/assignment", "automatic", false},
        {"/sources/0/assignment", absent, false},
        {"/sources/0/customName", 1, false},
        {"/sources/0/source", absent, false},
        {"/sources/0/source/hasBattery", absent, false},
        {"/sources/0/source/name", 3, false},
        {"/sources/0/source/dualRole", "no", false},
        {"/sources/0/source/deviceRevision", "0x0100", false},
        {"/sources/0/source/id/kind", "usb", false},
        {"/sources/0/source/id/kind", absent, false},
        {"/sources/0/source/id/millivolts", absent, false},
        {"/sources/0/source/id/millivolts", Json::array({5000, "9000"}), false},
        {"/sources/0/source/id/millivolts", Json::array({20000, 5000, 5000}), true},
        {"/sources/0/source/id/vendor", "1452", false},
        {"/sources/0/source/id/adapterName", false, false},
    };
    for (const Case& test : cases) {
        Json object = fullPreferences();
        // parent refers into object, so the erase or assignment below changes the text under test.
        const auto [parent, last] = memberAt(object, test.path);
        if (test.value.is_discarded()) {
            parent.erase(last);
        } else {
            parent[last] = test.value;
        }
        EXPECT_EQ(powerPreferencesFromJson(object).has_value(), test.readable)
            << test.path << " = " << test.value;
    }
    EXPECT_FALSE(powerPreferencesFromJson(Json::array()));
    Json nullSource = fullPreferences();
    // Null can stand for an absent optional member, but not for an element of a list.
    nullSource["sources"].push_back(nullptr);
    EXPECT_FALSE(powerPreferencesFromJson(nullSource));
}

TEST(LegacyPowerPreferences, EveryMemberIsRequired) {
    // "automatic" is a valid choice in the older form, where the current form refuses it.
    const Json legacy = Json::parse(R"({"batterySeconds": 45, "wallSeconds": 600,
        "menuOverride": "automatic", "resetOnChange": false,
        "sources": [{"source": {"id": {"kind": "ups", "millivolts": []}, "hasBattery": true},
                     "assignment": "battery"}]})");
    // Without this check the refusals below would also pass if the text were unreadable to begin
    // with.
    ASSERT_TRUE(LegacyPowerPreferences::fromJson(legacy));
    for (const char* key :
         {"batterySeconds", "wallSeconds", "menuOverride", "resetOnChange", "sources"}) {
        Json without = legacy;
        without.erase(key);
        EXPECT_FALSE(LegacyPowerPreferences::fromJson(without)) << key;
    }
    Json powerBank = legacy;
    powerBank["menuOverride"] = "powerBank";
    EXPECT_FALSE(LegacyPowerPreferences::fromJson(powerBank));
    Json noAssignment = legacy;
    noAssignment["sources"][0].erase("assignment");
    EXPECT_FALSE(LegacyPowerPreferences::fromJson(noAssignment));
}

TEST(LegacyPowerPreferences, TheBatteryChoiceOfAnythingButTheMacsBatteryBecomesAPowerBank) {
    using Choice = LegacyPowerPreferences::Choice;
    const PowerSource internal{.id = {.kind = PowerSource::Kind::internalBattery}};
    const PowerSource ups{.id = {.kind = PowerSource::Kind::ups}};
    const PowerSource wallAdapter{.id = {.kind = PowerSource::Kind::external}};
    const PowerSource limited{.id = {.kind = PowerSource::Kind::external}, .unconstrained = false};
    struct Case {
        PowerSource source;
        Choice choice;
        PowerRole role;
    };
    // The choice battery keeps its meaning for the internal battery and becomes powerBank for a
    // UPS or an adapter. The choice wall stays wall even for the internal battery. Automatic is
    // settled from the source: the adapter counts as wall, but as a power bank once unconstrained
    // is false.
    const Case cases[] = {
        {internal, Choice::battery, PowerRole::battery},
        {ups, Choice::battery, PowerRole::powerBank},
        {wallAdapter, Choice::battery, PowerRole::powerBank},
        {internal, Choice::wall, PowerRole::wall},
        {wallAdapter, Choice::automatic, PowerRole::wall},
        {limited, Choice::automatic, PowerRole::powerBank},
        {internal, Choice::automatic, PowerRole::battery},
    };
    for (const Case& test : cases) {
        // The same choice goes into the menu and into the one source, so each row checks both
        // conversions.
        const LegacyPowerPreferences legacy{.batterySeconds = 45,
                                            .wallSeconds = 600,
                                            .menuOverride = test.choice,
                                            .resetOnChange = true,
                                            .sources = {{test.source, test.choice}}};
        const PowerPreferences migrated = legacy.migrated();
        // An automatic menu choice becomes no override, while an automatic source is still given a
        // role.
        const std::optional<PowerRole> override =
            test.choice == Choice::automatic ? std::nullopt : std::optional(test.role);
        // The older form has no delay for a power bank, so the battery's 45 seconds serve for
        // both.
        PowerPreferences expected{.batterySeconds = 45,
                                  .powerBankSeconds = 45,
                                  .wallSeconds = 600,
                                  .menuOverride = override,
                                  .resetOnChange = true};
        expected.sources.push_back({.source = test.source, .assignment = test.role});
        EXPECT_EQ(migrated, expected) << rawValue(test.source.id.kind).toStdString();
    }

    // With no source to go by, the battery choice stays the battery.
    const LegacyPowerPreferences empty{.menuOverride = Choice::battery};
    EXPECT_EQ(empty.migrated().menuOverride, PowerRole::battery);
}

} // namespace
} // namespace velmora
