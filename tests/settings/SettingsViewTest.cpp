// The settings view: the window's sizes from the pane titles, the sidebar, the header's refresh
// button, and the focus task that reveals a target and ends the request after two seconds.

#include "settings/SettingsView.h"

#include "SettingsFixture.h"
#include "settings/SettingsPaneList.h"
#include "settings/SettingsWindowController.h"
#include "ui/Fonts.h"
#include "ui/SettingsHighlight.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <limits>

namespace velmora {
namespace {

using Pane = SettingsPaneKind;
using Layout = SettingsView::WindowLayout;
using Placement = SettingsView::ScrollPlacement;

// Up to 131 points the base sizes hold. Beyond that the excess is rounded up and added to the
// sidebar and to both window widths, while the heights stay: 150.2 exceeds 131 by 19.2, which
// becomes 20, so 198, 745 and 790 turn into 218, 765 and 810. A width that is not a number must
// fall back to the base sizes.
TEST(SettingsViewTest, TheSidebarGrowsOnlyForATitleWiderThan131Points) {
    struct Case {
        double widest;
        Layout expected;
    };
    for (const Case& test : {
             Case{0, {198, {745, 425}, {790, 540}}},
             Case{131, {198, {745, 425}, {790, 540}}},
             Case{131.2, {199, {746, 425}, {791, 540}}},
             Case{150.2, {218, {765, 425}, {810, 540}}},
             Case{std::numeric_limits<double>::quiet_NaN(), {198, {745, 425}, {790, 540}}},
         }) {
        SCOPED_TRACE(test.widest);
        EXPECT_EQ(Layout::forWidestTitle(test.widest), test.expected);
    }
}

TEST(SettingsViewTest, TheSemiboldWidthOfATitleCounts) {
    // Wide enough that both weights need more room, and the bold one more than the regular.
    const QString title(40, QChar('W'));
    // The width from the regular font alone is the lower bound. `measuring` has to exceed it, or a
    // title would be cut short once its row is selected and drawn in semibold.
    const Layout regularOnly =
        Layout::forWidestTitle(QFontMetricsF(systemFont(systemFontSize)).horizontalAdvance(title));
    const Layout measured = Layout::measuring({"About", title});
    EXPECT_GT(measured.sidebarWidth, regularOnly.sidebarWidth);
    // With no titles there is no widest one, which counts as a width of zero.
    EXPECT_EQ(Layout::measuring({}), Layout::forWidestTitle(0));
}

TEST(SettingsViewTest, RevealsEachTargetAsItsPaneWantsIt) {
    using Kind = SettingsTarget::Kind;
    using Reveal = SettingsView::Reveal;
    struct Case {
        const char* name;
        Kind kind;
        Pane pane;
        std::optional<QString> firstDevice;
        Reveal expected;
    };
    // `toTop` asks for the very top of the pane, while `Placement::top` alone aligns the target's
    // own block with the top of the view.
    const Reveal top{.toTop = true, .placement = Placement::top};
    const Reveal blockAtTop{.toTop = false, .placement = Placement::top};
    const Reveal nearest{.placement = Placement::nearest};
    // The target's device is "A" throughout, so `firstDevice` decides the cases on Arrangements:
    // "A" there goes to the top of the pane, while "B" or no device aligns the block. The same
    // kinds of target on the Devices pane need only the nearest position.
    for (const Case& test : {
             Case{"stand layouts",
                  Kind::automaticLayout,
                  Pane::arrangements,
                  "A",
                  {.placement = Placement::bottom}},
             Case{"menu-bar icon", Kind::menuBarIcon, Pane::general, std::nullopt, nearest},
             Case{"device box", Kind::device, Pane::devices, "A", nearest},
             Case{"saved layouts on devices", Kind::savedLayouts, Pane::devices, "A", nearest},
             Case{"first device's arrangements", Kind::device, Pane::arrangements, "A", top},
             Case{"first device's saved layouts", Kind::savedLayouts, Pane::arrangements, "A", top},
             Case{"second device's arrangements", Kind::device, Pane::arrangements, "B",
                  blockAtTop},
             Case{"no paired device", Kind::device, Pane::arrangements, std::nullopt, blockAtTop},
         }) {
        SCOPED_TRACE(test.name);
        // The icon target belongs to no device, so its fingerprint is left empty.
        const SettingsTarget target{test.kind, test.kind == Kind::menuBarIcon ? "" : "A"};
        EXPECT_EQ(SettingsView::revealFor(target, test.pane, test.firstDevice), test.expected);
    }
}

TEST(SettingsViewTest, ScrollsOnlyAsFarAsThePlacementNeeds) {
    struct Case {
        const char* name;
        int top;
        int bottom;
        int current;
        Placement placement;
        int expected;
    };
    // A viewport of 300 points over the content.
    for (const Case& test : {
             // With 300 points in view, a block from 500 to 600 is bottom-aligned at 600 - 300 =
             // 300. The nearest placement keeps the current position if the block is already in
             // view, and otherwise moves to the closer edge. A block of 500 points does not fit,
             // so its top wins: 500, not 1000 - 300 = 700.
             Case{"top", 500, 600, 0, Placement::top, 500},
             Case{"bottom", 500, 600, 0, Placement::bottom, 300},
             Case{"nearest, in view", 100, 200, 50, Placement::nearest, 50},
             Case{"nearest, below", 500, 600, 0, Placement::nearest, 300},
             Case{"nearest, above", 100, 200, 400, Placement::nearest, 100},
             Case{"nearest, taller than the view", 500, 1000, 0, Placement::nearest, 500},
         }) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(
            SettingsView::scrollPosition(test.top, test.bottom, 300, test.current, test.placement),
            test.expected);
    }
}

class SettingsViewWindowTest : public testing::Test {
protected:
    void open(std::optional<SettingsServices> services) {
        // On a second call the new controller is built before the old one is destroyed, so both
        // exist for a moment over the same fixture. References taken from the old one are invalid
        // afterwards.
        controller = std::make_unique<SettingsWindowController>(fixture.context(), services);
    }

