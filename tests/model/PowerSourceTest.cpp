/*
 * Checks how a power source is classified, named and repaired, and how the saved list in
 * PowerPreferences reacts when sources are noted, forgotten, renamed, reassigned and normalized.
 * Small builders make the sources by value, so a test states only the fields that matter to it.
 * The list tests start from a fixture whose entry 0 is the current source. The repair tests use
 * one adapter whose numbers arrive with their two bytes exchanged, first as a single source with a
 * recorded lookup and then inside a list passed through normalize().
 */
#include "model/PowerSource.h"

#include "harness/Testing.h"
#include "model/PowerPreferences.h"

namespace velmora {
namespace {

using Kind = PowerSource::Kind;

// Shared by the swapped reading and the repaired identity, because a repair leaves the voltages
// alone. They are also evidence: with no revision known, the same adapter with only three voltages
// is not repaired.
const std::vector<std::int64_t> swappedAdapterVoltages = {5000, 9000, 15000, 20000};

PowerSource internalBattery() {
    return {.id = {.kind = Kind::internalBattery}, .hasBattery = true};
}

PowerSource ups() {
    return {.id = {.kind = Kind::ups}};
}

// Product and voltages are fixed, so the vendor number alone tells two adapters apart: adapter(10)
// and adapter(20) are different sources, while adapter(10) has the same identity with or without a
// name.
PowerSource adapter(std::int64_t vendor, std::optional<QString> name = std::nullopt) {
    return {
        .id = {.kind = Kind::external, .vendor = vendor, .product = 1, .millivolts = {5000, 9000}},
        .name = std::move(name)};
}

/// The adapter that reports its USB identifiers byte-swapped, as it reads before any repair.
PowerSource swappedAdapter() {
    return {.id = {.kind = Kind::external,
                   .vendor = 0x1A29,
                   .product = 0x0100,
                   .millivolts = swappedAdapterVoltages}};
}

// Each number has its two bytes exchanged compared with swappedAdapter(): 0x1A29 becomes 0x291A
// and 0x0100 becomes 0x0001.
PowerSource::ID repairedIdentity() {
    return {.kind = Kind::external,
            .vendor = 0x291A,
            .product = 0x0001,
            .millivolts = swappedAdapterVoltages};
}

// The custom name belongs to the saved entry and not to the source, so a new reading of the source
// can replace the old one without losing it.
SavedPowerSource saved(PowerSource source, PowerRole role,
                       std::optional<QString> customName = std::nullopt) {
    return {.source = std::move(source), .assignment = role, .customName = std::move(customName)};
}

TEST(PowerSource, IsClassifiedByTheFirstRuleThatMatches) {
    struct Case {
        const char* what;
        PowerSource source;
        PowerRole role;
        // Empty where the classification gives no explanation.
        std::optional<UIString> reason;
    };
    const PowerSource external{.id = {.kind = Kind::external}};
    // Changes a copy of the bare external source, so each row starts from the same state.
    const auto with = [&](auto change) {
        PowerSource source = external;
        change(source);
        return source;
    };
    // The rows fix the order of the rules. A source with both a battery and "Power Bank" in its
    // name must give the capacity reason, so the battery is tested before the name. One that is
    // both limited and dual role must give the limited supply reason, so the supply is tested
    // before the role.
    const Case cases[] = {
        {"internal battery", internalBattery(), PowerRole::battery,
         UIString::internalBatteryReason},
        {"UPS, even unconstrained",
         [] {
             PowerSource source = ups();
             // An external source with this flag and a single role is a wall supply. For a UPS the
             // kind settles the role before the flag counts.
             source.unconstrained = true;
             return source;
         }(),
         PowerRole::powerBank, UIString::backupSupplyReason},
        {"name in capitals", with([](PowerSource& s) { s.name = "Anker POWER BANK 20K"; }),
         PowerRole::powerBank, UIString::portableNameReason},
        {"battery before name", with([](PowerSource& s) {
             s.name = "Anker Power Bank";
             s.hasBattery = true;
         }),
         PowerRole::powerBank, UIString::capacityReason},
        {"battery pack", with([](PowerSource& s) { s.name = "Battery Pack"; }),
         PowerRole::powerBank, UIString::portableNameReason},
        {"powerbank in one word", with([](PowerSource& s) { s.name = "Mini Powerbank"; }),
         PowerRole::powerBank, UIString::portableNameReason},
        {"limited supply", with([](PowerSource& s) {
             s.unconstrained = false;
             s.dualRole = true;
         }),
         PowerRole::powerBank, UIString::limitedSupplyReason},
        {"dual role", with([](PowerSource& s) {
             s.unconstrained = true;
             s.dualRole = true;
         }),
         PowerRole::powerBank, std::nullopt},
        {"nothing known", external, PowerRole::wall, std::nullopt},
        {"unconstrained, single role", with([](PowerSource& s) {
             s.unconstrained = true;
             s.dualRole = false;
             s.name = "96W USB-C Power Adapter";
         }),
         PowerRole::wall, std::nullopt},
    };
    for (const Case& test : cases) {
        const auto reason = test.reason ? std::optional(localized(*test.reason)) : std::nullopt;
        EXPECT_EQ(test.source.automaticRole(),
                  (PowerSource::Classification{.role = test.role, .reason = reason}))
            << test.what;
    }
}

TEST(PowerSource, IsShownByItsKindItsNameOrItsCustomName) {
    PowerSource unnamed{.id = {.kind = Kind::external}};
    EXPECT_EQ(unnamed.displayName(), localized(UIString::externalPower));
    // Voltages alone turn the general label for external power into the one for a USB adapter.
    unnamed.id.millivolts = {5000};
    EXPECT_EQ(unnamed.displayName(), localized(UIString::usbAdapter));
    EXPECT_EQ(adapter(1, "Travel Charger").displayName(), "Travel Charger");
    EXPECT_EQ(internalBattery().displayName(), localized(UIString::macBattery));
    // The name that a UPS reports is ignored in favour of the label of its kind, unlike the name
    // of an external source.
    PowerSource namedUPS = ups();
    namedUPS.name = "Back-UPS";
    EXPECT_EQ(namedUPS.displayName(), localized(UIString::backupSupply));

    // An entry without a custom name shows what its source would show. A custom name wins even for
    // the UPS, whose reported name is ignored.
    EXPECT_EQ(saved(namedUPS, PowerRole::wall).displayName(), localized(UIString::backupSupply));
    EXPECT_EQ(saved(namedUPS, PowerRole::wall, "Desk").displayName(), "Desk");
    EXPECT_EQ(saved(internalBattery(), PowerRole::wall, "Mine").displayName(), "Mine");
}

class KnownPowerSourcesTest : public testing::Test {
protected:
    // The current source first: a wall adapter, a renamed power bank, the Mac's battery.
    KnownPowerSourcesTest() {
        preferences.sources = {saved(adapter(10), PowerRole::wall),
                               saved(adapter(20), PowerRole::powerBank, "Brick"),
                               saved(internalBattery(), PowerRole::battery)};
        // Has to start out set, because the tests of noteSource() must tell a kept override from a
        // cleared one.
        preferences.menuOverride = PowerRole::battery;
    }

