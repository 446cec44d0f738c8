/*
 * Checks that the window draws the state of the simulated Mac and sends its buttons' commands as
 * text without changing the Mac itself. The tests change the Mac directly, call refresh() and then
 * look up the visible widgets by name or text. Commands end up in a list that the callback fills,
 * where their order can be compared.
 */
#include "system/simulated/SimulatedMacWindow.h"

#include "harness/Testing.h"
#include "support/MainLoop.h"
#include "system/simulated/SimulatedMac.h"
#include "system/simulated/SimulatedStatusBar.h"

#include <QPushButton>
#include <QTemporaryDir>

namespace velmora {
namespace {

using testing::ElementsAre;

// The window comes last because it is built from the Mac and the status bar and its callback
// appends to sent. Members are destroyed in reverse, so the window goes before everything it uses.
class SimulatedMacWindowTest : public testing::Test {
protected:
    MainLoop loop{MainLoop::Clock::manual};
    const QTemporaryDir root;
    SimulatedMac mac{loop, root.path()};
    SimulatedStatusBar statusBar;
    QStringList sent;
    SimulatedMacWindow window{mac, statusBar, [this](const QString& line) { sent << line; }};

    // Finds a display's widget by its accessible name. Hidden widgets are passed over, so nullptr
    // also stands for a display that is no longer drawn.
    QWidget* drawn(const QString& name) const {
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            if (widget->accessibleName() == name && widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    }

    QPushButton* button(const QString& text) const {
        for (QPushButton* candidate : window.findChildren<QPushButton*>()) {
            if (candidate->text() == text && candidate->isVisible()) {
                return candidate;
            }
        }
        return nullptr;
    }
};

TEST_F(SimulatedMacWindowTest, DrawsTheDisplaysToScaleWhereTheyAreArranged) {
    const DisplayID monitor = mac.displays().add(SimulatedDisplay::Kind::monitor, "M");
    mac.displays().add(SimulatedDisplay::Kind::ipad, "A", "iPad A");
    window.show();
    window.refresh();

    const QString builtinName = mac.displays().snapshot().front().name;
    const QString externalName = mac.displays().snapshot().at(1).name;
    const QWidget* builtin = drawn(builtinName);
    const QWidget* external = drawn(externalName);
    const QWidget* ipad = drawn("iPad A");
    ASSERT_TRUE(builtin && external && ipad);
    ASSERT_EQ(mac.displays().snapshot().at(1).id, monitor);

    // Side by side, tops aligned, touching, and each as wide and high as its share of points.
    EXPECT_EQ(builtin->y(), external->y());
    EXPECT_EQ(external->y(), ipad->y());
    // QRect::right() is left + width - 1, the last column inside, so touching neighbours differ by
    // 1.
    EXPECT_EQ(builtin->geometry().right() + 1, external->x());
    EXPECT_EQ(external->geometry().right() + 1, ipad->x());
    // The scale is taken from the drawn width of the built-in display, whatever size the window
    // has. The tolerance of 1 leaves room for rounding to whole pixels.
    const double scale = builtin->width() / 1512.0;
    EXPECT_NEAR(external->width(), 1920 * scale, 1);
    EXPECT_NEAR(external->height(), 1080 * scale, 1);
    EXPECT_NEAR(builtin->height(), 982 * scale, 1);
    EXPECT_NEAR(ipad->width(), 1366 * scale, 1);
    EXPECT_NEAR(ipad->height(), 1024 * scale, 1);

    // When the monitor goes, the iPad closes the gap.
    mac.displays().remove(monitor);
    window.refresh();
    EXPECT_EQ(drawn(externalName), nullptr);
    EXPECT_EQ(drawn("iPad A")->x(), drawn(builtinName)->geometry().right() + 1);
}

TEST_F(SimulatedMacWindowTest, AButtonSendsTheCommandForWhatTheMacHoldsNow) {
    // Until the window is shown none of its children are visible, and button() would find nothing.
    window.show();
    ASSERT_TRUE(button("Plug In iPad"));
    button("Plug In iPad")->click();
    // The window does not plug in by itself: it shows the Mac.
    EXPECT_TRUE(button("Plug In iPad"));

    ASSERT_TRUE(mac.usb().plug("A", 1));
    mac.sidecar().offer("A");
    // The button changes to "Unplug iPad" only once the Mac has the iPad and the window is
    // refreshed.
    window.refresh();
    ASSERT_TRUE(button("Unplug iPad"));
    button("Unplug iPad")->click();
    button("Lock")->click();
    EXPECT_THAT(sent, ElementsAre("plug A", "unplug A", "lock"));
}

} // namespace
} // namespace velmora
