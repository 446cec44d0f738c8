/*
 * Checks how stored power preferences turn into the dimming that takes effect. The role comes from
 * menuOverride if it is set, otherwise from the first source, and with neither it is the battery.
 * schedule then combines the dim delay, black delay and level of that role. Black delays and
 * levels that are not accepted give way to built-in values, whereas the dim delay is passed
 * through.
 */
#include "model/PowerPreferences.h"

#include "harness/Testing.h"

namespace velmora {
namespace {

// The entries made here differ in their assignment alone, so the result shows which of them was
// used.
SavedPowerSource savedAdapter(PowerRole assignment) {
    return {.source = {.id = {.kind = PowerSource::Kind::external, .millivolts = {5000, 20000}}},
            .assignment = assignment};
}

TEST(PowerPreferences, RolesAndTargetsHaveTheirStoredNamesAndTitles) {
    EXPECT_EQ(rawValue(PowerRole::battery), "battery");
    EXPECT_EQ(rawValue(PowerRole::powerBank), "powerBank");
    EXPECT_EQ(rawValue(PowerRole::wall), "wall");
    EXPECT_EQ(title(PowerRole::battery), localized(UIString::macBattery));
    EXPECT_EQ(title(PowerRole::powerBank), localized(UIString::powerBank));
    EXPECT_EQ(title(PowerRole::wall), localized(UIString::wallPower));
    // A role that is listed but missing from the parser fails here.
    for (const PowerRole role : allPowerRoles) {
        EXPECT_EQ(powerRoleFromRawValue(rawValue(role)), role);
    }
    EXPECT_EQ(powerRoleFromRawValue("Wall"), std::nullopt);
    EXPECT_EQ(powerRoleFromRawValue("automatic"), std::nullopt);

    EXPECT_EQ(rawValue(DimmingTarget::mac), "mac");
    EXPECT_EQ(rawValue(DimmingTarget::iPad), "iPad");
    EXPECT_EQ(rawValue(DimmingTarget::both), "both");
    for (const DimmingTarget target : allDimmingTargets) {
        EXPECT_EQ(dimmingTargetFromRawValue(rawValue(target)), target);
    }
    EXPECT_EQ(dimmingTargetFromRawValue("ipad"), std::nullopt);
}

TEST(PowerPreferences, NewPreferencesFollowTheBatterySchedule) {
    const PowerPreferences preferences;
    EXPECT_EQ(preferences.effectiveRole(), PowerRole::battery);
    EXPECT_EQ(preferences.schedule(),
              (DimmingSchedule{.dimAfter = 60, .blackAfter = 120, .dimLevel = 80}));
    EXPECT_EQ(preferences.dimmingTarget(), DimmingTarget::both);
}

TEST(PowerPreferences, TheRoleChosenByHandWinsOverTheCurrentSource) {
    PowerPreferences preferences{.batterySeconds = 10, .powerBankSeconds = 20, .wallSeconds = 30};
    // The first entry decides: the power bank's 20 seconds are expected and not the wall's 30.
    preferences.sources = {savedAdapter(PowerRole::powerBank), savedAdapter(PowerRole::wall)};
    EXPECT_EQ(preferences.effectiveRole(), PowerRole::powerBank);
    EXPECT_EQ(preferences.schedule(),
              (DimmingSchedule{.dimAfter = 20, .blackAfter = 120, .dimLevel = 80}));

    // The sources are unchanged, so the step from 20 to 30 seconds comes from the override.
    preferences.menuOverride = PowerRole::wall;
    EXPECT_EQ(preferences.schedule(),
              (DimmingSchedule{.dimAfter = 30, .blackAfter = 0, .dimLevel = 50}));

    // The dim delay is passed on as stored, whatever it is.
    preferences.menuOverride = PowerRole::battery;
    preferences.batterySeconds = -7;
    EXPECT_EQ(preferences.schedule().dimAfter, -7);
}

TEST(PowerPreferences, BlackDelaysAreUsedOnlyWithinADay) {
    struct Case {
        std::map<QString, std::int64_t> stored;
        PowerRole role;
        std::int64_t expected;
    };
    // A day has 86400 seconds, and that value is still accepted; 86401 and -1 are not, and the
    // battery gets its built-in 120. A delay stored for the wall has no effect on the power bank.
    const Case cases[] = {
        {{{"battery", 86400}}, PowerRole::battery, 86400},
        {{{"battery", 86401}}, PowerRole::battery, 120},
        {{{"battery", -1}}, PowerRole::battery, 120},
        {{{"wall", 0}}, PowerRole::wall, 0},
        {{{"wall", 45}}, PowerRole::wall, 45},
        {{{"wall", 45}}, PowerRole::powerBank, 120},
        // Only the exact raw value of the role counts.
        {{{"Battery", 30}, {"mac", 30}}, PowerRole::battery, 120},
    };
    for (const Case& test : cases) {
        const PowerPreferences preferences{.blackDelays = test.stored};
        EXPECT_EQ(preferences.blackDelay(test.role), test.expected)
            << rawValue(test.role).toStdString() << " of " << testing::PrintToString(test.stored);
    }
}

TEST(PowerPreferences, AnUnacceptedLevelOfTheRoleGivesTheBuiltInLevelNotTheSharedOne) {
    // The wall has a level of its own, 60, which is not accepted, so it gets its built-in 50 and
    // not the shared 90. The other two roles have no level of their own and take the 90.
    const PowerPreferences mixed{.dimmingLevels = std::map<QString, std::int64_t>{{"wall", 60}},
                                 .savedDimmingLevel = 90};
    EXPECT_EQ(mixed.dimmingLevel(PowerRole::wall), 50);
    EXPECT_EQ(mixed.dimmingLevel(PowerRole::battery), 90);
    EXPECT_EQ(mixed.dimmingLevel(PowerRole::powerBank), 90);

    // 100 is not accepted as a shared level either, so the roles fall back to their built-in 80,
    // 80 and 50.
    const PowerPreferences unacceptedShared{.savedDimmingLevel = 100};
    EXPECT_EQ(unacceptedShared.dimmingLevel(PowerRole::battery), 80);
    EXPECT_EQ(unacceptedShared.dimmingLevel(PowerRole::powerBank), 80);
    EXPECT_EQ(unacceptedShared.dimmingLevel(PowerRole::wall), 50);

    for (const std::int64_t level : PowerPreferences::acceptedDimmingLevels) {
        // The shared 25 is there as a rival, to show that an accepted level of the role comes
        // first.
        const PowerPreferences own{.dimmingLevels =
                                       std::map<QString, std::int64_t>{{"wall", level}},
                                   .savedDimmingLevel = 25};
        EXPECT_EQ(own.dimmingLevel(PowerRole::wall), level);
    }
}

TEST(PowerPreferences, AStoredTargetThatNamesNoTargetDimsBoth) {
    PowerPreferences preferences{.savedDimmingTarget = "iPad"};
    EXPECT_EQ(preferences.dimmingTarget(), DimmingTarget::iPad);
    // Reading JSON lets such a text through, so the fallback has to happen when the target is
    // asked for.
    preferences.savedDimmingTarget = "television";
    EXPECT_EQ(preferences.dimmingTarget(), DimmingTarget::both);
    preferences.setDimmingTarget(DimmingTarget::mac);
    EXPECT_EQ(preferences.savedDimmingTarget, "mac");
    EXPECT_EQ(preferences.dimmingTarget(), DimmingTarget::mac);
}

} // namespace
} // namespace velmora