    // Reduces the list to identities, for tests that ask which sources remain and in what order,
    // but not for their roles or names.
    std::vector<PowerSource::ID> order() const {
        std::vector<PowerSource::ID> ids;
        for (const SavedPowerSource& entry : preferences.sources) {
            ids.push_back(entry.source.id);
        }
        return ids;
    }

    PowerPreferences preferences;
};

TEST_F(KnownPowerSourcesTest, ANewSourceOnAnEmptyListGetsItsAutomaticRoleAndKeepsTheOverride) {
    // The reset is on, yet the override survives: with no earlier source in the list, the first
    // one does not count as a change.
    PowerPreferences empty{.menuOverride = PowerRole::wall, .resetOnChange = true};
    empty.noteSource(ups());
    EXPECT_EQ(empty.sources, (std::vector{saved(ups(), PowerRole::powerBank)}));
    EXPECT_EQ(empty.menuOverride, PowerRole::wall);

    // Another new source goes first and, as a change of source, ends the override.
    empty.noteSource(adapter(30, "Charger"));
    EXPECT_EQ(empty.sources, (std::vector{saved(adapter(30, "Charger"), PowerRole::wall),
                                          saved(ups(), PowerRole::powerBank)}));
    EXPECT_EQ(empty.menuOverride, std::nullopt);
}

TEST_F(KnownPowerSourcesTest, AKnownSourceMovesToTheFrontWithItsNewReadingRoleAndName) {
    for (const bool resetOnChange : {true, false}) {
        SCOPED_TRACE(resetOnChange);
        // A copy, so that both passes start from the same list and the untouched fixture can
        // supply the expected entries.
        PowerPreferences edited = preferences;
        edited.resetOnChange = resetOnChange;
        // Name and revision are new but the identity is that of entry 1. The entry takes over the
        // whole reading and keeps its role and the custom name "Brick", and the order goes from
        // 10, 20, battery to 20, 10, battery.
        PowerSource reading = adapter(20, "Renamed by its maker");
        reading.deviceRevision = 3;
        edited.noteSource(reading);
        EXPECT_EQ(edited.sources, (std::vector{saved(reading, PowerRole::powerBank, "Brick"),
                                               preferences.sources[0], preferences.sources[2]}));
        EXPECT_EQ(edited.menuOverride,
                  resetOnChange ? std::nullopt : std::optional(PowerRole::battery));
    }
}

TEST_F(KnownPowerSourcesTest, TheCurrentSourceReadAgainKeepsTheOverride) {
    preferences.resetOnChange = true;
    // Name and revision are no part of the identity: this is the same adapter.
    PowerSource reading = adapter(10, "Now with a name");
    reading.deviceRevision = 7;
    preferences.noteSource(reading);
    EXPECT_EQ(preferences.sources.size(), 3U);
    // The entry is refreshed with the new name and revision even though the source has not
    // changed.
    EXPECT_EQ(preferences.sources[0], saved(reading, PowerRole::wall));
    EXPECT_EQ(preferences.menuOverride, PowerRole::battery);
}

TEST_F(KnownPowerSourcesTest, TheCurrentSourceCannotBeForgottenOthersGoWithEveryCopy) {
    const PowerPreferences before = preferences;
    preferences.forgetSource(adapter(10).id);
    EXPECT_EQ(preferences, before);

    // A second copy of adapter 20 with another role. Identity alone decides, so one call removes
    // both.
    preferences.sources.push_back(saved(adapter(20), PowerRole::wall));
    preferences.forgetSource(adapter(20).id);
    EXPECT_EQ(order(), (std::vector{adapter(10).id, internalBattery().id}));

    preferences.forgetSource(ups().id);
    EXPECT_EQ(order(), (std::vector{adapter(10).id, internalBattery().id}));
}

TEST_F(KnownPowerSourcesTest, RenamingTrimsTheNameAndABlankOneClearsIt) {
    // Only the white space at the two ends goes; the no-break space in the middle is kept. The
    // entry is renamed in place and stays at index 2.
    preferences.renameSource(internalBattery().id, "  Studio\u00A0battery \n");
    EXPECT_EQ(preferences.sources[2].customName, "Studio\u00A0battery");
    preferences.renameSource(adapter(20).id, "   \t");
    EXPECT_EQ(preferences.sources[1].customName, std::nullopt);

    // An identity that is not in the list must neither add an entry nor touch another one.
    const PowerPreferences before = preferences;
    preferences.renameSource(ups().id, "Nobody");
    EXPECT_EQ(preferences, before);
}

TEST_F(KnownPowerSourcesTest, AReassignmentChangesOnlyThatSource) {
    // An assignment may contradict the automatic role: the internal battery accepts wall.
    preferences.setAssignment(PowerRole::wall, internalBattery().id);
    EXPECT_EQ(preferences.sources[2].assignment, PowerRole::wall);
    const PowerPreferences before = preferences;
    preferences.setAssignment(PowerRole::wall, ups().id);
    EXPECT_EQ(preferences, before);
}

TEST(PowerSourceRepair, SwappedIdentifiersAreRepairedByTheRevisionOrElseByTheReadingAlone) {
    struct Case {
        const char* what;
        PowerSource reading;
        // What the lookup answers; empty stands for a device that was not found.
        std::optional<std::int64_t> lookedUp;
        bool repaired;
        // The revision held afterwards. It is exchanged along with the identifiers, so 0x8326 ends
        // as 0x2683, while 0x0105 is kept as it came.
        std::optional<std::int64_t> revision;
    };
    // With no revision known, the reading itself has to decide. A name, a missing voltage, a
    // battery or a dual role each prevents the repair; a single role does not.
    PowerSource named = swappedAdapter();
    named.name = "Charger";
    PowerSource threeVoltages = swappedAdapter();
    threeVoltages.id.millivolts = {5000, 9000, 15000};
    PowerSource withBattery = swappedAdapter();
    withBattery.hasBattery = true;
    PowerSource dualRole = swappedAdapter();
    dualRole.dualRole = true;
    PowerSource singleRole = swappedAdapter();
    singleRole.dualRole = false;
    // This name sits in the identity and not in the name of the source, so it does not prevent the
    // repair. The identity expected afterwards is repairedIdentity(), which sets none.
    singleRole.id.adapterName = "charger";
    // These two carry a revision from the start. Their rows give the lookup the opposite answer,
    // so a result taken from the lookup instead of the stored value would show.
    PowerSource storedSwapped = swappedAdapter();
    storedSwapped.deviceRevision = 0x8326;
    PowerSource storedOther = swappedAdapter();
    storedOther.deviceRevision = 0x0105;

    const Case cases[] = {
        {"revision looked up", swappedAdapter(), 0x8326, true, 0x2683},
        {"another revision looked up", swappedAdapter(), 0x0105, false, 0x0105},
        {"nothing found, a bare reading", swappedAdapter(), std::nullopt, true, std::nullopt},
        {"nothing found, single role", singleRole, std::nullopt, true, std::nullopt},
        {"nothing found, named", named, std::nullopt, false, std::nullopt},
        {"nothing found, three voltages", threeVoltages, std::nullopt, false, std::nullopt},
        {"nothing found, a battery", withBattery, std::nullopt, false, std::nullopt},
        {"nothing found, dual role", dualRole, std::nullopt, false, std::nullopt},
        {"swapped revision stored", storedSwapped, 0x0105, true, 0x2683},
        {"another revision stored", storedOther, 0x8326, false, 0x0105},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        PowerSource source = test.reading;
        using Lookup = std::pair<std::int64_t, std::int64_t>;
        // Records the arguments of each call, to check how often the lookup runs and that it is
        // asked for the numbers as reported, before the exchange.
        std::vector<Lookup> lookups;
        const bool repaired =
            source.repairSwappedIdentifiers([&](std::int64_t vendor, std::int64_t product) {
                lookups.emplace_back(vendor, product);
                return test.lookedUp;
            });
        EXPECT_EQ(repaired, test.repaired);
        EXPECT_EQ(source.deviceRevision, test.revision);
        // A revision already known is not asked for again.
        const std::vector<Lookup> expectedLookups = test.reading.deviceRevision
                                                        ? std::vector<Lookup>()
                                                        : std::vector{Lookup(0x1A29, 0x0100)};
        EXPECT_EQ(lookups, expectedLookups);
        PowerSource::ID expected = test.reading.id;
        if (test.repaired) {
            expected = repairedIdentity();
        }
        EXPECT_EQ(source.id, expected);
        EXPECT_EQ(source.name, test.reading.name);
    }
}

TEST(PowerSourceRepair, OnlyThatAdapterIsEverTouched) {
    // Three near misses: the same vendor with another product, the same numbers on an internal
    // battery, and the complete swapped reading on a UPS. None may get as far as the lookup.
    PowerSource others[] = {adapter(0x1A29), internalBattery(), swappedAdapter()};
    others[1].id.vendor = 0x1A29;
    others[1].id.product = 0x0100;
    others[2].id.kind = Kind::ups;
    for (const PowerSource& other : others) {
        PowerSource source = other;
        EXPECT_FALSE(source.repairSwappedIdentifiers([](std::int64_t, std::int64_t) {
            // ADD_FAILURE records the failure without returning, which FAIL could not do in a
            // lambda that has to return a value.
            ADD_FAILURE() << "looked up";
            return std::optional<std::int64_t>(0x8326);
        }));
        EXPECT_EQ(source, other);
    }
}

TEST(PowerSourceRepair, NormalizingDropsTheLaterCopiesOfARepairedAdapterOnly) {
    // Already stored under the repaired identity, so it becomes a duplicate only once the swapped
    // entry before it has been repaired.
    PowerSource corrected = swappedAdapter();
    corrected.id = repairedIdentity();
    corrected.deviceRevision = 0x2683;
    PowerPreferences preferences;
    // Adapter 10 stands at 0 and 2, and the swapped entry at 1 will match the corrected one at 3.
    // Only the entry at 3 goes, and the one at 1 keeps its own role and its custom name "Desk".
    preferences.sources = {
        saved(adapter(10), PowerRole::wall), saved(swappedAdapter(), PowerRole::battery, "Desk"),
        saved(adapter(10), PowerRole::battery), saved(corrected, PowerRole::wall, "Later")};
    EXPECT_TRUE(preferences.normalize());
    // No revision is expected: the reading alone was enough for the repair, and the 0x2683 of the
    // dropped copy is not carried over.
    PowerSource repaired = swappedAdapter();
    repaired.id = repairedIdentity();
    // Duplicates of identities that were not repaired stay.
    EXPECT_EQ(preferences.sources, (std::vector{saved(adapter(10), PowerRole::wall),
                                                saved(repaired, PowerRole::battery, "Desk"),
                                                saved(adapter(10), PowerRole::battery)}));

    // The result tells whether the list was changed, so a second run gives false, and so does a
    // list with nothing but unrepaired duplicates.
    EXPECT_FALSE(preferences.normalize());
    preferences.sources.push_back(saved(adapter(10), PowerRole::wall));
    const PowerPreferences duplicates = preferences;
    EXPECT_FALSE(preferences.normalize());
    EXPECT_EQ(preferences, duplicates);
}

} // namespace
} // namespace velmora
