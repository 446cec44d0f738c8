/*
 * Checks how power settings are loaded from a key-value store and saved to it. Construction looks
 * at the current data first, turns to the older form when there is no current data value, and
 * writes at once after a conversion or a repair. Later changes go through setValues, which
 * announces each assignment but stores and reports real changes alone. The store in memory counts
 * writes, and entries put straight into its values are not counted, so the expected numbers are
 * the writes made by the settings. Two tests exchange the stored bytes with Python, to check them
 * against another JSON implementation.
 */
#include "model/PowerSettings.h"

#include "harness/MemorySettings.h"
#include "harness/Python.h"
#include "harness/Testing.h"
#include "model/PowerPreferencesJson.h"

namespace velmora {
namespace {

const QByteArray readableCurrent = R"({"batterySeconds": 10, "powerBankSeconds": 20,
    "wallSeconds": 30, "resetOnChange": false, "sources": []})";

const QByteArray readableLegacy = R"({"batterySeconds": 45, "wallSeconds": 600,
    "menuOverride": "battery", "resetOnChange": false, "sources": [
        {"source": {"id": {"kind": "external", "millivolts": [5000, 9000]}, "hasBattery": false},
         "assignment": "wall"},
        {"source": {"id": {"kind": "internalBattery", "millivolts": []}, "hasBattery": true},
         "assignment": "battery"}]})";

