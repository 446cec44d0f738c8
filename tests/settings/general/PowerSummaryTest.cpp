/*
 * Checks the text that PowerSummary derives from power preferences, first as a pure function and
 * then as a live widget. The table test hands PowerPreferences to powerSummaryText and compares
 * the role, dimming line and optional black line it returns. The widget test changes preferences
 * through PowerSettings and reads the labels back, so it covers the path from a stored value to
 * the screen. Expected strings go through the same localized and durationText calls rather than
 * literals, so the tests do not depend on the wording.
 */
#include "settings/general/PowerSummary.h"

#include "harness/MemorySettings.h"
#include "harness/Testing.h"
#include "model/DelayText.h"
#include "model/PowerSettings.h"
#include "model/UIString.h"
#include "ui/Labels.h"

#include <QLabel>
#include <QTest>

#include <optional>

namespace velmora {
namespace {

// Sources built here share one id and differ only in their assignment, so a list of several tests
// which entry counts, not how ids are matched.
SavedPowerSource adapter(PowerRole assignment) {
    return SavedPowerSource{
        .source = PowerSource{.id = {.kind = PowerSource::Kind::external, .vendor = 1452}},
        .assignment = assignment};
}

QString dimsAfter(std::int64_t seconds) {
    return localized(UIString::dimAfterDelay, {{"delay", durationText(seconds)}});
}

QString blackAfter(std::int64_t seconds) {
    return localized(UIString::blackLater, {{"delay", durationText(seconds)}});
}

// One row of the table. An empty black means that no black line is expected at all, which differs
// from the stayDimmed text, where a line exists and says the screen stays dimmed.
struct SummaryCase {
    const char* name;
    PowerPreferences preferences;
    PowerRole role;
    QString dimming;
    std::optional<QString> black;
};

TEST(PowerSummaryTest, DescribesTheScheduleOfTheEffectiveRole) {
    // Fields a row leaves out keep the defaults of PowerPreferences, and the expectations depend
    // on them: battery dims after 60 seconds and goes black after 120, wall power dims after 300
    // and stays dimmed. In the second row the first of two sources decides. The last two rows fix
    // the limit for black delays: 86400 is used as stored, while 86401 falls back to 120.
    const SummaryCase cases[] = {
        {.name = "defaults, no source, no override",
         .preferences = {},
         .role = PowerRole::battery,
         .dimming = dimsAfter(60),
         .black = blackAfter(120)},
        {.name = "current source on wall power",
         .preferences = {.sources = {adapter(PowerRole::wall), adapter(PowerRole::powerBank)}},
         .role = PowerRole::wall,
         .dimming = dimsAfter(300),
         .black = localized(UIString::stayDimmed)},
        {.name = "override wins over the source",
         .preferences = {.powerBankSeconds = 45,
                         .blackDelays = std::map<QString, std::int64_t>{{"powerBank", 30}},
                         .menuOverride = PowerRole::powerBank,
                         .sources = {adapter(PowerRole::wall)}},
         .role = PowerRole::powerBank,
         .dimming = dimsAfter(45),
         .black = blackAfter(30)},
        {.name = "never dims: no black line",
         .preferences = {.batterySeconds = 0,
                         .blackDelays = std::map<QString, std::int64_t>{{"battery", 120}}},
         .role = PowerRole::battery,
         .dimming = localized(UIString::neverDim)},
        {.name = "a stored negative delay never dims either",
         .preferences = {.batterySeconds = -5},
         .role = PowerRole::battery,
         .dimming = localized(UIString::neverDim)},
        {.name = "a black delay beyond a day is the default",
         .preferences = {.blackDelays = std::map<QString, std::int64_t>{{"battery", 86401}}},
         .role = PowerRole::battery,
         .dimming = dimsAfter(60),
         .black = blackAfter(120)},
        {.name = "a day is still accepted",
         .preferences = {.blackDelays = std::map<QString, std::int64_t>{{"battery", 86400}}},
         .role = PowerRole::battery,
         .dimming = dimsAfter(60),
         .black = blackAfter(86400)},
    };
    for (const SummaryCase& summary : cases) {
        SCOPED_TRACE(summary.name);
        EXPECT_EQ(powerSummaryText(summary.preferences),
                  (PowerSummaryText{summary.role, summary.dimming, summary.black}));
    }
}

TEST(PowerSummaryTest, FollowsEveryChangeOfThePowerPreferencesAndWritesNothing) {
    MemorySettings settings;
    PowerSettings power(settings);
    PowerSummary summary(power);
    summary.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&summary));
    // The labels are found by object name and dereferenced unchecked, so renaming one in the
    // widget crashes this test instead of failing an expectation.
    auto& role = *summary.findChild<SymbolLabel*>("powerRole");
    auto& dimming = *summary.findChild<QLabel*>("dimmingDelay");
    auto& black = *summary.findChild<QLabel*>("blackDelay");
    EXPECT_EQ(summary.findChild<QLabel*>("powerModeTitle")->text(), localized(UIString::powerMode));
    EXPECT_EQ(role.label().text(), localized(UIString::macBattery));
    EXPECT_EQ(role.symbol().name(), "battery.75");
    EXPECT_EQ(dimming.text(), dimsAfter(60));
    EXPECT_EQ(black.text(), blackAfter(120));
    EXPECT_TRUE(black.isVisible());

    // As the status menu's power-mode section chooses a role.
    PowerPreferences values = power.values();
    // No source is stored here, so the override alone moves the role from battery to wall. The
    // labels must follow within setValues, since no event loop runs before they are read.
    values.menuOverride = PowerRole::wall;
    power.setValues(values);
    EXPECT_EQ(role.label().text(), localized(UIString::wallPower));
    EXPECT_EQ(role.symbol().name(), "powerplug.fill");
    EXPECT_EQ(dimming.text(), dimsAfter(300));
    EXPECT_EQ(black.text(), localized(UIString::stayDimmed));

    // The override is still set in this copy, so wallSeconds is the delay in effect; zero turns
    // dimming off and hides the black line.
    values.wallSeconds = 0;
    power.setValues(values);
    EXPECT_EQ(dimming.text(), localized(UIString::neverDim));
    EXPECT_FALSE(black.isVisible());

    // Counted after the setValues calls above, so that only a write made by refresh itself could
    // change the number.
    const int writes = settings.writes;
    summary.refresh();
    EXPECT_EQ(settings.writes, writes);
}

} // namespace
} // namespace velmora
