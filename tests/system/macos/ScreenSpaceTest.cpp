#include "system/macos/ScreenSpace.h"

#include "harness/Testing.h"

namespace velmora::macos {
namespace {

/// The screen with the menu bar is 900 points high.
constexpr double menuBarHeight = 900;

struct Placement {
    const char* what;
    Rect global;
    CGRect appKit;
};

// AppKit's y runs upwards from the bottom of the menu-bar screen, the global display space's
// downwards from its top.
const Placement placements[] = {
    {"the menu-bar screen itself", {0, 0, 1440, 900}, {{0, 0}, {1440, 900}}},
    {"a screen above it", {-200, -1080, 1920, 1080}, {{-200, 900}, {1920, 1080}}},
    {"a screen to the right, lower", {1440, 300, 1024, 768}, {{1440, -168}, {1024, 768}}},
    {"a status item at the top", {1300, 0, 24, 24}, {{1300, 876}, {24, 24}}},
};

TEST(ScreenSpaceTest, TurnsFramesUpsideDownAboutTheMenuBarScreen) {
    for (const Placement& placement : placements) {
        SCOPED_TRACE(placement.what);
        const CGRect appKit = toScreenCoordinates(placement.global, menuBarHeight);
        EXPECT_EQ(appKit.origin.x, placement.appKit.origin.x);
        EXPECT_EQ(appKit.origin.y, placement.appKit.origin.y);
        EXPECT_EQ(appKit.size.width, placement.appKit.size.width);
        EXPECT_EQ(appKit.size.height, placement.appKit.size.height);
        EXPECT_EQ(fromScreenCoordinates(placement.appKit, menuBarHeight), placement.global);
    }
}

TEST(ScreenSpaceTest, GivesQtTheWholePointsThatHoldAFrame) {
    EXPECT_EQ(toQRect({1300, 0, 24, 24}), QRect(1300, 0, 24, 24));
    EXPECT_EQ(toQRect({-12.5, 3.25, 24, 22.5}), QRect(-13, 3, 25, 23));
}

} // namespace
} // namespace velmora::macos
