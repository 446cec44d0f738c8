// The settings window: when a presentation shows it, what it tells the coordinator about the
// Arrangements pane being seen, Command-W, and the frame that it keeps in the user defaults.

#include "settings/SettingsWindowController.h"

#include "SettingsFixture.h"
#include "model/UIString.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace velmora {
namespace {

using Pane = SettingsPaneKind;

/// Where a window of the ideal size stands when it is centred on the main screen.
QRect centredFrame() {
    QRect frame(QPoint(), QSize(790, 540));
    // Moving the centre keeps the size, so the size has to be set first.
    frame.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
    return frame;
}

class SettingsWindowControllerTest : public testing::Test {
protected:
    // The returned reference holds until the next call, which replaces the controller.
    SettingsWindowController& open(std::optional<SettingsServices> services) {
        controller = std::make_unique<SettingsWindowController>(fixture.context(), services);
        return *controller;
    }

    // A widget has no window handle before its native window is created, so this is for use after
    // a presentation.
    QWindow& handle() { return *controller->window().windowHandle(); }

    /// Whether the coordinator's stand check hears that the stand layouts are on screen.
    bool layoutVisible() {
        // Settles first, so that a change still queued on the loop reaches the coordinator before
        // it is asked. The answer is that of the fixture's first coordinator, even when the
        // selection has another.
        fixture.loop.settle();
        return fixture.coordinator->layoutSettingsVisible();
    }

    SettingsFixture fixture;
    std::unique_ptr<SettingsWindowController> controller;
};

TEST_F(SettingsWindowControllerTest, OpensOnTheDevicesPaneCentredAtTheIdealSize) {
    SettingsWindowController& settings = open(fixture.services());
    settings.present(std::nullopt, std::nullopt);
    const SettingsWindow& window = settings.window();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(settings.selection().pane(), Pane::devices);
    EXPECT_EQ(window.windowTitle(), "Velmora - " + localized(UIString::settings));
    EXPECT_EQ(window.geometry(), centredFrame());
    EXPECT_EQ(window.minimumSize(), QSize(745, 425));
    // Showing the window also brings the application to the front, exactly once for one
    // presentation.
    EXPECT_EQ(fixture.process.activations(), 1);
}

TEST_F(SettingsWindowControllerTest, APaneThatIsNotListedIsNeverShown) {
    SettingsWindowController& settings = open(std::nullopt);
    EXPECT_EQ(settings.selection().pane(), Pane::about);

    // Without services Devices is not listed, so the whole presentation is turned down: no window,
    // no pending request and no activation.
    settings.present(Pane::devices, SettingsTarget::device("A"));
    EXPECT_FALSE(settings.window().isVisible());
    EXPECT_EQ(settings.selection().focus(), std::nullopt);
    EXPECT_EQ(fixture.process.activations(), 0);

    settings.present(Pane::about, std::nullopt);
    EXPECT_TRUE(settings.window().isVisible());
}

TEST_F(SettingsWindowControllerTest, PresentingWithoutATargetDropsThePendingRequest) {
    SettingsWindowController& settings = open(fixture.services());
    settings.present(Pane::arrangements, SettingsTarget::automaticLayout("A"));
    ASSERT_TRUE(settings.selection().focus());
    // No pane keeps Arrangements, and no target clears the request, so an earlier target is not
    // revealed again by a plain opening.
    settings.present(std::nullopt, std::nullopt);
    EXPECT_EQ(settings.selection().pane(), Pane::arrangements);
    EXPECT_EQ(settings.selection().focus(), std::nullopt);
}

TEST_F(SettingsWindowControllerTest, TellsTheCoordinatorWhileTheArrangementsPaneCanBeSeen) {
    SettingsWindowController& settings = open(fixture.services());
    // The controller exists but its window has not been presented, so nothing can be seen yet.
    EXPECT_FALSE(layoutVisible());

    settings.present(Pane::arrangements, std::nullopt);
    EXPECT_TRUE(layoutVisible());

    // Being open is not enough: a window that is wholly covered counts as unseen, and uncovering
    // it must be reported as well.
    fixture.mac.windowTraits().setCovered(handle(), true);
    EXPECT_FALSE(layoutVisible());
    fixture.mac.windowTraits().setCovered(handle(), false);
    EXPECT_TRUE(layoutVisible());

    settings.selection().setPane(Pane::general);
    EXPECT_FALSE(layoutVisible());
    settings.selection().setPane(Pane::arrangements);
    EXPECT_TRUE(layoutVisible());

    settings.window().close();
    EXPECT_FALSE(layoutVisible());
}

TEST_F(SettingsWindowControllerTest, WithdrawnServicesLeaveTheirCoordinatorAlone) {
    SettingsWindowController& settings = open(fixture.services());
    settings.present(Pane::arrangements, std::nullopt);
    ASSERT_TRUE(layoutVisible());

    settings.selection().update(std::nullopt);
    settings.window().close();
    // After the withdrawal the controller no longer speaks to the old coordinator, so the last
    // value told stays true even though the window has closed.
    EXPECT_TRUE(layoutVisible());

    // A new coordinator hears at once.
    AutoConnectCoordinator* other = fixture.makeCoordinator();
    // Set to true by hand, because false could otherwise be just the starting value. The window is
    // closed, so the controller must correct it during the update; no settling of the loop is
    // needed.
    other->setLayoutSettingsVisible(true);
    settings.selection().update(fixture.services(other));
    EXPECT_FALSE(other->layoutSettingsVisible());
}

TEST_F(SettingsWindowControllerTest, CommandWClosesTheWindowAndTheNextPresentationReusesIt) {
    SettingsWindowController& settings = open(fixture.services());
    settings.present(Pane::dimming, std::nullopt);
    SettingsWindow& window = settings.window();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Command-W, as Qt's `ControlModifier` is the Command key on macOS.
    QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());

