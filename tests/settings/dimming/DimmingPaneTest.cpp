// The Display Dimming pane against the real owner of its settings, and the power sources as the
// real monitor confirms them on the simulated Mac: each control clicked or typed into as the user
// does, and what was stored read back from the settings.

#include "settings/dimming/DimmingPane.h"

#include "harness/MemorySettings.h"
#include "model/DelayText.h"
#include "platform/PowerSourceMonitor.h"
#include "platform/USBNames.h"
#include "settings/dimming/CustomDelay.h"
#include "settings/dimming/DelayPicker.h"
#include "settings/dimming/DimmingRow.h"
#include "settings/dimming/DimmingTesting.h"
#include "settings/dimming/PowerSourceNameEditor.h"
#include "settings/dimming/PowerSourceRow.h"
#include "support/MainLoop.h"
#include "system/Bundle.h"
#include "system/simulated/SimulatedPower.h"
#include "system/simulated/SimulatedRegistry.h"
#include "ui/ActivityIndicator.h"
#include "ui/Environment.h"
#include "ui/PopUpButton.h"
#include "ui/WrappedText.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

namespace velmora {
namespace {

using Kind = PowerSource::Kind;

/// The width the pane gets in the narrowest settings window.
constexpr int narrowestPane = 745 - 198 - 1 - 2 * 26;

const PowerSource battery = {.id = {.kind = Kind::internalBattery}};

// The product is part of the identity, so another number gives a second adapter with the same name
// and voltages that counts as a different source.
PowerSource adapter(std::int64_t product = 0x7111) {
    return {.id = {.kind = Kind::external,
                   .vendor = 1452,
                   .product = product,
                   .millivolts = {5000, 9000, 15000, 20500}},
            .name = "96W USB-C Power Adapter",
            .dualRole = false,
            .unconstrained = true};
}

SavedPowerSource saved(const PowerSource& source, PowerRole role,
                       std::optional<QString> name = std::nullopt) {
    return {.source = source, .assignment = role, .customName = std::move(name)};
}

// Puts a real pane over real PowerSettings kept in memory. A control writes to the settings, the
// settings call back, and the pane shows the new values; a test then compares the stored
// preferences as a whole. Tests that check for stray writes call remember() before acting and
// expected() afterwards.
class DimmingPaneTest : public testing::Test {
protected:
    DimmingPaneTest() {
        settings.onChange = [this] { ++changes; };
        selection.setPane(SettingsPaneKind::dimming);
        new UiEnvironment(window, loop, [] { return false; });
        auto* layout = new QVBoxLayout(&window);
        // Adding the pane to the layout makes the window its parent, so the window deletes it and
        // the test must not.
        layout->addWidget(pane);
        layout->addStretch();
        window.resize(narrowestPane, 1400);
        window.show();
        window.activateWindow();
        // Focus and key tests need the active window, so the fixture waits for activation before
        // any test acts.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    /// Changes the preferences as something else than the pane does: the status menu, or the
    /// application noting a power source.
    void changeFromOutside(const std::function<void(PowerPreferences&)>& edit) {
        PowerPreferences values = settings.values();
        edit(values);
        settings.setValues(std::move(values));
    }

    void knowSources(std::vector<SavedPowerSource> sources) {
        changeFromOutside([&](PowerPreferences& values) { values.sources = std::move(sources); });
        // Setting up the sources is itself a change, so the count starts again here and later
        // checks see just what the test did. The write count of the storage is not reset.
        changes = 0;
    }

    /// The values that a change of the pane should have stored, starting from those before it.
    PowerPreferences expected(const std::function<void(PowerPreferences&)>& edit) const {
        // Starts from the snapshot and not from the current settings, so a field changed by
        // mistake shows up as a difference.
        PowerPreferences values = before;
        edit(values);
        return values;
    }

    // Must run after the setup and before the action under test; expected() builds on whatever was
    // saved here last.
    void remember() { before = settings.values(); }

    // Looked up again on each call, because the rows can change when sources come, go or move. An
    // index past the end throws instead of reading a wrong row.
    PowerSourceRow& row(std::size_t index) const { return *pane->sourceRows().at(index); }
    // Uses the numeric value of the role as the index, so the rows must stand in the order of the
    // enumeration. The test of the fresh preferences checks that for the three roles.
    DimmingRow& levels(PowerRole role) const { return *pane->levelRows().at(std::size_t(role)); }
    QComboBox& powerMode() const { return pane->powerModeSection().picker(); }

    // Call this only while the rename sheet is open; the editor lives inside it and goes with it.
    PowerSourceNameEditor& nameEditor() const {
        EXPECT_NE(pane->renameSheet(), nullptr);
        return *pane->renameSheet()->findChild<PowerSourceNameEditor*>();
    }

    QMessageBox& forgetAlert() const {
        EXPECT_NE(pane->forgetAlert(), nullptr);
        return *qobject_cast<QMessageBox*>(pane->forgetAlert());
    }

    // Compares the accessible name and not the visible text of the buttons. It has to return a
    // reference, so a missing button ends the test with an exception.
    QAbstractButton& alertButton(const QString& title) const {
        for (QAbstractButton* button : forgetAlert().buttons()) {
            if (button->accessibleName() == title) {
                return *button;
            }
        }
        throw std::logic_error("no such button");
    }

    static const USBNames& names() {
        // Loaded from the bundle on the first call and then shared by the tests of this process.
        static const USBNames bundled{Bundle(VELMORA_BUNDLE)};
        return bundled;
    }

    // Time moves only when a test advances it, so waiting for a confirmation takes no real time
    // and cannot be upset by a slow machine.
    MainLoop loop{MainLoop::Clock::manual};
    MemorySettings storage;
    PowerSettings settings{storage};
    int changes = 0;
    SettingsSelection selection;
    // Declared after the settings and the selection, so the window and the pane inside it are
    // destroyed while both still exist.
    QWidget window;
    DimmingPane* pane = new DimmingPane(settings, selection, names());
    PowerPreferences before;
};

// ---- Power mode ----

TEST_F(DimmingPaneTest, WithNoKnownSourceTheAutomaticModeIsTheBatteryAndTheSourceIsBeingChecked) {
    // Setting the override and dropping it again restores the starting values, so the checks below
    // see a pane that has already followed two changes.
    changeFromOutside([](PowerPreferences& values) { values.menuOverride = PowerRole::wall; });
    changeFromOutside([](PowerPreferences& values) { values.menuOverride.reset(); });

    EXPECT_EQ(itemTexts(powerMode()),
              (QStringList{
                  localized(UIString::automaticMode, {{"mode", localized(UIString::macBattery)}}),
                  localized(UIString::macBattery), localized(UIString::powerBank),
                  localized(UIString::wallPower)}));
    EXPECT_EQ(powerMode().currentIndex(), 0);
    EXPECT_EQ(pane->powerModeSection().helpLabel().text(), localized(UIString::automaticModeHelp));

    changeFromOutside([](PowerPreferences& values) { values.menuOverride = PowerRole::wall; });
    // isVisibleTo tells whether a widget would show inside the pane, whatever the state of the
    // window around it.
    EXPECT_TRUE(pane->checkingIndicator().isVisibleTo(pane));
    // A chosen mode alone does not bring up the notice: with no known source, the pane reports
    // that it is still checking.
    EXPECT_FALSE(pane->overrideNotice().isVisibleTo(pane));
    EXPECT_FALSE(pane->previousHeading().isVisibleTo(pane));
    EXPECT_FALSE(pane->sourcesHelp().isVisibleTo(pane));
    EXPECT_TRUE(pane->sourceRows().empty());
}

TEST_F(DimmingPaneTest, ChoosingAModeWritesOnlyTheOverrideAndTheHelpFollows) {
    // The notice about a chosen mode needs a known source, so one is entered first.
    knowSources({saved(battery, PowerRole::battery)});
    remember();
    choose(powerMode(), localized(UIString::wallPower));
    EXPECT_EQ(settings.values(),
              expected([](PowerPreferences& values) { values.menuOverride = PowerRole::wall; }));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(pane->powerModeSection().helpLabel().text(), localized(UIString::manualModeHelp));
    ASSERT_TRUE(pane->overrideNotice().isVisibleTo(pane));
    EXPECT_EQ(pane->overrideText().text(),
              localized(UIString::modeSelected, {{"mode", localized(UIString::wallPower)}}));

    // Chosen by index, because the text of the automatic item contains the role and changes with
    // it. It stores an empty override, not the role that it names.
    choose(powerMode(), 0);
    EXPECT_EQ(settings.values().menuOverride, std::nullopt);
    EXPECT_EQ(pane->powerModeSection().helpLabel().text(), localized(UIString::automaticModeHelp));
    EXPECT_FALSE(pane->overrideNotice().isVisibleTo(pane));
}

TEST_F(DimmingPaneTest, UseAutomaticDropsTheChosenMode) {
    knowSources({saved(battery, PowerRole::battery)});
    changeFromOutside([](PowerPreferences& values) { values.menuOverride = PowerRole::powerBank; });
    EXPECT_EQ(pane->useAutomaticButton().accessibleDescription(),
              localized(UIString::useAutomaticHelp));
    QTest::mouseClick(&pane->useAutomaticButton(), Qt::LeftButton);
    EXPECT_EQ(settings.values().menuOverride, std::nullopt);
    EXPECT_EQ(powerMode().currentIndex(), 0);
}

TEST_F(DimmingPaneTest, TheResetSwitchWritesOnlyItsFlag) {
    remember();
    QTest::mouseClick(&pane->powerModeSection().resetSwitch(), Qt::LeftButton);
    EXPECT_EQ(settings.values(),
              expected([](PowerPreferences& values) { values.resetOnChange = true; }));
    // The second click must restore the saved values exactly: the flag goes from off to on and
    // back, which makes two changes.
    QTest::mouseClick(&pane->powerModeSection().resetSwitch(), Qt::LeftButton);
    EXPECT_EQ(settings.values(), before);
    EXPECT_EQ(changes, 2);
}

TEST_F(DimmingPaneTest, AutomaticNamesTheRoleSavedForTheCurrentSourceNotTheInferredOne) {
    // The battery is saved with the wall role, so the saved role and the one expected of a battery
    // differ, and the automatic item shows which of them is used.
    knowSources({saved(battery, PowerRole::wall)});
    EXPECT_EQ(powerMode().itemText(0),
              localized(UIString::automaticMode, {{"mode", localized(UIString::wallPower)}}));

    // Reassigning the current source moves the automatic mode and the schedule with it.
    choose(row(0).rolePicker(), localized(UIString::powerBank));
    EXPECT_EQ(settings.values().sources.front().assignment, PowerRole::powerBank);
    EXPECT_EQ(powerMode().itemText(0),
              localized(UIString::automaticMode, {{"mode", localized(UIString::powerBank)}}));
    // No mode is chosen here, so the effective role comes from the assignment of the current
    // source.
    EXPECT_EQ(settings.values().effectiveRole(), PowerRole::powerBank);
}

TEST_F(DimmingPaneTest, AChangeFromTheMenuShowsAtOnceWithoutMovingTheFocus) {
    knowSources({saved(battery, PowerRole::battery)});
    levels(PowerRole::wall).dimDelayPicker().setFocus();
    // Records the widget that really has the focus, so that the same pointer can be compared after
    // the change.
    QWidget* focused = QApplication::focusWidget();
    // Taken as a baseline, because entering the source has already written to the storage.
    const int writes = storage.writes;

    changeFromOutside([](PowerPreferences& values) { values.menuOverride = PowerRole::wall; });
    // A further refresh with unchanged values must not write. If filling the controls were taken
    // for a choice of the user, the count below would rise by more than one.
    pane->refresh();

    EXPECT_EQ(powerMode().currentText(), localized(UIString::wallPower));
    EXPECT_TRUE(pane->overrideNotice().isVisibleTo(pane));
    EXPECT_EQ(QApplication::focusWidget(), focused);
    EXPECT_EQ(storage.writes, writes + 1) << "only the menu's own write";
}

TEST_F(DimmingPaneTest, AnOpenPopUpStaysOpenWhileTheValuesChange) {
    knowSources({saved(battery, PowerRole::battery)});
    QComboBox& level = levels(PowerRole::battery).levelPicker();
    level.showPopup();
    ASSERT_TRUE(level.view()->isVisible());
    // 45 seconds is not a preset, so another picker of the same row gets an additional item while
    // the list of levels is open. The next change adds a source, which alters the rows below as
    // well.
    changeFromOutside([](PowerPreferences& values) { values.batterySeconds = 45; });
    changeFromOutside([](PowerPreferences& values) { values.noteSource(adapter()); });
    EXPECT_TRUE(level.view()->isVisible());
    EXPECT_EQ(levels(PowerRole::battery).dimDelayPicker().currentText(), durationText(45));
    level.hidePopup();
}

// ---- Dimming target and levels ----

TEST_F(DimmingPaneTest, TheTargetPickerStoresTheChosenTargetAndReadsAnythingElseAsBoth) {
    EXPECT_EQ(itemTexts(pane->targetPicker()),
              (QStringList{localized(UIString::mac), localized(UIString::iPad),
                           localized(UIString::bothDisplays)}));
    EXPECT_EQ(pane->targetPicker().currentText(), localized(UIString::bothDisplays));
    EXPECT_EQ(pane->targetPicker().accessibleName(), localized(UIString::dimmingTarget));

    choose(pane->targetPicker(), localized(UIString::mac));
    EXPECT_EQ(settings.values().savedDimmingTarget, "mac");
    choose(pane->targetPicker(), localized(UIString::bothDisplays));
    EXPECT_EQ(settings.values().savedDimmingTarget, "both");

    // An unknown stored word is read as both displays, so the picker has a valid choice for
    // damaged or foreign data.
    changeFromOutside([](PowerPreferences& values) { values.savedDimmingTarget = "tablet"; });
    EXPECT_EQ(pane->targetPicker().currentText(), localized(UIString::bothDisplays));
}

TEST_F(DimmingPaneTest, TheLinkOpensTheDevicesPane) {
    QTest::mouseClick(&pane->devicesLink(), Qt::LeftButton);
    EXPECT_EQ(selection.pane(), SettingsPaneKind::devices);
    // Moving to another pane is not a preference, so the storage stays untouched.
    EXPECT_EQ(storage.writes, 0);
}

TEST_F(DimmingPaneTest, FreshPreferencesShowTheBuiltInLevelsAndDelaysOfEachRole) {
    struct Shown {
        QString level;
        QString dim;
        QString black;
    };
    // Wall power starts with a weaker dimming, 50%, after 300 seconds and has no black delay; the
    // battery and the power bank share 80%, 60 and 120 seconds.
    const std::pair<PowerRole, Shown> roles[] = {
        {PowerRole::battery, {"80%", durationText(60), durationText(120)}},
        {PowerRole::powerBank, {"80%", durationText(60), durationText(120)}},
        {PowerRole::wall, {"50%", durationText(300), localized(UIString::never)}},
    };
    ASSERT_EQ(pane->levelRows().size(), 3U);
    for (const auto& [role, shown] : roles) {
        // Confirms the order of the rows that levels() relies on.
        EXPECT_EQ(levels(role).role(), role);
        EXPECT_EQ(levels(role).levelPicker().currentText(), shown.level);
        EXPECT_EQ(levels(role).dimDelayPicker().currentText(), shown.dim);
        EXPECT_EQ(levels(role).blackDelayPicker().currentText(), shown.black);
    }
    // The help sets the names of the controls in bold, which needs rich text; as plain text the
    // tags would be visible.
    EXPECT_TRUE(pane->levelsHelp().textFormat() == Qt::RichText);
    EXPECT_TRUE(pane->levelsHelp().text().contains("<b>" + localized(UIString::dimBy) + "</b>"));
}

TEST_F(DimmingPaneTest, EachControlOfARowWritesOnlyItsOwnValue) {
    remember();
    choose(levels(PowerRole::powerBank).levelPicker(), "95%");
    EXPECT_EQ(settings.values(), expected([](PowerPreferences& values) {
                  // The map holds the changed role alone. The other roles get no entry, so they
                  // keep following the built-in levels instead of having today's values stored.
                  values.dimmingLevels = std::map<QString, std::int64_t>{{"powerBank", 95}};
              }));

    remember();
    choose(levels(PowerRole::wall).dimDelayPicker(), durationText(600));
    EXPECT_EQ(settings.values(),
              expected([](PowerPreferences& values) { values.wallSeconds = 600; }));

    remember();
    choose(levels(PowerRole::battery).blackDelayPicker(), localized(UIString::never));
    EXPECT_EQ(settings.values(), expected([](PowerPreferences& values) {
                  // No black delay is stored as an explicit 0. Dropping the entry instead would
                  // bring back the built-in 120 seconds of the battery.
                  values.blackDelays = std::map<QString, std::int64_t>{{"battery", 0}};
              }));
    EXPECT_EQ(changes, 3);
}

TEST_F(DimmingPaneTest, ACustomDelayIsStoredOnlyWhenItCounts) {
    DelayPicker& picker = levels(PowerRole::battery).dimDelayPicker();
    choose(picker, localized(UIString::custom));
    ASSERT_NE(picker.customSheet(), nullptr);
    EXPECT_EQ(settings.values().batterySeconds, 60) << "opening the sheet changes nothing";
    EXPECT_EQ(picker.currentText(), durationText(60));
    auto* content = picker.customSheet()->findChild<CustomDelay*>();
    content->field().selectAll();
    // 100000 is above the limit of 86400 seconds, so Return stores nothing and leaves the sheet
    // open. That is why the same content can be used for the second entry.
    QTest::keyClicks(&content->field(), "100000");
    QTest::keyClick(&content->field(), Qt::Key_Return);
    EXPECT_EQ(settings.values().batterySeconds, 60);
    EXPECT_EQ(content->previewLabel().text(), localized(UIString::secondsRange));

    content->field().selectAll();
    QTest::keyClicks(&content->field(), "45");
    QTest::keyClick(&content->field(), Qt::Key_Return);
    EXPECT_EQ(settings.values().batterySeconds, 45);
    EXPECT_EQ(picker.customSheet(), nullptr);
    EXPECT_EQ(picker.currentText(), durationText(45));
    // Opening the sheet, the refused entry and the accepted one together make a single change.
    EXPECT_EQ(changes, 1);
}

TEST_F(DimmingPaneTest, ACustomSheetStaysUsableWhenItsPickerIsDisabledMeanwhile) {
    DelayPicker& picker = levels(PowerRole::battery).blackDelayPicker();
    choose(picker, localized(UIString::custom));
    ASSERT_NE(picker.customSheet(), nullptr);
    // A dim delay of 0 disables the black picker of the same row while its sheet is still open.
    changeFromOutside([](PowerPreferences& values) { values.batterySeconds = 0; });
    EXPECT_FALSE(picker.isEnabled());
    // Qt hands the disabled state of a widget down to its children, so this shows that the open
    // sheet is not caught by it.
    EXPECT_TRUE(picker.customSheet()->isEnabled());

    auto* content = picker.customSheet()->findChild<CustomDelay*>();
    content->field().selectAll();
    QTest::keyClicks(&content->field(), "90");
    QTest::keyClick(&content->field(), Qt::Key_Return);
    // The entry is stored although the picker is disabled and the dim delay is still 0; it is
    // there when dimming is turned on again.
    EXPECT_EQ(settings.values().blackDelay(PowerRole::battery), 90);
}

// ---- Power sources ----

class DimmingPaneOnAMacBookTest : public DimmingPaneTest {
protected:
    // The base class has already built the settings and the pane, so the monitor can report into
    // them. Its first source arrives when the loop has been advanced past the confirmation delay,
    // not during construction.
    DimmingPaneOnAMacBookTest() { monitor.start(); }