/// Stored preferences with one entry of the adapter with swapped identifiers.
QByteArray withSwappedAdapter(const char* revision) {
    // revision is spliced in after hasBattery, inside the source object, so it has to be empty or
    // start with a comma. The vendor 6697 is 0x1A29 and the product 256 is 0x0100; with their
    // bytes swapped they are 0x291A and 0x0001.
    return QByteArray(R"({"batterySeconds": 60, "powerBankSeconds": 60, "wallSeconds": 300,
        "resetOnChange": false, "sources": [{"assignment": "wall", "source": {
            "id": {"kind": "external", "vendor": 6697, "product": 256,
                   "millivolts": [5000, 9000, 15000, 20000]},
            "hasBattery": false)") +
           revision + "}}]}";
}

class PowerSettingsTest : public testing::Test {
protected:
    QByteArray stored(const QString& key) const {
        // The substitute is not JSON, so storedPreferences gives nothing for an entry that holds
        // no data.
        return defaults.object(key).asData().value_or("not data");
    }

    // Decodes the bytes in the store instead of asking the settings, so a change held in memory
    // but not saved shows up as a difference.
    std::optional<PowerPreferences> storedPreferences() const {
        const auto json = parseJson(stored(PowerSettings::key));
        return json ? powerPreferencesFromJson(*json) : std::nullopt;
    }

    MemorySettings defaults;
};

TEST_F(PowerSettingsTest, WithNothingStoredTheDefaultsAreUsedAndNothingIsWritten) {
    const PowerSettings settings(defaults);
    EXPECT_EQ(settings.values(), PowerPreferences());
    EXPECT_EQ(settings.values().schedule(),
              (DimmingSchedule{.dimAfter = 60, .blackAfter = 120, .dimLevel = 80}));
    EXPECT_EQ(defaults.writes, 0);
    EXPECT_FALSE(settings.onChange);
}

TEST_F(PowerSettingsTest, UnreadableCurrentDataGivesTheDefaultsEvenBesideReadableOlderData) {
    // The first text lacks resetOnChange and the second has an override that names no role; the
    // rest are cut short, empty, of the wrong kind or badly encoded. They are data values all the
    // same, and that is enough to keep the older form from being used.
    const QByteArray unreadable[] = {
        R"({"batterySeconds": 10, "powerBankSeconds": 20, "wallSeconds": 30, "sources": []})",
        R"({"batterySeconds": 10, "powerBankSeconds": 20, "wallSeconds": 30,
            "resetOnChange": false, "sources": [], "menuOverride": "automatic"})",
        "{\"batterySeconds\": 10,",
        "",
        "[]",
        // Not UTF-8.
        "{\"batterySeconds\": \"\xff\"}",
    };
    for (const QByteArray& bytes : unreadable) {
        // Hides the fixture's store, so the entries and the write count of one case do not reach
        // the next.
        MemorySettings defaults;
        defaults.values[PowerSettings::key] = bytes;
        defaults.values[PowerSettings::legacyKey] = readableLegacy;
        const PowerSettings settings(defaults);
        EXPECT_EQ(settings.values(), PowerPreferences()) << bytes.toStdString();
        EXPECT_EQ(defaults.writes, 0) << bytes.toStdString();
    }
}

TEST_F(PowerSettingsTest, UnreadableDataIsKeptAsideJustBeforeTheFirstWriteReplacesIt) {
    const QByteArray damaged = R"({"batterySeconds": 10, "future": true})";
    defaults.values[PowerSettings::key] = damaged;
    PowerSettings settings(defaults);

    // An equal value writes nothing, so the damaged data stays where it is.
    settings.setValues(PowerPreferences());
    EXPECT_EQ(defaults.writes, 0);
    EXPECT_EQ(stored(PowerSettings::key), damaged);

    PowerPreferences changed = settings.values();
    changed.wallSeconds = 900;
    settings.setValues(changed);
    EXPECT_EQ(stored(PowerSettings::unreadableKey), damaged);
    EXPECT_EQ(storedPreferences(), changed);
    // One write puts the damaged bytes under unreadableKey and the other stores the new
    // preferences. The copy has to come first, because the second write replaces the original.
    EXPECT_EQ(defaults.writes, 2);

    // Once readable data is stored, nothing more is kept aside.
    changed.resetOnChange = true;
    settings.setValues(changed);
    // A second copy would have replaced the damaged bytes with the readable ones stored since.
    EXPECT_EQ(stored(PowerSettings::unreadableKey), damaged);
    EXPECT_EQ(storedPreferences(), changed);
    EXPECT_EQ(defaults.writes, 3);
}

TEST_F(PowerSettingsTest, OlderDataIsConvertedAndStoredAtOnceAndTheOlderFormStays) {
    defaults.values[PowerSettings::legacyKey] = readableLegacy;
    const PowerSettings converted(defaults);
    const PowerPreferences& values = converted.values();
    EXPECT_EQ(values.batterySeconds, 45);
    EXPECT_EQ(values.powerBankSeconds, 45);
    EXPECT_EQ(values.wallSeconds, 600);
    // The older choice is battery, but the first source is an adapter, so the choice becomes the
    // power bank. The internal battery in sources[1] keeps its battery assignment.
    EXPECT_EQ(values.menuOverride, PowerRole::powerBank);
    ASSERT_EQ(values.sources.size(), 2U);
    EXPECT_EQ(values.sources[0].assignment, PowerRole::wall);
    EXPECT_EQ(values.sources[1].assignment, PowerRole::battery);

    EXPECT_EQ(defaults.writes, 1);
    // The older entry stays as it was; the second load does not convert it again because the
    // current form is found first.
    EXPECT_EQ(defaults.object(PowerSettings::legacyKey), Value(readableLegacy));
    // From now on the converted form is read, and nothing needs writing.
    const PowerSettings reloaded(defaults);
    EXPECT_EQ(reloaded.values(), values);
    EXPECT_EQ(defaults.writes, 1);
}

TEST_F(PowerSettingsTest, CurrentDataThatIsNoDataValueGivesWayToTheOlderFormAndIsKeptAside) {
    // Unlike unreadable bytes, a string here lets the older form be used. The converted form is
    // stored at once under the same key, so the string has to be moved aside during construction.
    defaults.values[PowerSettings::key] = "a string";
    defaults.values[PowerSettings::legacyKey] = readableLegacy;
    const PowerSettings settings(defaults);
    EXPECT_EQ(settings.values().wallSeconds, 600);
    EXPECT_EQ(defaults.object(PowerSettings::unreadableKey), Value("a string"));
    EXPECT_EQ(storedPreferences(), settings.values());
}

TEST_F(PowerSettingsTest, UnreadableOlderDataGivesTheDefaultsAndWritesNothing) {
    // The older form knows no choice powerBank, the second text lacks its sources and the third is
    // not JSON. The last holds the readable text, but as a string and not as data, so its type
    // alone rules it out.
    const Value unreadable[] = {
        QByteArray(R"({"batterySeconds": 45, "wallSeconds": 600, "menuOverride": "powerBank",
                       "resetOnChange": false, "sources": []})"),
        QByteArray(R"({"batterySeconds": 45, "wallSeconds": 600, "menuOverride": "wall",
                       "resetOnChange": false})"),
        QByteArray("not JSON"), Value(readableLegacy.toStdString().c_str())};
    for (const Value& legacy : unreadable) {
        MemorySettings defaults;
        defaults.values[PowerSettings::legacyKey] = legacy;
        const PowerSettings settings(defaults);
        EXPECT_EQ(settings.values(), PowerPreferences());
        EXPECT_EQ(defaults.writes, 0);
    }
}

