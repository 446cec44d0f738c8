// The application shell in one process with a simulated Mac, on the manual clock: what the
// launch sets running, how the session, screen and Sidecar events reach it, and what is left once
// it terminates.

#include "app/AppDelegate.h"

#include "app/ApplicationInstaller.h"
#include "app/ConnectionMenuRows.h"
#include "app/DeviceMenu.h"
#include "app/MenuRowViews.h"
#include "app/Shell.h"
#include "app/SingleInstanceLock.h"
#include "coordinator/AutoConnectCoordinator.h"
#include "harness/LogCapture.h"
#include "harness/Testing.h"
#include "model/ConfigurationProfile.h"
#include "model/MenuBarSettings.h"
#include "model/UIString.h"
#include "platform/SidecarClient.h"
#include "settings/arrangements/ArrangementsPane.h"
#include "settings/arrangements/PortLayoutsGroup.h"
#include "support/MainLoop.h"
#include "system/Notifications.h"
#include "system/simulated/SimulatedMac.h"
#include "system/simulated/SimulatedStatusBar.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QUuid>
#include <QWidgetAction>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {
namespace {

using Center = Notifications::Center;
using Kind = SimulatedDisplay::Kind;

/// Long enough for the first iPad to be paired and connected.
constexpr Duration connectTime = 5s;
/// Past the time after which an idle iPad on battery goes dark.
constexpr Duration pastDimming = 70s;

// The two texts of a message box, compared as a pair, so that a test can check the whole list of
// alerts at once, including that there was none.
struct Alert {
    QString title;
    QString message;

    bool operator==(const Alert&) const = default;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// Alert under this exact name. Without it a failed comparison would print the raw bytes of the
// struct.
void PrintTo(const Alert& alert, std::ostream* stream) {
    *stream << alert.title.toStdString() << ": " << alert.message.toStdString();
}

/// Dismisses each alert that comes up while it exists, noting its texts.
class AlertCatcher {
public:
    AlertCatcher() {
        // A modal box that runs its own event loop still lets timers fire, so the box is accepted
        // from inside the call that shows it. For that the catcher has to exist before the launch
        // under test; created afterwards, it would come too late to release a launch that waits
        // for an answer.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box) {
                alerts.push_back({box->text(), box->informativeText()});
                box->accept();
            }
        });
        // An interval of zero fires each time the event loop has worked off its pending events, so
        // a box is closed without any real waiting and independently of the manual clock.
        timer_.start(0);
    }

    std::vector<Alert> alerts;

private:
    QTimer timer_;
};

/// Stores `visibility` as the menu-bar icon setting, as an earlier run left it.
void storeVisibility(ShellMac& mac, const char* visibility) {
    // Writes through a profile of its own into the simulated user defaults. Both callers do this
    // before the launch, so that the shell finds the value already stored when it starts.
    ConfigurationProfile::load(mac.mac.userDefaults())
        ->set(Value(visibility), MenuBarSettings::key);
}

// The launch kind refines an open-application event: without a kind, or with an unknown one, the
// launch still counts as interactive, and just the two listed kinds rule it out. No event, or the
// other event tried here, is not interactive.
TEST(AppDelegateTest, OnlyAnOpenApplicationEventForNoLoginOrServiceItemIsInteractive) {
    const std::uint32_t open = fourCharCode("oapp");
    const std::pair<std::optional<LaunchEvent>, bool> cases[] = {
        {std::nullopt, false},
        {LaunchEvent{.eventID = open}, true},
        {LaunchEvent{.eventID = open, .launchKind = fourCharCode("lgit")}, false},
        {LaunchEvent{.eventID = open, .launchKind = fourCharCode("svit")}, false},
        {LaunchEvent{.eventID = open, .launchKind = fourCharCode("xxxx")}, true},
        {LaunchEvent{.eventID = fourCharCode("odoc")}, false},
    };
    for (const auto& [event, interactive] : cases) {
        EXPECT_EQ(AppDelegate::isInteractiveLaunch(event), interactive)
            << (event ? event->eventID : 0) << " " << (event ? event->launchKind.value_or(0) : 0);
    }
}

