// The on-off switch of the settings.

#include "ui/Switch.h"

#include "harness/Testing.h"

#include <QTest>

namespace velmora {
namespace {

// Drives the switch with simulated clicks and keys, then reads its drawn pixels to see where the
// knob stands. The first test carries its state along: the click turns the switch on and Space
// turns it off again.
TEST(SwitchTest, TogglesOnAClickAndOnSpace) {
    Switch control("Launch at login");
    control.show();
    EXPECT_EQ(control.accessibleName(), "Launch at login");
    EXPECT_EQ(control.sizeHint(), QSize(38, 22));
    QTest::mouseClick(&control, Qt::LeftButton);
    EXPECT_TRUE(control.isChecked());
    control.setFocus();
    QTest::keyClick(&control, Qt::Key_Space);
    EXPECT_FALSE(control.isChecked());

    // The switch is off by now, so a disabled one that still took the click would be found on.
    control.setEnabled(false);
    QTest::mouseClick(&control, Qt::LeftButton);
    EXPECT_FALSE(control.isChecked());
}

TEST(SwitchTest, DrawsTheKnobAtTheTrailingEndWhileOn) {
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        Switch control(Switch::Size::regular);
        control.setChecked(on);
        control.resize(control.sizeHint());
        const QImage image = control.grab().toImage();
        // The knob is white; the rest of the track is not.
        const int y = image.height() / 2;
        // A quarter of the width in from either end falls on the knob or on bare track: in an
        // image 38 wide, columns 9 and 28. Which one should be white swaps with the state.
        const int nearLeft = image.width() / 4;
        const int nearRight = image.width() * 3 / 4;
        const QColor knobSide = image.pixelColor(on ? nearRight : nearLeft, y);
        const QColor trackSide = image.pixelColor(on ? nearLeft : nearRight, y);
        EXPECT_GT(knobSide.lightness(), 240);
        EXPECT_LT(trackSide.lightness(), knobSide.lightness());
    }
}

} // namespace
} // namespace velmora
