/*
 * Checks a simulated status bar from both ends: the item the program holds and the bar that shows
 * what it was told. The bar holds at most the state of an existing item, and a click reaches the
 * handler just while that item is visible. Either side may be destroyed first.
 */
#include "system/simulated/SimulatedStatusBar.h"

#include "harness/Testing.h"

#include <QImage>

#include <memory>

namespace velmora {
namespace {

TEST(SimulatedStatusBarTest, KeepsWhatTheItemWasToldAndClicksItOnlyWhileItIsShown) {
    SimulatedStatusBar bar;
    EXPECT_EQ(bar.item(), std::nullopt);
    EXPECT_FALSE(bar.click());

    int clicks = 0;
    std::unique_ptr<StatusItem> item = bar.makeStatusItem("TabulonStatusItem", [&] { ++clicks; });
    ASSERT_TRUE(bar.item());
    EXPECT_EQ(bar.item()->autosaveName, "TabulonStatusItem");
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->frame(), SimulatedStatusBar::defaultFrame);

    QImage image(40, 36, QImage::Format_ARGB32_Premultiplied);
    // 40 by 36 pixels at ratio 2 is a 20 by 18 point image; the ratio has to survive the copy held
    // by the bar.
    image.setDevicePixelRatio(2);
    item->setImage({.image = image, .isTemplate = false, .accessibilityDescription = "Connected"});
    item->setToolTip("Connected to <iPad>");
    item->setHighlighted(true);
    EXPECT_EQ(bar.item()->image.image.devicePixelRatio(), 2);
    EXPECT_FALSE(bar.item()->image.isTemplate);
    EXPECT_EQ(bar.item()->image.accessibilityDescription, "Connected");
    EXPECT_EQ(bar.item()->toolTip, "Connected to <iPad>");
    EXPECT_TRUE(bar.item()->highlighted);

    EXPECT_TRUE(bar.click());
    EXPECT_EQ(clicks, 1);

    item->setVisible(false);
    EXPECT_FALSE(bar.item()->visible);
    EXPECT_FALSE(bar.click());
    EXPECT_EQ(clicks, 1);

    bar.setFrame({800, 0, 30, 24});
    // The item reads its frame from the bar, so a move shows without any call on the item.
    EXPECT_EQ(item->frame(), QRect(800, 0, 30, 24));

    item.reset();
    EXPECT_EQ(bar.item(), std::nullopt);
}

TEST(SimulatedStatusBarTest, AClickMayRemoveTheItemAndTheItemMayOutliveTheBar) {
    std::unique_ptr<StatusItem> item;
    {
        SimulatedStatusBar bar;
        // The handler destroys the very item it belongs to, so click must not depend on the item
        // once the handler runs.
        item = bar.makeStatusItem("TabulonStatusItem", [&] { item.reset(); });
        EXPECT_TRUE(bar.click());
        EXPECT_EQ(item, nullptr);
        EXPECT_EQ(bar.item(), std::nullopt);
        item = bar.makeStatusItem("TabulonStatusItem", nullptr);
    }
    // The bar is gone at this point; the item has to keep working on state of its own.
    item->setToolTip("still there");
    EXPECT_TRUE(item->isVisible());
}

} // namespace
} // namespace velmora