/// The process id of the installer that started the installed copy.
constexpr std::int32_t installerProcessID = 4242;

// Three cases must end the launch and the fourth must let it go on. The fourth is the counterpart
// that gives the others their meaning: it shows that the same launch succeeds when no rival
// instance is found and the lock is free.
TEST(AppDelegateTest, ALaunchThatMayNotRunEndsBeforeItMakesAnything) {
    const auto thisProcess = static_cast<std::int32_t>(QCoreApplication::applicationPid());
    // ENOTDIR is what the system reports when a folder within a path turns out to be a plain file.
    // The second case brings that about by creating the folder's parent and then a file under the
    // folder's own name.
    const QString lockFailure = SystemError::fromErrno(ENOTDIR).description;
    struct Case {
        const char* name;
        std::function<void(Shell&, SingleInstanceLock& elsewhere)> arrange;
        bool ends;
        std::vector<Alert> alerts;
        std::optional<QString> logged;
    };
    const Case cases[] = {
        {"another instance holds the lock",
         [](Shell& shell, SingleInstanceLock& elsewhere) {
             // The rival is a second lock object on the same path. It belongs to the loop body and
             // not to this function, so the lock is still held when the delegate tries to take it.
             ASSERT_TRUE(elsewhere.acquire(SingleInstanceLock::lockFilePath(
                 shell.desktop.files, shell.desktop.bundle.identifier())));
         },
         true,
         {},
         "Application notice: Another instance is already running; exiting"},
        {"the lock cannot be taken",
         [](Shell& shell, SingleInstanceLock&) {
             // A file where the lock's folder belongs.
             const QString folder =
                 QFileInfo(SingleInstanceLock::lockFilePath(shell.desktop.files,
                                                            shell.desktop.bundle.identifier()))
                     .path();
             ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
             ASSERT_TRUE(QFile(folder).open(QIODevice::WriteOnly));
         },
         true,
         {{localized(UIString::startFailed), lockFailure}},
         "Application error: Unable to acquire the application lock: <private>"},
        {"an earlier build runs",
         [](Shell& shell, SingleInstanceLock&) {
             // Process 77 meets every condition for an earlier build: it is neither this process
             // nor the installer, it has finished launching and it has not terminated. The next
             // case breaks one of these conditions in each of its four entries.
             shell.desktop.workspace.setRunningApplications(
                 shell.desktop.bundle.identifier(),
                 {{.processID = 77, .isFinishedLaunching = true, .isTerminated = false}});
         },
         true,
         {},
         "Application notice: An earlier build is running; exiting"},
        {"only this process, its installer and copies that do not run",
         [thisProcess](Shell& shell, SingleInstanceLock&) {
             shell.desktop.workspace.setRunningApplications(
                 shell.desktop.bundle.identifier(),
                 {{.processID = thisProcess, .isFinishedLaunching = true},
                  {.processID = installerProcessID, .isFinishedLaunching = true},
                  {.processID = 78, .isFinishedLaunching = false},
                  {.processID = 79, .isFinishedLaunching = true, .isTerminated = true}});
         },
         false,
         {},
         std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The installer's process id is passed as an argument in all the cases, though it matters
        // only in the last, where a running copy with the id 4242 must not stop the launch.
        Shell shell({}, {ApplicationInstaller::installerProcessIDOption +
                         QString::number(installerProcessID)});
        SingleInstanceLock elsewhere;
        test.arrange(shell, elsewhere);
        // Both observers start after the arrangement and before the launch, so what they collect
        // comes from the launch itself.
        const LogCapture log;
        AlertCatcher catcher;

        shell.delegate.applicationDidFinishLaunching(LaunchEvent{.eventID = fourCharCode("oapp")});
        shell.settle();

        EXPECT_TRUE(shell.process.isAccessory()) << "before anything may end the launch";
        EXPECT_EQ(shell.process.isTerminating(), test.ends);
        EXPECT_EQ(catcher.alerts, test.alerts);
        if (test.logged) {
            EXPECT_THAT(log.lines(), testing::Contains(*test.logged));
        } else {
            // A launch that goes on may log other lines, so the log is not expected to be empty.
            // What is ruled out is a line ending in "exiting", as the notices of the first and
            // third case do.
            const QStringList lines = log.lines();
            EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const QString& line) {
                return line.endsWith("exiting");
            })) << lines.join('\n').toStdString();
        }
        // Nothing of the running application was made or started.
        EXPECT_EQ(shell.desktop.statusBar.item().has_value(), !test.ends);
        EXPECT_EQ(shell.desktop.updater.isStarted(), !test.ends);
        EXPECT_EQ(shell.delegate.coordinator() != nullptr, !test.ends);
    }
}