    SettingsView& view() { return controller->view(); }
    SettingsSelection& selection() { return controller->selection(); }

    // Declared before the controller, which holds references into the fixture and so has to be
    // destroyed first.
    SettingsFixture fixture;
    std::unique_ptr<SettingsWindowController> controller;
};

TEST_F(SettingsViewWindowTest, WithoutServicesTheSidebarListsAboutAloneAndNoRefreshShows) {
    open(std::nullopt);
    std::vector<Pane> listed;
    for (const SettingsPaneRow* row : view().paneList().rows()) {
        listed.push_back(row->pane());
    }
    EXPECT_EQ(listed, std::vector<Pane>{Pane::about});
    EXPECT_EQ(view().findChild<QPushButton*>("refreshDevices"), nullptr);

    // The update goes through the shared selection and the list rebuilds its rows at once; they
    // are read anew, since the earlier row pointers may no longer hold.
    selection().update(fixture.services());
    listed.clear();
    for (const SettingsPaneRow* row : view().paneList().rows()) {
        listed.push_back(row->pane());
    }
    EXPECT_EQ(listed, allSettingsPanes());
}

TEST_F(SettingsViewWindowTest, ClickingARowSelectsItsPaneInSemiboldUnderItsHeading) {
    open(fixture.services());
    // Presenting without a pane shows the window on the Devices pane, so the click below is a real
    // change of pane.
    controller->present(std::nullopt, std::nullopt);
    SettingsPaneRow* row = view().paneList().row(Pane::dimming);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(selection().pane(), Pane::dimming);
    EXPECT_TRUE(row->isChecked());
    EXPECT_FALSE(view().paneList().row(Pane::devices)->isChecked());
    auto* title = view().findChild<QLabel*>("paneTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), paneTitle(Pane::dimming));
    // A screen reader should meet the title as a heading and not as plain text, so the role is
    // checked besides the name.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(title);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Heading);
    EXPECT_EQ(accessible->text(QAccessible::Name), paneTitle(Pane::dimming));
}

TEST_F(SettingsViewWindowTest, SwitchingPanesStartsTheNewOneAtTheTop) {
    open(fixture.services());
    controller->present(Pane::general, std::nullopt);
    QWidget* content = view().detailScrollArea().widget();
    // The content is made far taller than the view and laid out, because a scroll bar limits its
    // value to its range; the assertion below makes sure that 800 was really reached.
    content->setMinimumHeight(3000);
    fixture.loop.settle();
    view().detailScrollArea().verticalScrollBar()->setValue(800);
    ASSERT_EQ(view().detailScrollArea().verticalScrollBar()->value(), 800);

    selection().setPane(Pane::about);
    // The old content is compared by address only, as it may already be gone after the pane
    // change.
    EXPECT_NE(view().detailScrollArea().widget(), content);
    EXPECT_TRUE(view().detailScrollArea().widget()->isVisible());
    EXPECT_EQ(view().detailScrollArea().verticalScrollBar()->value(), 0);
}

TEST_F(SettingsViewWindowTest, CommandRRefreshesTheDevicesOnlyOnTheDevicesPane) {
    open(fixture.services());
    controller->present(Pane::devices, std::nullopt);
    auto* refresh = view().findChild<QPushButton*>("refreshDevices");
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->accessibleDescription(), localized(UIString::refreshDevices));

    // Sidecar offers an iPad without telling: only a refresh finds it.
    fixture.mac.sidecar().offer("A");
    QSignalSpy found(fixture.coordinator, &AutoConnectCoordinator::availableDevicesChanged);
    // Shortcuts work only in an active window, so the activation is waited for before the key is
    // sent.
    QApplication::setActiveWindow(&controller->window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&controller->window()));
    QTest::keyClick(&controller->window(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(found.count(), 1);
    // A second iPad gives the button something new to find, so its click is counted apart from the
    // key's.
    fixture.mac.sidecar().offer("B");
    refresh->click();
    EXPECT_EQ(found.count(), 2);

    selection().setPane(Pane::general);
    fixture.loop.settle();
    EXPECT_EQ(view().findChild<QPushButton*>("refreshDevices"), nullptr);
    // A third iPad is waiting, so a refresh would have something to report; the unchanged count
    // shows that the key does nothing on this pane.
    fixture.mac.sidecar().offer("C");
    QTest::keyClick(&controller->window(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(found.count(), 2);
}

TEST_F(SettingsViewWindowTest, ARequestEndsTwoSecondsAfterItsRevealUnlessReplaced) {
    open(fixture.services());
    controller->present(Pane::devices, SettingsTarget::device("A"));
    const SettingsFocusRequest first = *selection().focus();

    // Counted from the first presentation, the second comes at 1 s. At 2.5 s the first would be
    // over, but the second is only 1.5 s old; at 3.5 s it has passed its own end at 3 s.
    fixture.loop.advance(1s);
    controller->present(Pane::devices, SettingsTarget::device("A"));
    const SettingsFocusRequest second = *selection().focus();
    ASSERT_NE(first, second);

    // When the first would have ended, the second still stands, for its own two seconds.
    fixture.loop.advance(1s + 500ms);
    EXPECT_EQ(selection().focus(), second);
    fixture.loop.advance(1s);
    EXPECT_EQ(selection().focus(), std::nullopt);
}

TEST_F(SettingsViewWindowTest, TheHighlightFadesUnlessTheMacReducesMotion) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        // Set before the controller is opened, so that each round starts with its view under the
        // right setting.
        fixture.mac.windowTraits().setReducesMotion(reduced);
        open(fixture.services());
        controller->present(Pane::general, SettingsTarget::menuBarIcon());
        auto* highlight = view().findChild<SettingsHighlight*>();
        ASSERT_NE(highlight, nullptr);
        ASSERT_TRUE(highlight->isActive());

        fixture.loop.advance(2s);
        EXPECT_FALSE(highlight->isActive());
        // When the request ends the highlight is inactive in both rounds. With reduced motion it
        // is gone at once, while otherwise the fade has only begun and the opacity is still above
        // zero.
        EXPECT_EQ(highlight->opacity() == 0, reduced);
        fixture.loop.advance(SettingsHighlight::fadeOutDuration);
        EXPECT_EQ(highlight->opacity(), 0);
    }
}

TEST_F(SettingsViewWindowTest, APaneChangeEndsTheRequestAtOnce) {
    open(fixture.services());
    controller->present(Pane::arrangements, SettingsTarget::savedLayouts("A"));
    fixture.loop.advance(500ms);
    selection().setPane(Pane::general);
    EXPECT_EQ(selection().focus(), std::nullopt);
    // Nothing left to end later either: a new request keeps its full time.
    selection().select(std::nullopt, SettingsTarget::menuBarIcon());
    const SettingsFocusRequest request = *selection().focus();
    // The dropped request would have ended 1.5 s after the pane change. At 1.9 s the new request
    // is past that moment and still stands; at 2.1 s its own two seconds are over.
    fixture.loop.advance(1900ms);
    EXPECT_EQ(selection().focus(), request);
    fixture.loop.advance(200ms);
    EXPECT_EQ(selection().focus(), std::nullopt);
}

TEST_F(SettingsViewWindowTest, BecomingActiveReadsTheLoginItemAgain) {
    open(fixture.services());
    QSignalSpy changed(&fixture.loginItem, &LoginItemController::statusChanged);
    // The service changes without telling the controller, as when the user edits the login items
    // elsewhere. Only the notification of becoming active makes the controller read the status
    // again, and one change gives one signal.
    fixture.loginItems.setStatus(LoginItemService::Status::enabled);
    fixture.mac.notifications().post(Notifications::Center::process,
                                     NotificationName::didBecomeActive);
    fixture.loop.settle();
    EXPECT_EQ(fixture.loginItem.status(), LoginItemService::Status::enabled);
    EXPECT_EQ(changed.count(), 1);
}

} // namespace
} // namespace velmora