TEST_F(PowerSettingsTest, AStoredSwappedAdapterIsRepairedAtLoadAndWrittenBack) {
    struct Case {
        const char* revision;
        bool repaired;
    };
    // The identifiers are the same in all four cases, so the rest of the entry decides. With the
    // revision 33574, or with neither revision nor name, it is repaired; the revision 261 or a
    // name leaves it as it is.
    const Case cases[] = {
        {R"(, "deviceRevision": 33574)", true},
        {"", true},
        {R"(, "deviceRevision": 261)", false},
        {R"(, "name": "Charger")", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.revision);
        MemorySettings defaults;
        defaults.values[PowerSettings::key] = withSwappedAdapter(test.revision);
        const PowerSettings settings(defaults);
        ASSERT_EQ(settings.values().sources.size(), 1U);
        const PowerSource::ID& id = settings.values().sources[0].source.id;
        EXPECT_EQ(id.vendor, test.repaired ? 0x291A : 0x1A29);
        EXPECT_EQ(id.product, test.repaired ? 0x0001 : 0x0100);
        // A repair is saved during loading, and an entry left alone causes no write.
        EXPECT_EQ(defaults.writes, test.repaired ? 1 : 0);
        if (test.repaired) {
            const auto json = parseJson(*defaults.object(PowerSettings::key).asData());
            EXPECT_EQ(powerPreferencesFromJson(*json), settings.values());
        }
    }
}

TEST_F(PowerSettingsTest, OnlyARealChangeIsSavedAndReportedButEveryAssignmentIsAnnounced) {
    defaults.values[PowerSettings::key] = readableCurrent;
    PowerSettings settings(defaults);
    PowerPreferences current = settings.values();
    current.sources.push_back(
        {.source = {.id = {.kind = PowerSource::Kind::ups}}, .assignment = PowerRole::powerBank});
    // This change is stored before the counter and the callback are attached, so they see just the
    // assignments that follow.
    settings.setValues(current);
    ASSERT_EQ(defaults.writes, 1);

    int announced = 0;
    std::vector<std::optional<PowerPreferences>> storedAtChange;
    QObject::connect(&settings, &PowerSettings::valuesAssigned, [&] { ++announced; });
    // Reads the store at the moment of the call, which is how the test can tell that saving comes
    // before onChange.
    settings.onChange = [&] { storedAtChange.push_back(storedPreferences()); };

    settings.setValues(current);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(defaults.writes, 1);
    EXPECT_TRUE(storedAtChange.empty());

    current.sources[0].customName = "Closet UPS";
    settings.setValues(current);
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(defaults.writes, 2);
    EXPECT_EQ(settings.values(), current);
    // The change is stored by the time the owner hears of it.
    EXPECT_EQ(storedAtChange, (std::vector<std::optional<PowerPreferences>>{current}));
}