    /// Runs the Mac from `source` until the monitor has confirmed it.
    void runFrom(SimulatedPower::Source source) {
        ASSERT_TRUE(power.setSource(source));
        // One millisecond more than the delay, so that the timer is certainly due. A shorter
        // advance would leave the source unconfirmed and the pane unchanged.
        loop.advance(PowerSourceMonitor::confirmationDelay + 1ms);
    }

    SimulatedRegistry registry;
    // Declared before the monitor, which uses the loop, the registry and this object and must be
    // destroyed before them.
    SimulatedPower power{loop, registry, SimulatedPower::Model::macBook};
    PowerSourceMonitor monitor{
        loop, power, registry, [this](const PowerSource& source) {
            // As the application notes every confirmed source.
            changeFromOutside([&](PowerPreferences& values) { values.noteSource(source); });
        }};
};

TEST_F(DimmingPaneOnAMacBookTest, ANewSourceShowsAtOnceAndTheEarlierOneKeepsItsRow) {
    EXPECT_TRUE(pane->checkingIndicator().isVisibleTo(pane));
    loop.advance(PowerSourceMonitor::confirmationDelay + 1ms);
    ASSERT_EQ(pane->sourceRows().size(), 1U);
    // Kept as a pointer to show later that the row of the battery moved from index 0 to index 1 as
    // the same widget, and was not built anew.
    PowerSourceRow* batteryRow = &row(0);
    EXPECT_FALSE(pane->checkingIndicator().isVisibleTo(pane));
    EXPECT_TRUE(batteryRow->isCurrent());
    EXPECT_EQ(batteryRow->reasonLabel().text(), localized(UIString::internalBatteryReason));
    // The current source cannot be forgotten, so its row hides the button. The button appears once
    // another source has taken the first place.
    EXPECT_FALSE(batteryRow->forgetButton().isVisibleTo(batteryRow));

    // With a mode chosen and the reset on, the new source brings back the automatic mode.
    choose(powerMode(), localized(UIString::macBattery));
    QTest::mouseClick(&pane->powerModeSection().resetSwitch(), Qt::LeftButton);
    runFrom(SimulatedPower::Source::wall);

    ASSERT_EQ(pane->sourceRows().size(), 2U);
    EXPECT_EQ(&row(1), batteryRow);
    EXPECT_FALSE(batteryRow->isCurrent());
    EXPECT_TRUE(batteryRow->forgetButton().isVisibleTo(batteryRow));
    EXPECT_TRUE(row(0).isCurrent());
    EXPECT_EQ(row(0).nameLabel().text(), "96W USB-C Power Adapter");
    EXPECT_EQ(row(0).rolePicker().currentText(), localized(UIString::wallPower));
    EXPECT_TRUE(pane->previousHeading().isVisibleTo(pane));
    // Noting the wall adapter cleared the chosen battery mode because the reset was on, so the
    // role of the new source decides again.
    EXPECT_EQ(settings.values().menuOverride, std::nullopt);
    EXPECT_EQ(powerMode().currentText(),
              localized(UIString::automaticMode, {{"mode", localized(UIString::wallPower)}}));
    EXPECT_FALSE(pane->overrideNotice().isVisibleTo(pane));
    EXPECT_FALSE(pane->sourcesHelp().isVisibleTo(pane)) << "one external source only";

    runFrom(SimulatedPower::Source::bank);
    ASSERT_EQ(pane->sourceRows().size(), 3U);
    // The help appears with the second external source: the adapter and the power bank count, the
    // battery does not.
    EXPECT_TRUE(pane->sourcesHelp().isVisibleTo(pane));
    EXPECT_EQ(row(0).rolePicker().currentText(), localized(UIString::powerBank));
}

TEST_F(DimmingPaneTest, ReassigningAnEarlierSourceChangesOnlyItsRoleAndHidesItsReason) {
    // The first entry is the current source, so the battery at index 1 is an earlier one and has a
    // forget button.
    knowSources({saved(adapter(), PowerRole::wall), saved(battery, PowerRole::battery)});
    EXPECT_TRUE(row(1).reasonLabel().isVisibleTo(&row(1)));
    remember();
    choose(row(1).rolePicker(), localized(UIString::wallPower));
    EXPECT_EQ(settings.values(), expected([](PowerPreferences& values) {
                  values.sources[1].assignment = PowerRole::wall;
              }));
    // The reason explains why a battery has the battery role, and no longer fits once the user
    // picks wall power. The line around it has to stay, because it also holds the forget button.
    EXPECT_FALSE(row(1).reasonLabel().isVisibleTo(&row(1)));
    EXPECT_TRUE(row(1).reasonLine().isVisibleTo(&row(1))) << "the forget button stays";
}

TEST_F(DimmingPaneTest, RenamingStoresTheTrimmedNameAndAnEmptyOneBringsBackTheDerivedName) {
    knowSources({saved(adapter(), PowerRole::wall), saved(battery, PowerRole::battery)});
    QTest::mouseClick(&row(0).renameButton(), Qt::LeftButton);
    ASSERT_NE(pane->renameSheet(), nullptr);
    EXPECT_EQ(pane->renaming()->source.id, adapter().id);
    // The source has no name of its own, so the field is empty and the derived name appears as the
    // placeholder. Filled in as text, it would be saved as a custom name on Return.
    EXPECT_EQ(nameEditor().field().text(), "");
    EXPECT_EQ(nameEditor().field().placeholderText(), "96W USB-C Power Adapter");
    EXPECT_EQ(nameEditor().hint().text(),
              localized(UIString::renameSourceHint, {{"source", "96W USB-C Power Adapter"}}));
    EXPECT_EQ(pane->renameSheet()->focusWidget(), &nameEditor().field());

    QTest::keyClicks(&nameEditor().field(), "  Desk\t ");
    QTest::keyClick(&nameEditor().field(), Qt::Key_Return);
    EXPECT_EQ(pane->renameSheet(), nullptr);
    // The pane must also let go of the source that was being renamed, not just close the sheet.
    EXPECT_EQ(pane->renaming(), std::nullopt);
    EXPECT_EQ(settings.values().sources[0].customName, "Desk");
    EXPECT_EQ(row(0).nameLabel().text(), "Desk");

    QTest::mouseClick(&row(0).renameButton(), Qt::LeftButton);
    EXPECT_EQ(nameEditor().field().text(), "Desk");
    // The field now starts with the saved name, so it is selected for the spaces to replace it.
    // Without this they would be added to Desk and trimmed away, and the name would stay.
    nameEditor().field().selectAll();
    QTest::keyClicks(&nameEditor().field(), "   ");
    QTest::mouseClick(&nameEditor().saveButton(), Qt::LeftButton);
    // Three spaces trim to nothing, which removes the custom name instead of storing an empty one;
    // the row can then fall back to the derived name.
    EXPECT_EQ(settings.values().sources[0].customName, std::nullopt);
    EXPECT_EQ(row(0).nameLabel().text(), "96W USB-C Power Adapter");
}

TEST_F(DimmingPaneTest, CancelAndEscapeLeaveTheNameAsItWas) {
    knowSources({saved(battery, PowerRole::battery, "Laptop")});
    remember();
    QTest::mouseClick(&row(0).renameButton(), Qt::LeftButton);
    QTest::keyClicks(&nameEditor().field(), " edited");
    QTest::keyClick(&nameEditor().field(), Qt::Key_Escape);
    EXPECT_EQ(pane->renameSheet(), nullptr);

    QTest::mouseClick(&row(0).renameButton(), Qt::LeftButton);
    QTest::keyClicks(&nameEditor().field(), " edited");
    QTest::mouseClick(&nameEditor().cancelButton(), Qt::LeftButton);
    EXPECT_EQ(pane->renameSheet(), nullptr);
    EXPECT_EQ(settings.values(), before);
    // The setup reset the count, so zero shows that neither way out wrote even the old name back.
    EXPECT_EQ(changes, 0);
}

TEST_F(DimmingPaneTest, ANameFromOutsideIsPlainTextAndALongOneNeitherWidensNorBreaksThePane) {
    const QString markup = "<b>A&B</b>";
    // 320 letters without a space, so the text cannot wrap between words and its natural width is
    // far beyond the pane.
    const QString longName = QString("Long").repeated(80);
    knowSources(
        {saved(adapter(), PowerRole::wall, longName), saved(battery, PowerRole::battery, markup)});
    QApplication::processEvents();
    EXPECT_EQ(row(1).nameLabel().text(), markup);
    // The accessible name carries the full name, however much of it fits in the row.
    EXPECT_EQ(row(0).nameLabel().accessibleName(), longName);
    EXPECT_LE(pane->minimumSizeHint().width(), narrowestPane);
    // Checks the layout inside the row as well: the pane could have the right width while the name
    // ran under the role picker.
    EXPECT_LE(row(0).nameLabel().geometry().right(), row(0).rolePicker().geometry().left());

    QTest::mouseClick(&row(1).forgetButton(), Qt::LeftButton);
    // A message box guesses the format of its text by default and would take the tags for bold
    // type, so plain text is set for names that come from outside.
    EXPECT_EQ(forgetAlert().textFormat(), Qt::PlainText);
    EXPECT_EQ(forgetAlert().text(), localized(UIString::forgetSource, {{"source", markup}}));
    QTest::mouseClick(&alertButton(localized(UIString::cancel)), Qt::LeftButton);
}

TEST_F(DimmingPaneTest, ForgettingAsksFirstAndRemovesEveryEntryOfTheSourceButNeverTheCurrent) {
    const SavedPowerSource earlier = saved(battery, PowerRole::battery, "Laptop");
    // Four entries but three different sources: the battery is saved twice and has one row.
    knowSources({saved(adapter(), PowerRole::wall), earlier, saved(adapter(4776), PowerRole::wall),
                 earlier});
    ASSERT_EQ(pane->sourceRows().size(), 3U) << "a source is listed once";
    EXPECT_FALSE(row(0).forgetButton().isVisibleTo(&row(0)));

    QTest::mouseClick(&row(1).forgetButton(), Qt::LeftButton);
    // The pane keeps the whole entry while it asks, since the alert needs the name and the removal
    // needs the source.
    EXPECT_EQ(pane->forgetting(), earlier);
    EXPECT_EQ(forgetAlert().text(), localized(UIString::forgetSource, {{"source", "Laptop"}}));
    EXPECT_EQ(forgetAlert().informativeText(), localized(UIString::forgetSourceHelp));
    QTest::mouseClick(&alertButton(localized(UIString::cancel)), Qt::LeftButton);
    EXPECT_EQ(pane->forgetAlert(), nullptr);
    EXPECT_EQ(pane->forgetting(), std::nullopt);
    // Cancelling leaves both battery entries in place, so the second attempt below starts from the
    // same four.
    EXPECT_EQ(settings.values().sources.size(), 4U);
    EXPECT_EQ(changes, 0);

    QTest::mouseClick(&row(1).forgetButton(), Qt::LeftButton);
    QTest::mouseClick(&alertButton(localized(UIString::forget)), Qt::LeftButton);
    EXPECT_EQ(pane->forgetAlert(), nullptr);
    // One confirmation removes both battery entries, 4 - 2 = 2. Removing just the first would make
    // the row come back from the second.
    ASSERT_EQ(settings.values().sources.size(), 2U);
    // The second adapter has the same name as the current one but another product, so it moves up
    // from index 2 to 1 and survives.
    EXPECT_EQ(settings.values().sources[1].source.id, adapter(4776).id);
    ASSERT_EQ(pane->sourceRows().size(), 2U);
    EXPECT_EQ(row(1).entry().source.id, adapter(4776).id);
}

TEST_F(DimmingPaneTest, ASourceForgottenWhileItsSheetIsOpenStaysForgotten) {
    knowSources({saved(adapter(), PowerRole::wall), saved(battery, PowerRole::battery)});
    QTest::mouseClick(&row(1).renameButton(), Qt::LeftButton);
    ASSERT_NE(pane->renameSheet(), nullptr);
    // Removes the row whose button opened the sheet, while the sheet stays open. The editor must
    // not depend on that row.
    changeFromOutside([](PowerPreferences& values) { values.forgetSource(battery.id); });
    ASSERT_EQ(pane->sourceRows().size(), 1U);
    QApplication::processEvents();

    QTest::keyClicks(&nameEditor().field(), "Laptop");
    QTest::keyClick(&nameEditor().field(), Qt::Key_Return);
    EXPECT_EQ(pane->renameSheet(), nullptr);
    // Saving looks for a source that is gone, so it must not add it again. The adapter left in the
    // list must not get the name either, which the next check covers.
    ASSERT_EQ(settings.values().sources.size(), 1U);
    EXPECT_EQ(settings.values().sources[0].customName, std::nullopt);
}

TEST_F(DimmingPaneTest, TheKeyboardReachesEveryControlAndEachHasItsName) {
    knowSources({saved(adapter(), PowerRole::wall), saved(battery, PowerRole::battery)});
    // With a mode chosen the notice is visible, and with it the button back to automatic, which
    // Tab could not reach while hidden.
    changeFromOutside([](PowerPreferences& values) { values.menuOverride = PowerRole::wall; });
    std::vector<QWidget*> wanted = {&powerMode(), &pane->powerModeSection().resetSwitch(),
                                    &pane->targetPicker(), &pane->devicesLink(),
                                    &pane->useAutomaticButton()};
    for (DimmingRow* line : pane->levelRows()) {
        wanted.insert(wanted.end(),
                      {&line->levelPicker(), &line->dimDelayPicker(), &line->blackDelayPicker()});
    }
    for (PowerSourceRow* source : pane->sourceRows()) {
        wanted.insert(wanted.end(), {&source->renameButton(), &source->rolePicker()});
    }
    // Only the second row is listed with its forget button, because the first row is the current
    // source and hides its own.
    wanted.push_back(&row(1).forgetButton());

    powerMode().setFocus();
    std::set<QWidget*> reached;
    // The list holds 5 + 9 + 4 + 1 = 19 controls, and Tab wraps round at the end of the window, so
    // 60 steps leave room for other widgets that take the focus. The order of the controls is not
    // checked.
    for (int step = 0; step < 60; ++step) {
        reached.insert(QApplication::focusWidget());
        // Sent to whatever has the focus now, so each step goes on from where the last one landed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (QWidget* control : wanted) {
        EXPECT_TRUE(reached.contains(control)) << control->accessibleName().toStdString();
        // Prints the class of the widget, since a control that fails here has no name to print.
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
    }
}

} // namespace
} // namespace velmora
