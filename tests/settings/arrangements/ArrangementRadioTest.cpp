/*
 * Checks a radio button that reports a choice but leaves its state to its owner. A click or Space
 * runs the action last given to `setValues`, and the button is on only while the owner passes true
 * there.
 */
#include "settings/arrangements/ArrangementRadio.h"

#include "harness/Testing.h"

#include <QTest>
#include <QWidget>

namespace velmora {
namespace {

/// One radio in a row, as a saved layout's row holds it, and the choices it reported.
class ArrangementRadioTest : public testing::Test {
protected:
    ArrangementRadioTest() {
        row.resize(200, 40);
        row.show();
        radio->move(10, 10);
        radio->show();
    }

    std::function<void()> choosing(const QString& layout) {
        // Keeps its own copy of the name, so `chosen` shows which `setValues` call supplied the
        // action that ran.
        return [this, layout] { chosen.push_back(layout); };
    }

    QWidget row;
    ArrangementRadio* radio = new ArrangementRadio(&row);
    QStringList chosen;
};

TEST_F(ArrangementRadioTest, AClickOnAnotherLayoutRunsItsActionOnceAndShowsTheOwnersState) {
    radio->setValues(QStringLiteral("Left"), false, choosing(QStringLiteral("Left")));
    QTest::mouseClick(radio, Qt::LeftButton);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("Left")});
    // The owner has not selected it (yet): the button stays off.
    EXPECT_FALSE(radio->isChecked());

    radio->setValues(QStringLiteral("Left"), true, choosing(QStringLiteral("Left")));
    EXPECT_TRUE(radio->isChecked());
}

TEST_F(ArrangementRadioTest, AClickOnTheSelectedLayoutDoesNothing) {
    radio->setValues(QStringLiteral("Left"), true, choosing(QStringLiteral("Left")));
    QTest::mouseClick(radio, Qt::LeftButton);
    // Space is the keyboard's way to the same choice; like the click, it must not report a layout
    // that is already selected.
    radio->setFocus();
    QTest::keyClick(radio, Qt::Key_Space);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(radio->isChecked());
}

TEST_F(ArrangementRadioTest, AClickUsesTheLatestValues) {
    radio->setValues(QStringLiteral("Left"), false, choosing(QStringLiteral("Left")));
    // Replaces the action together with the name: had the first action survived, `chosen` would
    // hold `Left`.
    radio->setValues(QStringLiteral("Above"), false, choosing(QStringLiteral("Above")));
    EXPECT_EQ(radio->accessibleName(), QStringLiteral("Above"));
    EXPECT_TRUE(radio->text().isEmpty());
    radio->setFocus();
    QTest::keyClick(radio, Qt::Key_Space);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("Above")});
}

TEST_F(ArrangementRadioTest, InADisabledRowItCannotBeClicked) {
    radio->setValues(QStringLiteral("Left"), false, choosing(QStringLiteral("Left")));
    // Qt hands the disabled state down to child widgets, so the radio needs no call of its own.
    row.setEnabled(false);
    EXPECT_FALSE(radio->isEnabled());
    QTest::mouseClick(radio, Qt::LeftButton);
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(ArrangementRadioTest, RadiosOfOneRowListDoNotTurnEachOtherOff) {
    // Qt's own radio buttons exclude each other by default when they share a parent. Here that
    // would turn `other` off before the owner has decided anything.
    auto* other = new ArrangementRadio(&row);
    other->move(60, 10);
    other->show();
    other->setValues(QStringLiteral("Left"), true, choosing(QStringLiteral("Left")));
    radio->setValues(QStringLiteral("Above"), false, choosing(QStringLiteral("Above")));
    QTest::mouseClick(radio, Qt::LeftButton);
    // The owner decides: until it does, the selected layout stays selected.
    EXPECT_TRUE(other->isChecked());
    EXPECT_FALSE(radio->isChecked());
}

} // namespace
} // namespace velmora
