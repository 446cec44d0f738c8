// The tint behind a block named by a focus request: on at once, off with an ease-out over 0.5 s
// of the main loop's clock, and off at once when the user asks for less motion.

#include "ui/SettingsHighlight.h"

#include "harness/Testing.h"
#include "ui/Environment.h"

namespace velmora {
namespace {

class SettingsHighlightTest : public testing::Test {
protected:
    SettingsHighlightTest() {
        new UiEnvironment(window, loop, [this] { return reduceMotion; });
        block = new QWidget(&window);
        block->resize(300, 80);
        highlight = new SettingsHighlight(*block);
        window.show();
    }

    MainLoop loop{MainLoop::Clock::manual};
    bool reduceMotion = false;
    QWidget window;
    QWidget* block;
    SettingsHighlight* highlight;
};

TEST_F(SettingsHighlightTest, TurnsOnAtOnceAndFadesOutWithAnEaseOut) {
    highlight->setActive(true);
    EXPECT_EQ(highlight->opacity(), SettingsHighlight::activeOpacity);
    EXPECT_EQ(highlight->geometry(), block->rect());

    highlight->setActive(false);
    loop.advance(250ms);
    // Past the half-way mark at half the time: it slows down towards the end.
    EXPECT_GT(highlight->opacity(), 0);
    EXPECT_LT(highlight->opacity(), SettingsHighlight::activeOpacity / 2);
    loop.advance(250ms);
    EXPECT_EQ(highlight->opacity(), 0);
    EXPECT_TRUE(loop.pendingTimers().empty());
}

TEST_F(SettingsHighlightTest, TurnsOffAtOnceWithReducedMotion) {
    reduceMotion = true;
    highlight->setActive(true);
    highlight->setActive(false);
    EXPECT_EQ(highlight->opacity(), 0);
    EXPECT_TRUE(loop.pendingTimers().empty());
}

TEST_F(SettingsHighlightTest, ComingBackDuringTheFadeIsFullAtOnceAndFollowsTheBlock) {
    highlight->setActive(true);
    highlight->setActive(false);
    loop.advance(100ms);
    highlight->setActive(true);
    EXPECT_EQ(highlight->opacity(), SettingsHighlight::activeOpacity);
    loop.advance(1s);
    EXPECT_EQ(highlight->opacity(), SettingsHighlight::activeOpacity);

    block->resize(500, 120);
    EXPECT_EQ(highlight->geometry(), block->rect());
    EXPECT_TRUE(highlight->testAttribute(Qt::WA_TransparentForMouseEvents));
}

} // namespace
} // namespace velmora
