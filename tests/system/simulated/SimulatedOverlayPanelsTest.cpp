/*
 * Checks simulated overlay panels, whose fades run on a manual loop and whose dimming is looked up
 * per display. A panel's alpha moves with the clock, whereas dim reports the level a visible panel
 * is heading for. Replacing a fade or dropping the panel cancels the pending completion, which the
 * shared counter reveals.
 */
#include "system/simulated/SimulatedOverlayPanels.h"

#include "harness/PanelPrinter.h"
#include "harness/Testing.h"
#include "support/MainLoop.h"
#include "system/simulated/SimulatedDisplays.h"

#include <functional>
#include <memory>
#include <ostream>

namespace velmora {

namespace {

using Panel = SimulatedOverlayPanels::Panel;
using testing::ElementsAre;
using testing::IsEmpty;

/// The MacBook with an iPad beside it.
class SimulatedOverlayPanelsTest : public testing::Test {
protected:
    MainLoop loop{MainLoop::Clock::manual};
    SimulatedDisplays displays;
    SimulatedOverlayPanels overlayPanels{loop, displays};
    // Taken before the iPad is added, while the front of the snapshot is the Mac. Both ids depend
    // on displays being declared above them.
    const DisplayID mac = displays.snapshot().front().id;
    const DisplayID ipad = displays.add(SimulatedDisplay::Kind::ipad, "A");
    int completions = 0;

    std::function<void()> countCompletion() {
        return [this] { ++completions; };
    }
};

TEST_F(SimulatedOverlayPanelsTest, AFadeEndsOnTheClockAndShowsOnTheDisplayBelow) {
    const std::unique_ptr<OverlayPanel> panel = overlayPanels.makePanel(displays.bounds(ipad));
    EXPECT_THAT(overlayPanels.panels(), ElementsAre(Panel{.frame = displays.bounds(ipad)}));

    panel->animateAlpha(0.8, 800ms, countCompletion());
    // Off screen, a panel dims nothing.
    EXPECT_EQ(overlayPanels.dim(ipad), 0);
    panel->orderFront();
    // The full target counts at once, although no time has passed and the alpha has yet to rise.
    EXPECT_EQ(overlayPanels.dim(ipad), 0.8);
    EXPECT_EQ(overlayPanels.dim(mac), 0);

    loop.advance(400ms);
    // Halfway through the fade from 0: 0.8 * 400 / 800 = 0.4.
    EXPECT_DOUBLE_EQ(panel->alpha(), 0.4);
    EXPECT_EQ(completions, 0);
    loop.advance(400ms);
    EXPECT_EQ(completions, 1);
    EXPECT_THAT(overlayPanels.panels(),
                ElementsAre(Panel{.frame = displays.bounds(ipad), .visible = true, .alpha = 0.8}));

    panel->orderOut();
    EXPECT_EQ(overlayPanels.dim(ipad), 0);
}

TEST_F(SimulatedOverlayPanelsTest, AReplacedFadeStopsWhereItGotToAndNeverCompletes) {
    const std::unique_ptr<OverlayPanel> panel = overlayPanels.makePanel(displays.bounds(mac));
    panel->orderFront();
    panel->animateAlpha(1, 800ms, countCompletion());
    loop.advance(400ms);

    panel->animateAlpha(0, 160ms, countCompletion());
    // The new fade starts from the value reached, 1 * 400 / 800 = 0.5, with no jump, while dim
    // already gives the new target of 0.
    EXPECT_DOUBLE_EQ(panel->alpha(), 0.5);
    EXPECT_EQ(overlayPanels.dim(mac), 0);
    // Long enough for both the 160ms fade and the 400ms left of the first, so a count of one shows
    // that the replaced fade stayed silent.
    loop.advance(1s);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(panel->alpha(), 0);
}

TEST_F(SimulatedOverlayPanelsTest, ADroppedPanelLeavesTheScreenWithoutCompleting) {
    auto panel = overlayPanels.makePanel(displays.bounds(ipad));
    panel->orderFront();
    panel->animateAlpha(0.8, 800ms, countCompletion());

    panel.reset();

    EXPECT_THAT(overlayPanels.panels(), IsEmpty());
    EXPECT_EQ(overlayPanels.dim(ipad), 0);
    loop.advance(1s);
    EXPECT_EQ(completions, 0);
    // The fade's timer must go with its panel, or it would later fire for a destroyed one.
    EXPECT_THAT(loop.pendingTimers(), IsEmpty());
}

} // namespace
} // namespace velmora
