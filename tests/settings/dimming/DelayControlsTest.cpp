// The controls of one power role's dimming: the delay pop-up with its custom sheet, and the row
// of the levels table, each bound to a value that the test owns and watches.

#include "model/DelayText.h"
#include "settings/dimming/CustomDelay.h"
#include "settings/dimming/DelayPicker.h"
#include "settings/dimming/DimmingRow.h"
#include "settings/dimming/DimmingTesting.h"
#include "ui/ControlStyle.h"
#include "ui/Labels.h"
#include "ui/PopUpButton.h"

#include <QApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <cstdint>
#include <vector>

namespace velmora {
namespace {

/// A delay held by the test, which counts the writes it gets.
struct Owned {
    std::int64_t value = 0;
    int writes = 0;

    // The closures hold a pointer to this Owned, so it must stay in place and outlive the control
    // that gets the binding. The tests declare it before the picker or row, which destroys it
    // after them.
    Binding<std::int64_t> binding() {
        return {.get = [this] { return value; },
                .set =
                    [this](const std::int64_t& seconds) {
                        // A call counts even when the value stays the same, so a needless write of
                        // the current delay shows up in the tests that expect no change in the
                        // count.
                        ++writes;
                        value = seconds;
                    }};
    }
};

// Keeps the order of DelayPicker::presets, so comparing whole lists checks the order of the items
// as well as their presence.
QStringList presetTexts() {
    QStringList texts;
    for (const std::int64_t preset : DelayPicker::presets) {
        texts.push_back(durationText(preset));
    }
    return texts;
}

// The expected list is the presets, then the extra item if there is one, then the fixed tail. For
// 45, which is not a preset, durationText(45) stands between the presets and the tail; for 60
// nothing is added, because its item is already there.
TEST(DelayPickerItems, ListAPresetOrNoDelayOnceAndAnyOtherDelayAsItsOwnItem) {
    const QStringList tail = {"-", localized(UIString::custom), localized(UIString::never)};
    struct Case {
        std::int64_t selection;
        QStringList extra;
        // The value behind the current item, which differs from the selection for the damaged
        // ones: -5 is shown as 0.
        std::int64_t shown;
    };
    const Case cases[] = {
        {60, {}, 60},
        {0, {}, 0},
        {45, {durationText(45)}, 45},
        {86400, {durationText(86400)}, 86400},
        // A damaged store: no delay at all, which reads as never and is not offered as custom.
        {-1, {}, 0},
        {-5, {}, 0},
    };
    for (const Case& each : cases) {
        Owned delay{.value = each.selection};
        DelayPicker picker(PowerRole::battery, DimmingStage::dim, delay.binding());
        EXPECT_EQ(itemTexts(picker), presetTexts() + each.extra + tail) << each.selection;
        EXPECT_EQ(picker.currentData().toLongLong(), each.shown) << each.selection;
        // Showing a damaged value must not repair it in the store: with -5 the picker shows 0, but
        // the owner still holds -5 because nothing was written.
        EXPECT_EQ(delay.writes, 0);
    }
}

TEST(DelayPicker, NamesItsRoleAndStageAndExplainsNever) {
    Owned delay{.value = 60};
    DelayPicker picker(PowerRole::powerBank, DimmingStage::black, delay.binding());
    // The spoken name joins the role with the name of the delay, so that pickers of different rows
    // and columns can be told apart without seeing the table.
    EXPECT_EQ(picker.accessibleName(), localized(UIString::dimmingControlLabel,
                                                 {{"mode", localized(UIString::powerBank)},
                                                  {"control", localized(UIString::goBlackAfter)}}));
    EXPECT_EQ(picker.accessibleDescription(),
              localized(UIString::blackTimerHelp, {{"never", localized(UIString::never)}}));
    EXPECT_EQ(picker.width(), DelayPicker::pickerWidth);
}

TEST(DelayPicker, ShowsADelayOfMinutesAndSecondsWhole) {
    // The text has the room that the pop-up's width leaves after its chevrons, as on a Mac.
    Owned delay{.value = 90};
    DelayPicker picker(PowerRole::battery, DimmingStage::dim, delay.binding());
    // The room for the text depends on the style, so the style is applied and the widget polished
    // before shownText is read. Measured earlier, the result could belong to another font or other
    // margins.
    applyControlStyle(picker);
    picker.ensurePolished();
    EXPECT_EQ(picker.shownText(), durationText(90));
}

TEST(DelayPicker, HoveringGivesADelayCutShortWholeAndThenTheHelp) {
    const QString help = localized(UIString::dimTimerHelp, {{"never", localized(UIString::never)}});
    // 29 minutes 59 seconds and 59 minutes 59 seconds have texts too long for the picker, while
    // one minute fits. The two kinds take different branches below.
    for (const std::int64_t seconds : {1799, 3599, 60}) {
        SCOPED_TRACE(seconds);
        Owned delay{.value = seconds};
        DelayPicker picker(PowerRole::battery, DimmingStage::dim, delay.binding());
        applyControlStyle(picker);
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        QHelpEvent hover(QEvent::ToolTip, {10, 10}, picker.mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(&picker, &hover);
        // The tip is one object shared by the whole application, so its text is copied before it
        // is hidden for the next pass. With no visible tip the copy is empty and the comparison
        // below fails.
        const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        if (seconds == 60) {
            EXPECT_EQ(picker.shownText(), durationText(seconds));
            EXPECT_EQ(tip, plainToolTip(help)) << "a delay shown whole: the help alone";
        } else {
            // Checks the premise of this branch: if the text fitted, the two-part tip of delay,
            // line break and help would not be what the picker has to show.
            ASSERT_NE(picker.shownText(), durationText(seconds)) << "the picker is too narrow";
            EXPECT_EQ(tip, plainToolTip(durationText(seconds) + '\n' + help));
        }
    }
}

TEST(DelayPicker, ChoosingAPresetReplacesTheCustomItemAndNeverStoresNothing) {
    Owned delay{.value = 45};
    DelayPicker picker(PowerRole::wall, DimmingStage::dim, delay.binding());

    // The item for 45 exists only while 45 is the value. Once 60 is stored the list has no such
    // item, so the old custom delay cannot be picked again from it.
    choose(picker, durationText(60));
    EXPECT_EQ(delay.value, 60);
    EXPECT_EQ(itemTexts(picker).count(durationText(45)), 0);

    choose(picker, localized(UIString::never));
    EXPECT_EQ(delay.value, 0);
    EXPECT_EQ(delay.writes, 2);

    // The delay in force again writes nothing.
    choose(picker, localized(UIString::never));
    EXPECT_EQ(delay.writes, 2);
}

TEST(DelayPicker, TheScrollWheelAndArrowKeysOfAClosedPickerChangeNothing) {
    Owned delay{.value = 60};
    DelayPicker picker(PowerRole::battery, DimmingStage::dim, delay.binding());
    picker.show();
    // A delta of -120 is one notch downwards, which on a plain QComboBox would select the next
    // item and so store another delay.
    QWheelEvent wheel(QPointF(10, 10), picker.mapToGlobal(QPointF(10, 10)), {}, {0, -120},
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&picker, &wheel);
    // End would jump to the last item of a closed QComboBox. Here that item is the one for no
    // delay, so a stray key would turn dimming off.
    QTest::keyClick(&picker, Qt::Key_End);
    EXPECT_EQ(picker.currentData().toLongLong(), 60);
    EXPECT_EQ(delay.writes, 0);

    // Down opens the list instead of stepping through it, and closing the list without a choice
    // leaves the write count at zero.
    QTest::keyClick(&picker, Qt::Key_Down);
    EXPECT_TRUE(picker.view()->isVisible());
    picker.hidePopup();
    EXPECT_EQ(delay.writes, 0);
}

class CustomDelayTest : public testing::Test {
protected:
    /// Chooses the custom item of a picker for `stage` that holds `stored`.
    QDialog& openSheet(std::int64_t stored, DimmingStage stage = DimmingStage::dim) {
        // Sets the value directly and not through the binding, so the write count covers just what
        // the picker and its sheet do.
        delay.value = stored;
        // The new picker is built before the old one is destroyed, and both are bound to the same
        // delay. A test can therefore open a second sheet without closing the first.
        picker = std::make_unique<DelayPicker>(PowerRole::battery, stage, delay.binding());
        picker->show();
        choose(*picker, localized(UIString::custom));
        EXPECT_NE(picker->customSheet(), nullptr);
        return *picker->customSheet();
    }

    // Needs an open sheet: customSheet() is null once an entry is applied or cancelled, so the
    // content must be looked up before that and not kept for later.
    CustomDelay& content() const { return *picker->customSheet()->findChild<CustomDelay*>(); }
    QLineEdit& field() const { return content().field(); }

    /// Replaces the field's text key by key, digits of any script included.
    void type(const QString& text) {
        field().selectAll();
        QTest::keyClick(&field(), Qt::Key_Backspace);
        for (const QChar character : text) {
            // The character travels as the text of the event and not as a key code, so digits
            // without a Qt::Key of their own, such as the Arabic-Indic ones, also reach the field.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
            QApplication::sendEvent(&field(), &press);
        }
    }

    // Declared before the picker so that it is destroyed after it; the picker's binding points
    // here.
    Owned delay;
    std::unique_ptr<DelayPicker> picker;
};

TEST_F(CustomDelayTest, OpensWithoutAChangeAndStartsFromTheStoredDelay) {
    openSheet(45);
    EXPECT_EQ(delay.writes, 0);
    EXPECT_EQ(picker->currentData().toLongLong(), 45) << "the custom item never becomes the choice";
    EXPECT_EQ(field().text(), "45");
    EXPECT_EQ(picker->customSheet()->focusWidget(), &field());
    picker->customSheet()->reject();

    openSheet(0);
    // A stored 0 means no delay, so the field starts empty instead of showing a number that could
    // not be applied. The preview gives the accepted range and the apply button stays disabled.
    EXPECT_EQ(field().text(), "");
    EXPECT_EQ(content().previewLabel().text(), localized(UIString::secondsRange));
    EXPECT_FALSE(content().applyButton().isEnabled());

    openSheet(7200);
    EXPECT_EQ(field().text(), "7200") << "no group separator";
}

TEST_F(CustomDelayTest, ReturnAppliesOnlyAnEntryThatCounts) {
    struct Case {
        QString text;
        std::optional<std::int64_t> seconds;
    };
    // The accepted range is tried at both ends: 1 and 86400 count, 0 and 86401 do not. Fractions,
    // signs and a leading space are refused as a whole and not cut down to the digits in them.
    const Case cases[] = {
        {"90", 90},
        {"86400", 86400},
        {"1", 1},
        // Arabic-Indic digits for 120.
        {QString::fromUtf8("\u0661\u0662\u0660"), 120},
        {"0", std::nullopt},
        {"86401", std::nullopt},
        {"1.5", std::nullopt},
        {"-5", std::nullopt},
        {" 90", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& each : cases) {
        // A guarded pointer, because an accepted entry closes the sheet and may delete it. The
        // visibility check below then sees null instead of a dangling pointer.
        const QPointer<QDialog> sheet = &openSheet(60);
        type(each.text);
        EXPECT_EQ(content().previewLabel().text(),
                  each.seconds ? durationText(*each.seconds) : localized(UIString::secondsRange))
            << each.text.toStdString();
        EXPECT_EQ(content().applyButton().isEnabled(), each.seconds.has_value());

        QTest::keyClick(&field(), Qt::Key_Return);
        // A refused entry leaves the 60 that the sheet was opened with, and the sheet stays open
        // for another try.
        EXPECT_EQ(delay.value, each.seconds.value_or(60)) << each.text.toStdString();
        EXPECT_EQ(sheet && sheet->isVisible(), !each.seconds) << each.text.toStdString();
        if (each.seconds) {
            EXPECT_EQ(picker->currentText(), durationText(*each.seconds));
            EXPECT_EQ(picker->customSheet(), nullptr);
        }
        // Resets the value and the count in the same object, so the binding of the picker still in
        // place remains valid. A sheet left open by a refused entry gives way when the next case
        // opens its own.
        delay = {};
    }
}

TEST_F(CustomDelayTest, EscapeAndCancelLeaveTheDelayAsItWas) {
    openSheet(45);
    type("90");
    QTest::keyClick(&field(), Qt::Key_Escape);
    EXPECT_EQ(picker->customSheet(), nullptr);

    openSheet(45);
    type("90");
    QTest::mouseClick(&content().cancelButton(), Qt::LeftButton);
    EXPECT_EQ(picker->customSheet(), nullptr);
    EXPECT_EQ(delay.value, 45);
    // The count runs on through both halves of the test, so zero here covers Escape as well as the
    // cancel button.
    EXPECT_EQ(delay.writes, 0);
    EXPECT_EQ(picker->currentText(), durationText(45));
}

TEST_F(CustomDelayTest, OnlyTheBlackDelaySheetSaysWhereItCountsFrom) {
    // Searches the sheet that is open at the time of the call, so one lambda serves both sheets. A
    // label that exists but is hidden does not count as saying it.
    const auto saysIt = [this] {
        for (const QLabel* label : content().findChildren<QLabel*>()) {
            if (label->text() == localized(UIString::blackDelayHelp) && label->isVisible()) {
                return true;
            }
        }
        return false;
    };
    openSheet(120, DimmingStage::black);
    EXPECT_TRUE(saysIt());
    picker->customSheet()->reject();
    openSheet(60, DimmingStage::dim);
    EXPECT_FALSE(saysIt());
}

class DimmingRowTest : public testing::Test {
protected:
    // The three values come before the row, which is bound to them and must be destroyed first.
    // The level uses the same type as the delays, although it holds a percentage and not seconds.
    Owned level{.value = 80};
    Owned dimDelay{.value = 60};
    Owned blackDelay{.value = 120};
    DimmingRow row{PowerRole::battery, level.binding(), dimDelay.binding(), blackDelay.binding()};
};

TEST_F(DimmingRowTest, OffersTheAcceptedLevelsAsPercentagesAndWritesTheChosenOne) {
    EXPECT_EQ(itemTexts(row.levelPicker()),
              (QStringList{"25%", "50%", "75%", "80%", "85%", "90%", "95%", "98%", "99%"}));
    EXPECT_EQ(row.levelPicker().currentText(), "80%");
    EXPECT_EQ(row.levelPicker().accessibleName(),
              localized(UIString::dimmingControlLabel, {{"mode", localized(UIString::macBattery)},
                                                        {"control", localized(UIString::dimBy)}}));
    EXPECT_EQ(row.levelPicker().accessibleDescription(), localized(UIString::dimByHelp));

    choose(row.levelPicker(), "95%");
    EXPECT_EQ(level.value, 95);
    // The sum over the three owners shows that choosing a level wrote once and touched neither
    // delay.
    EXPECT_EQ(level.writes + dimDelay.writes + blackDelay.writes, 1);
}

TEST_F(DimmingRowTest, WithoutADimDelayTheLevelAndBlackDelayKeepTheirValuesButAreDisabled) {
    // Storing 0 as the dim delay disables the level and the black delay without writing to them,
    // so 80 and 120 are still there when a dim delay is chosen again. The dim picker stays
    // enabled, since it is the way back.
    choose(row.dimDelayPicker(), localized(UIString::never));
    EXPECT_EQ(dimDelay.value, 0);
    EXPECT_FALSE(row.levelPicker().isEnabled());
    EXPECT_FALSE(row.blackDelayPicker().isEnabled());
    EXPECT_TRUE(row.dimDelayPicker().isEnabled());
    EXPECT_EQ(row.dimDelayPicker().currentText(), localized(UIString::never));
    EXPECT_EQ(row.levelPicker().currentText(), "80%");
    EXPECT_EQ(level.value, 80);
    EXPECT_EQ(blackDelay.value, 120);

    choose(row.dimDelayPicker(), durationText(300));
    EXPECT_TRUE(row.levelPicker().isEnabled());
    EXPECT_TRUE(row.blackDelayPicker().isEnabled());
}

} // namespace
} // namespace velmora
