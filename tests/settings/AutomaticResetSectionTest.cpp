/*
 * Drives one section widget through a small owner struct that stands in for the real settings. The
 * section holds no values of its own here: it reads the help text, the choice and the reset flag
 * through callbacks and writes back through two others, which count each call. The tests act on
 * the picker or the switch, then compare the owner's values and counters with what the widgets
 * show. When a test changes the owner directly, it must call `refresh()` before the widgets
 * follow.
 */
#include "settings/AutomaticResetSection.h"

#include "harness/Testing.h"
#include "settings/dimming/DimmingTesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <optional>

namespace velmora {
namespace {

/// An owner of the two values, which may refuse a choice as a real owner does.
struct Owner {
    std::optional<int> choice;
    bool reset = false;
    bool refuses = false;
    bool longHelp = false;
    int choiceWrites = 0;
    int resetWrites = 0;
};

class AutomaticResetSectionTest : public testing::Test {
protected:
    using Section = AutomaticResetSection<std::optional<int>>;

    // Declared before the section, whose callbacks capture `this` and read the owner, so the owner
    // exists first and is destroyed last.
    Owner owner;
    Section section{{
        .title = UIString::powerMode,
        .help =
            [this] {
                if (owner.longHelp) {
                    return UIString::dimmingIntro;
                }
                return owner.choice ? UIString::manualModeHelp : UIString::automaticModeHelp;
            },
        .selection = [this] { return owner.choice; },
        .select =
            [this](const std::optional<int>& value) {
                ++owner.choiceWrites;
                // The write is counted even when refused, so a test can tell a refused choice from
                // one that was not passed on.
                if (!owner.refuses) {
                    owner.choice = value;
                }
            },
        .resetTitle = UIString::resetMode,
        .reset = [this] { return owner.reset; },
        .setReset =
            [this](bool on) {
                ++owner.resetWrites;
                owner.reset = on;
            },
        .options =
            [] {
                // The row order gives the indexes used below: row 0 is no choice, row 1 stores 1
                // and row 2 stores 2.
                return std::vector<Section::Option>{{localized(UIString::automatic), std::nullopt},
                                                    {localized(UIString::mac), 1},
                                                    {localized(UIString::iPad), 2}};
            },
    }};

    void pick(int index) { choose(section.picker(), index); }
};

TEST_F(AutomaticResetSectionTest, ShowsTheCallersTextsAndValues) {
    EXPECT_EQ(section.heading().text(), localized(UIString::powerMode));
    EXPECT_EQ(section.helpLabel().text(), localized(UIString::automaticModeHelp));
    EXPECT_EQ(section.picker().accessibleName(), localized(UIString::powerMode));
    EXPECT_EQ(section.resetSwitch().accessibleName(), localized(UIString::resetMode));
    ASSERT_EQ(section.picker().count(), 3);
    EXPECT_EQ(section.picker().itemText(1), localized(UIString::mac));
    EXPECT_EQ(section.picker().currentIndex(), 0);
    EXPECT_FALSE(section.resetSwitch().isChecked());
}

TEST_F(AutomaticResetSectionTest, PickingWritesOnlyTheSelectionAndTheHelpFollows) {
    pick(2);
    EXPECT_EQ(owner.choice, 2);
    EXPECT_EQ(owner.choiceWrites, 1);
    EXPECT_EQ(owner.resetWrites, 0);
    EXPECT_EQ(section.helpLabel().text(), localized(UIString::manualModeHelp));

    pick(0);
    EXPECT_EQ(owner.choice, std::nullopt);
    EXPECT_EQ(section.helpLabel().text(), localized(UIString::automaticModeHelp));
}

TEST_F(AutomaticResetSectionTest, TheSwitchWritesOnlyTheResetFlag) {
    QTest::mouseClick(&section.resetSwitch(), Qt::LeftButton);
    EXPECT_TRUE(owner.reset);
    EXPECT_EQ(owner.resetWrites, 1);
    EXPECT_EQ(owner.choiceWrites, 0);

    // The key goes to the switch itself, so it gets the focus first; the second toggle then brings
    // the flag from true back to false.
    section.resetSwitch().setFocus();
    QTest::keyClick(&section.resetSwitch(), Qt::Key_Space);
    EXPECT_EQ(owner.resetWrites, 2);
    EXPECT_FALSE(owner.reset);
}

TEST_F(AutomaticResetSectionTest, ARefusedChoiceSnapsBackAndARefreshWritesNothing) {
    owner.refuses = true;
    pick(1);
    EXPECT_EQ(owner.choiceWrites, 1);
    // The owner still holds no choice, so the picker goes back to row 0 although row 1 was picked.
    EXPECT_EQ(section.picker().currentIndex(), 0);

    owner.refuses = false;
    owner.choice = 2;
    owner.reset = true;
    // The values were changed behind the section's back. A refresh must move the picker and the
    // switch without calling the setters, hence one choice write from the earlier pick and no
    // reset write.
    section.refresh();
    EXPECT_EQ(section.picker().currentIndex(), 2);
    EXPECT_TRUE(section.resetSwitch().isChecked());
    EXPECT_EQ(owner.choiceWrites, 1);
    EXPECT_EQ(owner.resetWrites, 0);
}

TEST_F(AutomaticResetSectionTest, ALongHelpWrapsAndThePickerKeepsTheTrailingEdge) {
    owner.longHelp = true;
    section.refresh();
    constexpr int narrow = 300;
    section.resize(narrow, section.heightForWidth(narrow));
    section.show();
    QApplication::processEvents();
    const QLabel& help = section.helpLabel();
    EXPECT_GT(help.height(), 2 * help.fontMetrics().height()) << "three lines at least";
    EXPECT_LE(help.geometry().right(), narrow);
    EXPECT_EQ(section.heading().height(), section.heading().fontMetrics().height());
    // Both boxes are mapped to the section's coordinates, because either widget may sit in a
    // nested parent and their own positions would not compare.
    const QRect picker(section.picker().mapTo(&section, QPoint()), section.picker().size());
    const QRect helpBox(help.mapTo(&section, QPoint()), help.size());
    EXPECT_EQ(picker.right(), helpBox.right());
}

} // namespace
} // namespace velmora
