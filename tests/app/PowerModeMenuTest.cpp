/*
 * Checks the power mode menu against a PowerSettings that keeps its values in memory: which row is
 * marked, what the automatic row and the heading say, and how a choice is stored. A choice goes
 * from a row's button or its item into the settings, whose onChange calls refresh, so the marks
 * and texts follow the stored values. The fixture makes that connection itself and counts the
 * changes on the way.
 */
#include "app/PowerModeMenu.h"

#include "harness/MemorySettings.h"
#include "harness/Testing.h"
#include "model/DelayText.h"

#include <QFontMetricsF>
#include <QLabel>

namespace velmora {
namespace {

using namespace MenuRowMetrics;

class PowerModeMenuTest : public testing::Test {
protected:
    PowerModeMenuTest() {
        power.onChange = [this] {
            ++changes;
            menu.refresh();
        };
    }

    /// The current source assigned to `role`, and the role chosen in the menu.
    void setUp(std::optional<PowerRole> sourceRole, std::optional<PowerRole> override,
               std::int64_t wallSeconds = 300) {
        PowerPreferences values = power.values();
        values.sources.clear();
        if (sourceRole) {
            values.sources.push_back({.source = {}, .assignment = *sourceRole});
        }
        values.menuOverride = override;
        values.wallSeconds = wallSeconds;
        power.setValues(values);
        // Setting the values counts as a change too, so the count starts again from zero for the
        // test itself.
        changes = 0;
    }

    // The order is automatic, battery, power bank, wall. A row counts as marked only if the row
    // and its button agree, so a mismatch fails the comparison.
    std::vector<bool> marks() const {
        std::vector<bool> marks;
        for (const auto& choice : menu.choices()) {
            marks.push_back(choice.row->isSelected() && choice.row->control().isChecked());
        }
        return marks;
    }
    MenuSettingsHeading& heading() const {
        return *static_cast<MenuSettingsHeading*>(menu.header()->defaultWidget());
    }
    // No role stands for the automatic row. A missing row throws, which GoogleTest reports as a
    // failure of the test.
    const PowerModeMenu::Choice& choice(std::optional<PowerRole> role) const {
        for (const auto& choice : menu.choices()) {
            if (choice.role == role) {
                return choice;
            }
        }
        throw std::logic_error("no such row");
    }

    // The order of these members matters: the settings use the storage and the menu uses the
    // settings, so each must be built before its user and destroyed after it.
    MemorySettings storage;
    PowerSettings power{storage};
    int dimmingPagesOpened = 0;
    PowerModeMenu menu{power, [this] { ++dimmingPagesOpened; }};
    int changes = 0;
};

TEST_F(PowerModeMenuTest, WithoutASourceTheAutomaticRowIsChosenAndNamesTheBattery) {
    EXPECT_EQ(marks(), (std::vector{true, false, false, false}));
    EXPECT_EQ(choice(std::nullopt).row->control().text(),
              localized(UIString::automaticMode, {{"mode", localized(UIString::macBattery)}}));
    EXPECT_EQ(heading().detail().text(), durationText(PowerPreferences{}.batterySeconds));
    for (const auto& each : menu.choices()) {
        EXPECT_TRUE(each.item->isEnabled());
        if (each.role) {
            EXPECT_EQ(each.row->sizeHint(), QSize(powerRowMinimumWidth, controlRowHeight));
        }
    }
    // At the menu's font size the automatic title is wider than the narrowest row, which then
    // grows to show it whole.
    const auto& automatic = *static_cast<MenuRadioButton*>(&choice(std::nullopt).row->control());
    EXPECT_GE(automatic.parentWidget()->width(), powerRowMinimumWidth);
    // What is left of the button beside the mark and the gap must hold the title, measured in
    // fractions so that rounding hides no shortfall.
    EXPECT_GE(automatic.width() - MenuRadioButton::markSize - controlGap,
              QFontMetricsF(automatic.font()).horizontalAdvance(automatic.title()));
}

TEST_F(PowerModeMenuTest, TheHeadingFollowsTheOverrideWhileAutomaticNamesTheSourcesRole) {
    // The source is on wall power but the override says battery. The heading shows the delay in
    // force, the battery one, while the automatic row names wall, the mode that would apply
    // without the override.
    setUp(PowerRole::wall, PowerRole::battery);
    EXPECT_EQ(marks(), (std::vector{false, true, false, false}));
    EXPECT_EQ(heading().detail().text(), durationText(power.values().batterySeconds));
    EXPECT_EQ(choice(std::nullopt).row->control().text(),
              localized(UIString::automaticMode, {{"mode", localized(UIString::wallPower)}}));
    EXPECT_EQ(choice(std::nullopt).item->text(), choice(std::nullopt).row->control().text());
}

TEST_F(PowerModeMenuTest, AWallDelayOfNothingReadsAsNever) {
    setUp(PowerRole::wall, std::nullopt, 0);
    EXPECT_EQ(heading().detail().text(), localized(UIString::never));
    EXPECT_EQ(heading().accessibleDescription(), localized(UIString::neverDim));
}

TEST_F(PowerModeMenuTest, ItemAndRadioButtonChooseAlikeAndTheChosenRowChangesNothing) {
    menu.selectMode(choice(PowerRole::powerBank).item);
    EXPECT_EQ(power.values().menuOverride, PowerRole::powerBank);
    EXPECT_EQ(marks(), (std::vector{false, false, true, false}));

    choice(PowerRole::wall).row->control().click();
    EXPECT_EQ(power.values().menuOverride, PowerRole::wall);
    EXPECT_EQ(changes, 2);

    // The two choices above made two changes. Choosing the marked row again must add neither a
    // change nor a write.
    const int writes = storage.writes;
    choice(PowerRole::wall).row->control().click();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(storage.writes, writes);

    menu.selectMode(choice(std::nullopt).item);
    EXPECT_EQ(power.values().menuOverride, std::nullopt);
}

TEST_F(PowerModeMenuTest, TheHeadingOpensTheDimmingSettings) {
    menu.header()->trigger();
    EXPECT_EQ(dimmingPagesOpened, 1);
}

} // namespace
} // namespace velmora