TEST(AppDelegateTest, UnderATestHostTheLaunchDoesNothingAtAll) {
    Shell shell;
    qputenv(AppDelegate::testHostVariable, "");
    shell.launch();
    // The environment belongs to the whole process. Left set, the variable would also stop the
    // launches of later tests that run in this process.
    qunsetenv(AppDelegate::testHostVariable);

    EXPECT_FALSE(shell.process.isAccessory());
    // No open file has the descriptor -1, so the launch returned before it took the lock, and not
    // merely before it made the status item.
    EXPECT_EQ(shell.delegate.instanceLock().descriptor(), -1);
    EXPECT_EQ(shell.desktop.statusBar.item(), std::nullopt);
    EXPECT_FALSE(shell.desktop.updater.isStarted());
    EXPECT_FALSE(shell.process.isTerminating());
}

// With the icon set to "never", each of the three launches still makes a status item, only a
// hidden one. What differs is the settings window: it comes up for the launch that
// isInteractiveLaunch accepts, while a login must not put a window in front of the user.
TEST(AppDelegateTest, AHiddenIconOpensItsSettingOnlyWhenTheUserOpenedTheApplication) {
    struct Case {
        const char* name;
        std::optional<LaunchEvent> event;
        std::optional<ShownSettings> shown;
    };
    const Case cases[] = {
        {"opened by the user", LaunchEvent{.eventID = fourCharCode("oapp")},
         ShownSettings{SettingsPaneKind::general, SettingsTarget::menuBarIcon()}},
        {"opened as a login item",
         LaunchEvent{.eventID = fourCharCode("oapp"), .launchKind = fourCharCode("lgit")},
         std::nullopt},
        {"started without an event", std::nullopt, std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Shell shell;
        storeVisibility(shell, "never");
        shell.delegate.applicationDidFinishLaunching(test.event);
        shell.settle();

        ASSERT_TRUE(shell.desktop.statusBar.item());
        EXPECT_FALSE(shell.desktop.statusBar.item()->visible);
        EXPECT_EQ(shell.presented(), test.shown);
    }
}

TEST(AppDelegateTest, WhenConnectedTheIconComesWithTheIPadAndGoesWithItClosingTheMenu) {
    Shell shell;
    storeVisibility(shell, "whenConnected");
    shell.launch();
    // Returns a fresh copy at each call, since a copy kept from the start would not follow later
    // changes. It dereferences without a check, so it may be called only once the launch has made
    // the item.
    const auto item = [&shell] { return *shell.desktop.statusBar.item(); };
    EXPECT_FALSE(item().visible);
    EXPECT_FALSE(item().toolTip.isEmpty()) << "a hidden item is kept up to date";

    shell.plug("A");
    shell.wait(connectTime);
    ASSERT_TRUE(item().visible);
    // The menu is opened here and the test does not close it. That it is hidden at the end is
    // therefore the shell's doing, once the iPad has gone.
    ASSERT_TRUE(shell.desktop.statusBar.click());
    ASSERT_TRUE(shell.delegate.statusMenu()->isVisible());

    // The simulated Mac keeps the USB bus and Sidecar apart, so pulling one cable takes a call to
    // each.
    ASSERT_TRUE(shell.mac.usb().unplug("A"));
    shell.mac.sidecar().unplug("A");
    shell.wait(1s);
    EXPECT_FALSE(item().visible);
    EXPECT_FALSE(shell.delegate.statusMenu()->isVisible());
}

TEST(AppDelegateTest, LeavesNoPanelVirtualDisplayOrMonitorRunningOnceTerminated) {
    struct Case {
        const char* name;
        MacModel model;
        bool dimmedIPad;
    };
    for (const Case& test : {Case{"MacBook with a dark iPad", MacModel::macBook, true},
                             Case{"Mac mini with its temporary display and a hanging request",
                                  MacModel::macMini, false}}) {
        SCOPED_TRACE(test.name);
        Shell shell({.model = test.model});
        shell.launch();
        if (test.dimmedIPad) {
            shell.plug("A");
            // 5 s to connect and 70 s of idling make 75 s on the manual clock, enough for the dark
            // panel to stand when the termination comes.
            shell.wait(connectTime + pastDimming);
            ASSERT_TRUE(shell.anyPanelVisible());
        } else {
            // The temporary display stands while the request that it was made for hangs.
            shell.mac.sidecar().setAnswer(SimulatedSidecar::Answer::hang());
            shell.plug("A");
            shell.wait(connectTime);
            ASSERT_TRUE(shell.displayOf(Kind::virtualDisplay));
        }
        // These checks carry the ones after the termination. Had nothing been armed or watched,
        // finding nothing left would prove nothing.
        ASSERT_FALSE(shell.mac.registry().armedNotifications().isEmpty());
        ASSERT_FALSE(shell.mac.networkStore().watchedPatterns().empty());

        shell.process.terminate();
        shell.settle();

        EXPECT_FALSE(shell.anyPanelVisible());
        EXPECT_EQ(shell.displayOf(Kind::virtualDisplay), std::nullopt);
        EXPECT_EQ(shell.mac.registry().armedNotifications(), QStringList());
        EXPECT_TRUE(shell.mac.networkStore().watchedPatterns().empty());
        // The coordinator is gone after the termination, so a reference or pointer to it taken
        // earlier must not be used from here on.
        EXPECT_EQ(shell.delegate.coordinator(), nullptr);
        for (const char* name :
             {NotificationName::screenIsLocked, NotificationName::screenIsUnlocked}) {
            // Observers are counted for each center separately: the lock notices come through the
            // distributed one, waking through the workspace one. A count of zero means that no
            // later post can reach an object that has been torn down.
            EXPECT_EQ(shell.mac.notifications().observerCount(Center::distributed, name), 0U);
        }
        EXPECT_EQ(
            shell.mac.notifications().observerCount(Center::workspace, NotificationName::didWake),
            0U);
        // The status item outlives the services.
        EXPECT_NE(shell.delegate.statusItem(), nullptr);
    }
}

TEST(AppDelegateTest, LooksAtTheSessionAgainHalfASecondAfterAnUnlockThatCameEarly) {
    struct Case {
        const char* name;
        bool unlocksBeforeTheRecheck;
        bool lockedAfterwards;
    };
    for (const Case& test :
         {Case{"still locked", false, true}, Case{"unlocked meanwhile", true, false}}) {
        SCOPED_TRACE(test.name);
        Shell shell;
        shell.launch();
        AutoConnectCoordinator& coordinator = *shell.delegate.coordinator();
        // The state and its notification are separate in the simulation. This line changes only
        // what a query of the session reads; the post after it is what makes the coordinator take
        // notice.
        shell.mac.session().setLocked(true);
        shell.mac.notifications().post(Center::distributed, NotificationName::screenIsLocked);
        shell.settle();
        ASSERT_TRUE(coordinator.sessionLocked());

        // The notification arrives while the session still reads locked.
        shell.mac.notifications().post(Center::distributed, NotificationName::screenIsUnlocked);
        shell.settle();
        EXPECT_FALSE(coordinator.sessionLocked());
        // Stops 100 ms short of the second look, and the next wait lands exactly on it. As the
        // session still reads locked here, a look that came too early would already have turned
        // the coordinator back to locked, so the two waits pin the delay from both sides.
        shell.wait(AppDelegate::unlockRecheckDelay - 100ms);
        EXPECT_FALSE(coordinator.sessionLocked());

        if (test.unlocksBeforeTheRecheck) {
            shell.mac.session().setLocked(false);
        }
        shell.wait(100ms);
        EXPECT_EQ(coordinator.sessionLocked(), test.lockedAfterwards);

        // Once only: a session that unlocks later is not noticed without another notification.
        shell.mac.session().setLocked(false);
        shell.wait(5s);
        EXPECT_EQ(coordinator.sessionLocked(), test.lockedAfterwards);
    }
}

TEST(AppDelegateTest, ReopeningWithAHiddenStatusItemShowsTheMenuBarIconSetting) {
    Shell shell;
    shell.launch();
    ASSERT_EQ(shell.presented(), std::nullopt);
    // As in AppKit, true leaves the reopening to the default handling and false says that the
    // delegate has dealt with it. With the icon visible nothing is opened; with it hidden the
    // settings are the way back to it.
    EXPECT_TRUE(shell.delegate.applicationShouldHandleReopen());
    EXPECT_EQ(shell.presented(), std::nullopt);

    shell.delegate.menuBarSettings()->setVisibility(MenuBarSettings::Visibility::never);
    ASSERT_FALSE(shell.desktop.statusBar.item()->visible);
    EXPECT_FALSE(shell.delegate.applicationShouldHandleReopen());
    EXPECT_EQ(shell.presented(),
              ShownSettings({SettingsPaneKind::general, SettingsTarget::menuBarIcon()}));
}

TEST(AppDelegateTest, TheBlankerWatchesTheConnectedIPadAndStartsAgainWhenTheScreensChange) {
    Shell shell;
    shell.launch();
    EXPECT_EQ(shell.delegate.blanker().sidecarID(), std::nullopt);

    shell.plug("A");
    shell.wait(connectTime);
    const std::optional<DisplayID> iPad = shell.displayOf(Kind::ipad);
    ASSERT_TRUE(iPad);
    // The blanker is compared by display id, so this shows that it watches the iPad's own display
    // and not merely that it watches something.
    EXPECT_EQ(shell.delegate.blanker().sidecarID(), iPad);

    // A new monitor takes the dark panel away at once, and the same iPad is watched again.
    shell.wait(pastDimming);
    ASSERT_TRUE(shell.anyPanelVisible());
    shell.mac.displays().add(Kind::monitor, "1");
    shell.settle();
    EXPECT_FALSE(shell.anyPanelVisible());
    // The id is the one noted before the monitor came, so the restart went back to the same
    // display.
    EXPECT_EQ(shell.delegate.blanker().sidecarID(), iPad);

    ASSERT_TRUE(shell.mac.usb().unplug("A"));
    shell.mac.sidecar().unplug("A");
    shell.wait(1s);
    EXPECT_EQ(shell.delegate.blanker().sidecarID(), std::nullopt);
}

// The iPad's own switch decides: with dimming off it stays clear past the dim delay and the black
// delay, and switched on again it dims after the delay as before.
TEST(AppDelegateTest, AnIPadWhoseDimmingIsSwitchedOffStaysClear) {
    Shell shell;
    shell.launch();
    shell.plug("A");
    shell.wait(connectTime);
    const std::optional<DisplayID> iPad = shell.displayOf(Kind::ipad);
    ASSERT_TRUE(iPad);
    // As the user does it: the switch row of the iPad in the status menu.
    const auto switchDimming = [&shell] {
        // A fatal assertion in here leaves only the lambda, not the test. Both calls are therefore
        // wrapped in ASSERT_NO_FATAL_FAILURE, without which the test would go on with a switch
        // that was never clicked.
        ASSERT_TRUE(shell.desktop.statusBar.click());
        const ConnectionMenuRows* rows = shell.delegate.connectionRows();
        ASSERT_NE(rows, nullptr);
        ASSERT_EQ(rows->deviceMenus().size(), 1U);
        // A click toggles, so the first call switches dimming off and the second switches it on
        // again. The check of blankWhenInactive after the first call makes sure of that direction.
        rows->deviceMenus().front()->dimming().row->control().click();
        shell.delegate.statusMenu()->close();
        shell.settle();
    };
    ASSERT_NO_FATAL_FAILURE(switchDimming());
    ASSERT_FALSE(shell.delegate.coordinator()->pairedDevices().front().blankWhenInactive);

    // 3 min 10 s make 190 steps of one second. Looking after each step also catches a panel that
    // comes and goes again, which a single long wait would miss.
    constexpr Duration pastBlack = 3min + 10s;
    for (Duration waited = 1s; waited <= pastBlack; waited += 1s) {
        shell.wait(1s);
        ASSERT_EQ(shell.mac.overlayPanels().dim(*iPad), 0) << toSeconds(waited) << " s later";
        ASSERT_FALSE(shell.anyPanelVisible()) << toSeconds(waited) << " s later";
    }

    ASSERT_NO_FATAL_FAILURE(switchDimming());
    shell.wait(pastDimming);
    EXPECT_GT(shell.mac.overlayPanels().dim(*iPad), 0);
}

TEST(AppDelegateTest, AUSBMonitorThatCannotStartIsReportedAndTheRestRunsOn) {
    Shell shell;
    // The fault has to be in place before the launch, since that is when the shell starts the USB
    // monitoring.
    shell.mac.registry().setFaults({.refusePort = true});
    const LogCapture log;
    AlertCatcher catcher;
    shell.launch();

    // The whole list is compared, so a second alert for the same failure would fail the test as
    // well.
    EXPECT_EQ(catcher.alerts, std::vector<Alert>({{localized(UIString::usbMonitoringUnavailable),
                                                   localized(UIString::notificationPortFailed)}}));
    EXPECT_THAT(log.lines(), testing::Contains(QString("Application error: Unable to start USB "
                                                       "monitoring: <private>")));
    ASSERT_NE(shell.delegate.coordinator(), nullptr);
    EXPECT_TRUE(shell.delegate.coordinator()->attachedDevices().empty());
    // No click opens the menu in this test, so its refill is asked for directly. More than three
    // actions afterwards show that the menu is built even though no device can be seen.
    shell.delegate.menuNeedsUpdate();
    EXPECT_GT(shell.delegate.statusMenu()->actions().size(), 3);
    EXPECT_TRUE(shell.desktop.statusBar.item()->visible);
}

/// The first column, from the left, in which a row of the menu draws anything darker than its
/// background. The menu's frame may overlap the first pixels.
std::optional<int> textStart(const QImage& image, const QRect& row) {
    // Goes through the columns from the left and through each from top to bottom, leaving out 4
    // pixels at the left, top and bottom. The first pixel more than 96 grey levels darker than the
    // background decides: on a background of 240 that is a grey below 144. The result counts from
    // the row's left edge.
    constexpr int frame = 4;
    // One pixel at half the row's height stands for the whole background, so the fill must be even
    // and nothing may be drawn at that spot.
    const int background = qGray(image.pixel(row.left() + frame, row.center().y()));
    for (int x = row.left() + frame; x < row.right(); ++x) {
        for (int y = row.top() + frame; y <= row.bottom() - frame; ++y) {
            if (background - qGray(image.pixel(x, y)) > 96) {
                return x - row.left();
            }
        }
    }
    // A row without a dark enough pixel has no start, which the caller treats as a failure and not
    // as column 0.
    return std::nullopt;
}

TEST(AppDelegateTest, ThePlainItemsOfTheStatusMenuStartWhereItsOwnRowsStart) {
    Shell shell;
    shell.launch();
    shell.plug("A");
    shell.wait(connectTime);
    ASSERT_TRUE(shell.desktop.statusBar.click());
    QMenu& menu = *shell.delegate.statusMenu();
    ASSERT_TRUE(menu.isVisible());
    const QImage image = menu.grab().toImage();

    std::optional<int> rowStart;
    std::vector<std::pair<QString, std::optional<int>>> itemStarts;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() || !action->isVisible()) {
            continue;
        }
        const std::optional<int> start = textStart(image, menu.actionGeometry(action));
        // The menu's own rows are widget actions, its plain items are not. Of the rows, the one
        // for connecting automatically serves as the reference; every visible plain item is
        // measured against it.
        if (const auto* row = qobject_cast<QWidgetAction*>(action)) {
            if (row->defaultWidget()->accessibleName() == localized(UIString::autoConnect)) {
                rowStart = start;
            }
        } else {
            itemStarts.emplace_back(action->text(), start);
        }
    }
    // Closed before the assertions, since a fatal one would leave the test with the menu still
    // open. The measuring is done by then.
    menu.close();
    ASSERT_TRUE(rowStart);
    // Keeps the loop below from passing on an empty or nearly empty list.
    ASSERT_GE(itemStarts.size(), 4U);
    for (const auto& [title, start] : itemStarts) {
        SCOPED_TRACE(title.toStdString());
        ASSERT_TRUE(start);
        // Glyphs differ in their side bearings by a pixel or two.
        EXPECT_NEAR(*start, *rowStart, 2) << "from " << *start << " instead of " << *rowStart;
    }
}