TEST_F(PowerSettingsTest, PythonReadsWhatIsWritten) {
    PowerSettings settings(defaults);
    settings.setValues(PowerPreferences{.wallSeconds = 120});
    // The script gets the stored bytes on its input and compares the whole object, so an extra
    // member, or a null for an unset one, would fail. A failed assertion ends it before it prints
    // anything.
    const QByteArray minimal = runPython(R"(
import json, sys
stored = json.load(sys.stdin)
assert stored == {"batterySeconds": 60, "powerBankSeconds": 60, "wallSeconds": 120,
                  "resetOnChange": False, "sources": []}, stored
print("read")
)",
                                         stored(PowerSettings::key));
    EXPECT_EQ(minimal.trimmed(), "read");

    PowerPreferences full{.blackDelays = std::map<QString, std::int64_t>{{"wall", 0}},
                          .dimmingLevels = std::map<QString, std::int64_t>{{"battery", 99}},
                          .savedDimmingLevel = 25,
                          .menuOverride = PowerRole::wall,
                          .resetOnChange = true};
    full.setDimmingTarget(DimmingTarget::iPad);
    // No assignment is given here: noteSource settles it, and the script expects powerBank for
    // this adapter, whose unconstrained is false.
    full.noteSource({.id = {.kind = PowerSource::Kind::external,
                            .millivolts = {5000, 9000},
                            .adapterName = "caf\u00e9 charger"},
                     .name = "Caf\u00e9 \"Charger\"",
                     .unconstrained = false,
                     .deviceRevision = 0x2683});
    // The last character lies beyond U+FFFF and takes two units in a QString, so this shows
    // whether such a pair is written as one character.
    full.renameSource(full.sources[0].source.id, "Schreibtisch \u00fc\U0001F50C");
    settings.setValues(full);
    // In a raw string the escapes reach Python as typed, and Python decodes them itself. The
    // revision 0x2683 is expected as 9859, its decimal value.
    const QByteArray read = runPython(R"(
import json, sys
stored = json.load(sys.stdin)
assert stored == {
    "batterySeconds": 60, "powerBankSeconds": 60, "wallSeconds": 300,
    "blackDelays": {"wall": 0}, "dimmingLevels": {"battery": 99},
    "savedDimmingTarget": "iPad", "savedDimmingLevel": 25, "menuOverride": "wall",
    "resetOnChange": True,
    "sources": [{
        "source": {
            "id": {"kind": "external", "millivolts": [5000, 9000], "adapterName": "caf\u00e9 charger"},
            "name": "Caf\u00e9 \"Charger\"", "unconstrained": False, "hasBattery": False,
            "deviceRevision": 9859},
        "assignment": "powerBank", "customName": "Schreibtisch \u00fc\U0001F50C"}]}, stored
print("read")
)",
                                      stored(PowerSettings::key));
    EXPECT_EQ(read.trimmed(), "read");
}

TEST_F(PowerSettingsTest, WhatPythonWritesIsRead) {
    // json.dumps escapes characters outside ASCII by default, so the first character of customName
    // arrives as two escapes that have to be joined. The text also has its members in another
    // order, nulls, a negative delay and an unknown member, none of which may make it unreadable.
    defaults.values[PowerSettings::key] = runPython(R"(
import json, sys
sys.stdout.write(json.dumps({
    "sources": [{"assignment": "battery", "customName": "\U0001F50B Reserve", "source": {
        "hasBattery": True, "deviceRevision": None, "dualRole": True,
        "id": {"millivolts": [], "kind": "internalBattery", "vendor": None}}}],
    "resetOnChange": False, "menuOverride": None, "wallSeconds": 86400,
    "powerBankSeconds": -1, "batterySeconds": 0, "dimmingLevels": {"powerBank": 50},
    "addedLater": {"nested": [1, 2]}}))
)");
    const PowerSettings settings(defaults);
    PowerPreferences expected{.batterySeconds = 0,
                              .powerBankSeconds = -1,
                              .wallSeconds = 86400,
                              .dimmingLevels = std::map<QString, std::int64_t>{{"powerBank", 50}}};
    expected.sources.push_back({.source = {.id = {.kind = PowerSource::Kind::internalBattery},
                                           .dualRole = true,
                                           .hasBattery = true},
                                .assignment = PowerRole::battery,
                                .customName = "\U0001F50B Reserve"});
    EXPECT_EQ(settings.values(), expected);
    // Loading readable data writes nothing, so the stored text, addedLater included, is left as it
    // was.
    EXPECT_EQ(defaults.writes, 0);
}

} // namespace
} // namespace velmora