    // The same window reference is used after the close, which hides the window without destroying
    // it; the pane chosen before is kept too.
    settings.present(std::nullopt, std::nullopt);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(settings.selection().pane(), Pane::dimming);
}

TEST_F(SettingsWindowControllerTest, PresentingBringsAMinimisedWindowBack) {
    SettingsWindowController& settings = open(fixture.services());
    settings.present(Pane::general, std::nullopt);
    SettingsWindow& window = settings.window();
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());

    // Showing another pane must also undo the minimising, since otherwise the choice would change
    // out of sight.
    settings.present(Pane::about, std::nullopt);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(settings.selection().pane(), Pane::about);
}

TEST_F(SettingsWindowControllerTest, KeepsItsFrameUnderItsAutosaveName) {
    const QString key = "NSWindow Frame TabulonSettings";
    {
        SettingsWindowController& settings = open(fixture.services());
        settings.present(std::nullopt, std::nullopt);
        // Differs from the centred default in both place and size, so the frame read back later
        // can only come from the saved text.
        settings.window().setGeometry(40, 60, 800, 500);
        settings.window().close();
    }
    const int height = QGuiApplication::primaryScreen()->geometry().height();
    const std::optional<QString> saved = fixture.defaults.object(key).asString();
    ASSERT_TRUE(saved);
    // The saved y counts upwards from the bottom of the screen, while Qt counts down from the top.
    // The window's lower edge is at 60 + 500 = 560, so on a screen 900 points high the text starts
    // with "40 340 800 500 ".
    EXPECT_TRUE(saved->startsWith(QString("40 %1 800 500 ").arg(height - 560)))
        << saved->toStdString();

    // The frame is read when the new controller is made, before any presentation. The earlier
    // controller is still alive at that moment, so the frame must have been written by the close
    // and not by its destructor.
    SettingsWindowController& again = open(fixture.services());
    EXPECT_EQ(again.window().geometry(), QRect(40, 60, 800, 500));
}

TEST_F(SettingsWindowControllerTest, ASavedFrameOfAnotherFormOrOffScreenIsIgnored) {
    const QString key = "NSWindow Frame TabulonSettings";
    const QRect centred = centredFrame();
    // In turn: a word after the numbers, a leading space, a width of zero, a place far off the
    // screen, and a value that is not text. Each must leave the window at its centred default.
    for (const Value& saved :
         {Value("40 60 800 500 junk"), Value(" 40 60 800 500"), Value("40 60 0 500 "),
          Value("90000 60 800 500 0 0 800 600 "), Value(std::int64_t{40})}) {
        // Written straight into the stored values, so that forms which the window itself would not
        // save can be tried.
        fixture.defaults.values[key] = saved;
        SettingsWindowController& settings = open(fixture.services());
        EXPECT_EQ(settings.window().geometry(), centred);
    }
    // Smaller than the minimum: the minimum.
    fixture.defaults.values[key] = Value("10 10 300 200 ");
    // The saved frame is accepted and only its size is raised, 300 to 745 and 200 to 425; had it
    // been ignored, the size would be the ideal 790 by 540.
    EXPECT_EQ(open(fixture.services()).window().size(), QSize(745, 425));
}

} // namespace
} // namespace velmora