/// Every notification that the shell listens to, as the system would post it.
void postEveryNotification(SimulatedNotifications& notifications) {
    // Locking is followed by unlocking and resigning by becoming active, so the series ends with
    // the session usable again.
    notifications.post(Center::distributed, NotificationName::screenIsLocked);
    notifications.post(Center::distributed, NotificationName::screenIsUnlocked);
    for (const char* name :
         {NotificationName::sessionDidResignActive, NotificationName::sessionDidBecomeActive,
          NotificationName::didWake, NotificationName::screensDidWake}) {
        notifications.post(Center::workspace, name);
    }
    for (const char* name :
         {NotificationName::didChangeScreenParameters, NotificationName::sidecarDevicesChanged,
          NotificationName::sidecarConnectedDevicesChanged}) {
        notifications.post(Center::process, name);
    }
}

TEST(AppDelegateTest, EventsBeforeTheStartAndAfterTheStopChangeNothing) {
    {
        SCOPED_TRACE("before the start");
        Shell shell;
        // The iPad is attached although nothing has been launched, so there would be something to
        // connect to if one of the events below started any work.
        shell.plug("A");
        AppDelegate& delegate = shell.delegate;
        // Events come in by both ways, as direct calls and as posted notifications. The direct
        // calls reach the delegate while it has no coordinator yet, which each of these methods
        // has to bear.
        delegate.sessionDidLock();
        delegate.sessionDidUnlock();
        delegate.checkSession();
        delegate.sidecarStateChanged();
        delegate.screenParametersDidChange();
        delegate.menuNeedsUpdate();
        delegate.presentSettings(SettingsPaneKind::devices, std::nullopt);
        postEveryNotification(shell.mac.notifications());
        shell.wait(10s);
        EXPECT_TRUE(shell.mac.sidecar().requests().empty());
        EXPECT_EQ(shell.desktop.statusBar.item(), std::nullopt);
        EXPECT_EQ(shell.presented(), std::nullopt);
        EXPECT_EQ(delegate.blanker().sidecarID(), std::nullopt);
    }
    {
        SCOPED_TRACE("after the stop");
        Shell shell;
        shell.launch();
        shell.plug("A");
        shell.wait(connectTime);
        shell.process.terminate();
        shell.settle();
        // The state right after the stop is the baseline: one request, made for the first iPad.
        // The status item outlives the services, so its tooltip can be compared too.
        const auto requests = shell.mac.sidecar().requests();
        const std::optional<SimulatedStatusBar::Item> item = shell.desktop.statusBar.item();
        ASSERT_EQ(requests.size(), 1U);

        // A second iPad is something that a running coordinator would act on. The unchanged list
        // of requests shows that no part of it is still at work.
        shell.plug("B");
        shell.mac.session().setLocked(true);
        postEveryNotification(shell.mac.notifications());
        shell.delegate.sessionDidUnlock();
        shell.delegate.presentSettings(SettingsPaneKind::devices, std::nullopt);
        shell.wait(10s);
        EXPECT_EQ(shell.mac.sidecar().requests(), requests);
        EXPECT_EQ(shell.desktop.statusBar.item()->toolTip, item->toolTip);
        EXPECT_EQ(shell.presented(), std::nullopt);
        EXPECT_EQ(shell.delegate.blanker().sidecarID(), std::nullopt);
        EXPECT_FALSE(shell.anyPanelVisible());
    }
}

TEST(AppDelegateTest, SettingsOpenInOneWindowThatLetsGoOfTheServicesWhenTheyStop) {
    Shell shell;
    shell.launch();
    using Kind = SettingsTarget::Kind;
    // Within this test Kind means the kind of a settings target and hides the alias for display
    // kinds. The kind and the identifier are passed apart and come back joined, as the target for
    // device "A".
    shell.delegate.presentSettings(SettingsPaneKind::devices, Kind::device, QString("A"));
    EXPECT_EQ(shell.presented(),
              ShownSettings({SettingsPaneKind::devices, SettingsTarget::device("A")}));
    SettingsWindowController* window = shell.delegate.settingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->selection().services()->coordinator, shell.delegate.coordinator());

    // Without a fingerprint the pane opens without a target, in the same window.
    shell.delegate.presentSettings(SettingsPaneKind::arrangements, Kind::savedLayouts,
                                   std::nullopt);
    EXPECT_EQ(shell.presented(), ShownSettings({SettingsPaneKind::arrangements, std::nullopt}));
    EXPECT_EQ(shell.delegate.settingsWindow(), window);

    // The panes must not outlive what they show: the window falls back to About.
    shell.process.terminate();
    shell.settle();
    // The controller is used through the pointer taken before the stop, so it must outlive the
    // services. Only its selection changes: it gives the services up and leaves the pane that
    // showed them.
    EXPECT_EQ(window->selection().services(), std::nullopt);
    EXPECT_EQ(window->selection().pane(), SettingsPaneKind::about);
}

TEST(AppDelegateTest, TheArrangementsPaneOffersTheMacsPortsAndStand) {
    Shell shell;
    shell.launch();
    shell.plug("A");
    shell.wait(connectTime);
    AutoConnectCoordinator& coordinator = *shell.delegate.coordinator();
    ASSERT_EQ(coordinator.pairedDevices().size(), 1U);
    // A copy, so it stays valid even if saving the arrangement changes the coordinator's list.
    const PairedDevice device = coordinator.pairedDevices().front();
    const std::optional<DisplayLayout> live = coordinator.layoutForNewArrangement(device);
    ASSERT_TRUE(live);
    // Filed under the iPad's USB fingerprint, the same key by which its section of the pane is
    // looked up below.
    coordinator.saveArrangement({QUuid::createUuid(), QStringLiteral("Desk"), *live},
                                device.usbFingerprint);

    shell.delegate.presentSettings(SettingsPaneKind::arrangements, std::nullopt);
    shell.settle();
    auto* pane =
        qobject_cast<ArrangementsPane*>(shell.delegate.settingsWindow()->view().currentPane());
    ASSERT_NE(pane, nullptr);
    DeviceArrangements* section = pane->section(device.usbFingerprint);
    ASSERT_NE(section, nullptr);
    const PortLayoutsGroup* ports = section->portLayouts();
    ASSERT_NE(ports, nullptr) << "the ports and the stand of the MacBook";
    EXPECT_TRUE(section->portLayoutsBlock()->isVisible());
    ASSERT_NE(ports->standPicker(), nullptr);
    // Index 1 means that one entry stands before the saved arrangement; findText gives -1 for a
    // missing text, so this checks both presence and place.
    EXPECT_EQ(ports->standPicker()->popUp().findText(QStringLiteral("Desk")), 1);
    for (const std::int64_t port : {1, 2, 3}) {
        SCOPED_TRACE(port);
        ASSERT_NE(ports->portPicker(port), nullptr);
        EXPECT_EQ(ports->portPicker(port)->popUp().findText(QStringLiteral("Desk")), 1);
    }
    // Ports 1 to 3 have pickers and 4 has none, which bounds the simulated MacBook's ports from
    // both sides.
    EXPECT_EQ(ports->portPicker(4), nullptr);
}

} // namespace
} // namespace velmora
