// The General pane's upper half against the real owners of its settings: the login item on the
// simulated Mac, the menu-bar setting and the coordinator, each clicked as the user clicks it.

#include "settings/general/GeneralPreferences.h"

#include "coordinator/AutoConnectCoordinator.h"
#include "harness/MemorySettings.h"
#include "harness/Testing.h"
#include "model/ConfigurationStore.h"
#include "model/MenuBarSettings.h"
#include "model/UIString.h"
#include "platform/LoginItemController.h"
#include "platform/SidecarClient.h"
#include "support/MainLoop.h"
#include "system/simulated/SimulatedLoginItemService.h"
#include "system/simulated/SimulatedMac.h"
#include "ui/Environment.h"
#include "ui/SettingsHighlight.h"
#include "ui/Switch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <variant>
#include <vector>

namespace velmora {
namespace {

using Call = SimulatedLoginItemService::Call;
using Outcome = SimulatedLoginItemService::RegisterOutcome;
using Status = LoginItemService::Status;
using Visibility = MenuBarSettings::Visibility;
using testing::ElementsAre;
using testing::IsEmpty;

/// Opens the pop-up and clicks its item at `index`, as the user chooses from it.
void choose(QComboBox& box, int index) {
    box.showPopup();
    QAbstractItemView& list = *box.view();
    // The items have a usable position only once the list is on screen. A failure here leaves only
    // this helper; the calling test goes on and fails at its own checks.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.window()));
    const QRect item = list.visualRect(list.model()->index(index, 0));
    // visualRect() answers in the coordinates of the viewport, and the viewport is also the widget
    // that receives an item view's mouse events.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, item.center());
    ASSERT_FALSE(list.isVisible());
}

QStringList itemTexts(const QComboBox& box) {
    QStringList texts;
    for (int index = 0; index < box.count(); ++index) {
        texts.push_back(box.itemText(index));
    }
    return texts;
}

// Real owners on simulated services. The login item, the menu-bar setting and the store all write
// to the same `settings`, so a test can read there what a click stored and count the writes to
// prove that nothing was.
class GeneralPreferencesTest : public testing::Test {
protected:
    GeneralPreferencesTest() {
        // The window gets its environment, with the manual loop in it, before any test builds a
        // pane inside.
        new UiEnvironment(window, loop, [] { return false; });
        window.resize(546 - 52, 600);
    }

    // Stopped in the destructor's body, while the loop, the sidecar client, the store and the
    // displays that the coordinator was given still exist. The members are destroyed only after
    // it.
    ~GeneralPreferencesTest() override { coordinator.stop(); }

    /// Builds the pane as the settings window does, with the owners as the test left them.
    GeneralPreferences& show() {
        // Built here and not in the constructor, so that a test can first set up the service and
        // the settings and see what a new pane makes of them.
        pane = new GeneralPreferences(loginItems, menuBar, coordinator, &window);
        pane->resize(window.size());
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return *pane;
    }

    // Finds a part of the pane by its object name. `pane` has to be set first, by show() or by the
    // test itself, and so for all the accessors below. The check is not fatal because a fatal one
    // cannot stand in a function that returns a value.
    template <typename Widget>
    Widget& find(const char* name) const {
        auto* widget = pane->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }
    Switch& launchAtLogin() const { return find<Switch>("launchAtLogin"); }
    QLabel& launchAtLoginNote() const { return find<QLabel>("launchAtLoginNote"); }
    QPushButton& openLoginItems() const { return find<QPushButton>("openLoginItems"); }
    QComboBox& menuBarIcon() const { return find<QComboBox>("menuBarIcon"); }
    QComboBox& attemptLimit() const { return find<QComboBox>("attemptLimit"); }
    QWidget& menuBarIconBlock() const { return find<QWidget>("menuBarIconBlock"); }
    SettingsHighlight& highlight() const { return find<SettingsHighlight>("settingsHighlight"); }

    bool defaultApplied() const {
        return settings.object(LoginItemController::defaultAppliedKey) == Value(true);
    }

    // With the manual clock, time passes only when a test advances the loop, so a fade can be
    // observed halfway without waiting. The members below depend on those above them, so the order
    // of declaration matters.
    MainLoop loop{MainLoop::Clock::manual};
    QTemporaryDir root;
    SimulatedMac mac{loop, root.path()};
    MemorySettings settings;
    SimulatedLoginItemService service;
    LoginItemController loginItems{service, settings};
    MenuBarSettings menuBar{settings};
    ConfigurationStore store{settings, "pairedDevices.v1", "connectionAttemptLimit"};
    SidecarClient sidecar{loop, mac.runtime()};
    // The session reads as unlocked throughout, and the displays are those of the simulated Mac.
    AutoConnectCoordinator coordinator{AutoConnectCoordinator::Collaborators{
        .loop = loop,
        .sidecar = sidecar,
        .store = store,
        .displays = mac.displays(),
        .readSessionLock = [] { return false; },
    }};
    // Declared after the owners and therefore destroyed before them. It takes the pane, its child,
    // with it while the login item controller and the coordinator that the pane refers to are
    // still alive.
    QWidget window;
    // Null until show() or a test builds the pane. The window owns it as its parent, so nothing
    // deletes it here.
    GeneralPreferences* pane = nullptr;
};

/// The login item as the case finds it, what a click on the switch asks of it, and what the pane
/// shows afterwards.
struct SwitchCase {
    // Used as the trace message, so a failure names its case.
    const char* name;
    Status before;
    // By default registration succeeds and unregistration does not fail; a case names only the
    // refusal that it is about.
    Outcome outcome = Outcome::enable;
    bool unregisterFails = false;

    // Only the calls that the click itself causes, in order.
    std::vector<Call> calls;
    bool on;
    /// The error, or the key of the note.
    std::variant<UIString, QString> note;
    bool button;
    // Whether the click leaves the key set to true. A refused change leaves it unset in either
    // direction, while a registration that still waits for approval already counts.
    bool defaultApplied;
};

TEST_F(GeneralPreferencesTest, TheSwitchTurnsTheLoginItemAndShowsWhatTheServiceThenSays) {
    const SystemError unregisterFailure{"SMAppServiceErrorDomain", 3, "No such process"};
    const SwitchCase cases[] = {
        {.name = "turned on",
         .before = Status::notRegistered,
         .calls = {Call::registerItem},
         .on = true,
         .note = UIString::launchAtLoginHelp,
         .button = false,
         .defaultApplied = true},
        {.name = "turned off",
         .before = Status::enabled,
         .calls = {Call::unregisterItem},
         .on = false,
         .note = UIString::launchAtLoginHelp,
         .button = false,
         .defaultApplied = true},
        {.name = "registration refused: the switch snaps back",
         .before = Status::notRegistered,
         .outcome = Outcome::fail,
         .calls = {Call::registerItem},
         .on = false,
         .note = SimulatedLoginItemService::registerFailure().description,
         .button = true,
         .defaultApplied = false},
        {.name = "unregistration refused: the switch snaps back",
         .before = Status::enabled,
         .unregisterFails = true,
         .calls = {Call::unregisterItem},
         .on = true,
         .note = unregisterFailure.description,
         .button = true,
         .defaultApplied = false},
        {.name = "registration waits for approval",
         .before = Status::notFound,
         .outcome = Outcome::requireApproval,
         .calls = {Call::registerItem},
         .on = false,
         .note = UIString::allowLoginItem,
         .button = true,
         .defaultApplied = true},
    };
    // Each case gets its own controller and pane, while the service and the settings are the
    // fixture's and have to be put back into a known state first.
    for (const SwitchCase& change : cases) {
        SCOPED_TRACE(change.name);
        service.setStatus(change.before);
        service.setRegisterOutcome(change.outcome);
        service.setUnregisterFailure(change.unregisterFails ? std::optional(unregisterFailure)
                                                            : std::nullopt);
        // Removes the key that an earlier case may have set; otherwise a refused change would seem
        // to have set it.
        settings.values.clear();
        // Built after the status is set, because nothing in the loop calls refresh(): the new
        // controller and pane have to find the status by themselves. As locals they are destroyed
        // in reverse order, the pane before its controller.
        LoginItemController controller(service, settings);
        GeneralPreferences preferences(controller, menuBar, coordinator, &window);
        window.show();
        auto& toggle = *preferences.findChild<Switch*>("launchAtLogin");
        const auto& noteLabel = *preferences.findChild<QLabel*>("launchAtLoginNote");
        const auto& button = *preferences.findChild<QPushButton*>("openLoginItems");
        // The service keeps its log across the cases, so the calls already in it are skipped
        // below. With one call per case, the third case starts at index 2.
        const std::size_t callsBefore = service.calls().size();
        // The click means "turn on" or "turn off" depending on where the switch stands, so the
        // starting position has to be right.
        ASSERT_EQ(toggle.isChecked(), change.before == Status::enabled);

        QTest::mouseClick(&toggle, Qt::LeftButton);

        const std::vector<Call> calls(service.calls().begin() + callsBefore, service.calls().end());
        EXPECT_EQ(calls, change.calls);
        EXPECT_EQ(toggle.isChecked(), change.on);
        // A key is looked up as localized text, whereas the description of a system error is
        // expected exactly as the service gave it.
        const QString expectedNote = std::holds_alternative<UIString>(change.note)
                                         ? localized(std::get<UIString>(change.note))
                                         : std::get<QString>(change.note);
        EXPECT_EQ(noteLabel.text(), expectedNote);
        // Asked relative to the pane, so the answer does not depend on the pane being on screen.
        // From the second case on it is added to a window that is already shown, and Qt does not
        // show such a child by itself.
        EXPECT_EQ(button.isVisibleTo(&preferences), change.button);
        EXPECT_EQ(settings.object(LoginItemController::defaultAppliedKey) == Value(true),
                  change.defaultApplied);
    }
}

TEST_F(GeneralPreferencesTest, AnItemAwaitingApprovalCannotBeSwitchedAndOffersLoginItems) {
    service.setStatus(Status::requiresApproval);
    // The fixture built this controller before the status was set, so it has to read the status
    // again.
    loginItems.refresh();
    show();

    EXPECT_FALSE(launchAtLogin().isChecked());
    EXPECT_FALSE(launchAtLogin().isEnabled());
    EXPECT_EQ(launchAtLoginNote().text(), localized(UIString::allowLoginItem));
    // A disabled switch ignores the click, so nothing may reach the service.
    QTest::mouseClick(&launchAtLogin(), Qt::LeftButton);
    EXPECT_THAT(service.calls(), IsEmpty());

    ASSERT_TRUE(openLoginItems().isVisible());
    EXPECT_EQ(openLoginItems().text(), localized(UIString::openLoginItems));
    QTest::mouseClick(&openLoginItems(), Qt::LeftButton);
    // The log holds this one call and no attempt to register, and the count below confirms that
    // opening System Settings stores nothing.
    EXPECT_THAT(service.calls(), ElementsAre(Call::openSystemSettingsLoginItems));
    EXPECT_EQ(settings.writes, 0);
}

TEST_F(GeneralPreferencesTest, AChangeMadeInSystemSettingsShowsAtTheNextRefresh) {
    service.setRegisterOutcome(Outcome::fail);
    show();
    // The refused registration puts an error in the note, which the following refreshes have to
    // keep or replace.
    QTest::mouseClick(&launchAtLogin(), Qt::LeftButton);
    ASSERT_EQ(launchAtLoginNote().text(), SimulatedLoginItemService::registerFailure().description);

    // The same status keeps the error on show.
    loginItems.refresh();
    EXPECT_EQ(launchAtLoginNote().text(), SimulatedLoginItemService::registerFailure().description);

    // The user turns the item on in System Settings and comes back.
    service.setStatus(Status::enabled);
    // The status now differs from the one that the error belonged to, so the error and its button
    // give way to the ordinary help text. The pane follows without a call of its own.
    loginItems.refresh();
    EXPECT_TRUE(launchAtLogin().isChecked());
    EXPECT_TRUE(launchAtLogin().isEnabled());
    EXPECT_EQ(launchAtLoginNote().text(), localized(UIString::launchAtLoginHelp));
    EXPECT_FALSE(openLoginItems().isVisible());

    // Then asks for approval again.
    service.setStatus(Status::requiresApproval);
    loginItems.refresh();
    // Waiting for approval counts as off, and the switch is disabled as well: only the user can
    // approve the item, in System Settings.
    EXPECT_FALSE(launchAtLogin().isChecked());
    EXPECT_FALSE(launchAtLogin().isEnabled());
    EXPECT_EQ(launchAtLoginNote().text(), localized(UIString::allowLoginItem));
    EXPECT_TRUE(openLoginItems().isVisible());
}

TEST_F(GeneralPreferencesTest, TheMenuBarIconPickerStoresTheChoiceAndShowsItsNotes) {
    // Set before `stored` is built, so that the picker starts on a choice other than the first.
    settings.values[MenuBarSettings::key] = "never";
    MenuBarSettings stored(settings);
    int changes = 0;
    // Counts the notifications, so that a choice that changes nothing can be told from one that
    // does.
    stored.onChange = [&] { ++changes; };
    pane = new GeneralPreferences(loginItems, stored, coordinator, &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(itemTexts(menuBarIcon()),
              QStringList({localized(UIString::always), localized(UIString::whenDetected),
                           localized(UIString::whenConnected), localized(UIString::never)}));
    // The items stand in the order checked above, so "never" is index 3, "when detected" 1 and
    // "when connected" 2.
    EXPECT_EQ(menuBarIcon().currentIndex(), 3);
    EXPECT_EQ(menuBarIcon().accessibleName(), localized(UIString::showMenuBarIcon));

    auto& whenDetectedNote = find<QLabel>("whenDetectedNote");
    auto& help = find<QLabel>("menuBarIconNote");
    // The note quotes the title of the Connect command, which is filled in from its own text so
    // that the two agree.
    EXPECT_EQ(whenDetectedNote.text(),
              localized(UIString::whenDetectedHelp, {{"connect", localized(UIString::connect)}}));
    EXPECT_EQ(help.text(), localized(UIString::showMenuBarIconHelp));
    EXPECT_FALSE(whenDetectedNote.isVisible());
    EXPECT_TRUE(help.isVisible());

    // One choice has to reach three places: the setting's value, the stored string and exactly one
    // notification.
    choose(menuBarIcon(), 1);
    EXPECT_EQ(stored.visibility(), Visibility::whenDetected);
    EXPECT_EQ(settings.object(MenuBarSettings::key), Value("whenDetected"));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(whenDetectedNote.isVisible());
    // The extra note appears above the general help, not after it.
    EXPECT_LT(whenDetectedNote.y(), help.y());

    // The choice it already has writes nothing.
    const int writes = settings.writes;
    choose(menuBarIcon(), 1);
    EXPECT_EQ(settings.writes, writes);
    EXPECT_EQ(changes, 1);

    // A change made elsewhere shows at once.
    stored.setVisibility(Visibility::whenConnected);
    // The picker moves to index 2 and the note goes away with no call to refresh() on the pane.
    EXPECT_EQ(menuBarIcon().currentIndex(), 2);
    EXPECT_FALSE(whenDetectedNote.isVisible());

    // An arrow key opens the pop-up and chooses nothing by itself.
    menuBarIcon().setFocus();
    // In many styles a stock combo box would step from index 2 to index 1 on this key and so
    // change the setting. Here the list opens and the value has to stay.
    QTest::keyClick(&menuBarIcon(), Qt::Key_Up);
    EXPECT_TRUE(menuBarIcon().view()->isVisible());
    EXPECT_EQ(stored.visibility(), Visibility::whenConnected);
    menuBarIcon().hidePopup();
}

TEST_F(GeneralPreferencesTest, TheAttemptPickerSetsTheCoordinatorsLimit) {
    show();
    // The first title is the singular form; the others are plural. The item at index i stands for
    // i + 1 attempts.
    QStringList titles{localized(UIString::attempts, 1)};
    for (int count = 2; count <= 10; ++count) {
        titles.push_back(localized(UIString::attempts, count));
    }
    EXPECT_EQ(itemTexts(attemptLimit()), titles);
    // Both sides of the comparison above come from localized(), so the two ends are also checked
    // against literal text.
    EXPECT_EQ(titles.front(), "1 attempt");
    EXPECT_EQ(titles.back(), "10 attempts");
    EXPECT_EQ(attemptLimit().accessibleName(), localized(UIString::attemptLimit));
    // Nothing is stored yet, so this is the coordinator's default limit.
    EXPECT_EQ(attemptLimit().currentText(), "3 attempts");

    // Index 4 is the fifth item, hence a limit of 5 in the coordinator and in the store.
    choose(attemptLimit(), 4);
    EXPECT_EQ(coordinator.attemptLimit(), 5);
    EXPECT_EQ(settings.object(store.attemptLimitKey()), Value(5));

    const int writes = settings.writes;
    // Choosing the value in force again must not write it a second time.
    choose(attemptLimit(), 4);
    EXPECT_EQ(settings.writes, writes);

    // Changed at the coordinator and not through the pane, which has to follow on its own.
    coordinator.setAttemptLimit(10);
    EXPECT_EQ(attemptLimit().currentText(), "10 attempts");
}

TEST_F(GeneralPreferencesTest, ARefreshWritesNothingAndLeavesFocusAndAnOpenPopUpAlone) {
    show();
    // The focus is put on one picker while the pop-up of the other is open, so that a refresh that
    // rebuilt or refocused either control would be noticed.
    attemptLimit().setFocus();
    window.activateWindow();
    menuBarIcon().showPopup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menuBarIcon().view()->window()));
    // Taken after the pane is shown, so only writes caused by the three calls below would count.
    const int writes = settings.writes;

    pane->refresh();
    coordinator.setAttemptLimit(3); // unchanged: nothing is published
    // With nothing stored, "always" is expected to be the choice in force, so this too has to pass
    // without a write.
    menuBar.setVisibility(Visibility::always);

    EXPECT_TRUE(menuBarIcon().view()->isVisible());
    // Closed before the focus is checked, so that the answer is the window's own focus and not
    // that of the open list.
    menuBarIcon().hidePopup();
    EXPECT_EQ(settings.writes, writes);
    EXPECT_THAT(service.calls(), IsEmpty());
    EXPECT_EQ(QApplication::focusWidget(), &attemptLimit());
}

TEST_F(GeneralPreferencesTest, TheKeyboardReachesEveryControl) {
    // A refused change shows the Login Items button beside a usable switch.
    service.setStatus(Status::enabled);
    loginItems.refresh();
    service.setUnregisterFailure(SystemError{"SMAppServiceErrorDomain", 3, "No such process"});
    // Refused before the pane exists. The pane therefore has to pick up the error from the
    // controller when it is built, and the service's log already holds one unregistration.
    loginItems.setEnabled(false);
    show();
    ASSERT_TRUE(openLoginItems().isVisible());
    window.activateWindow();
    // Tab moves the focus, and focusWidget() reports it, only in the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    launchAtLogin().setFocus(Qt::TabFocusReason);
    // The starting control and three Tab presses give the four controls in the order in which the
    // keyboard reaches them.
    std::vector<QWidget*> reached{QApplication::focusWidget()};
    for (int step = 0; step < 3; ++step) {
        // Each key goes to whatever has the focus at that moment, so one wrong stop shows up in
        // all the steps after it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.push_back(QApplication::focusWidget());
    }
    EXPECT_THAT(reached,
                ElementsAre(&launchAtLogin(), &openLoginItems(), &menuBarIcon(), &attemptLimit()));

    // Space turns the focused switch, as a click does; the refusal puts it back.
    launchAtLogin().setFocus(Qt::TabFocusReason);
    QTest::keyClick(&launchAtLogin(), Qt::Key_Space);
    // The first call is the one made while setting up; Space adds the second.
    EXPECT_THAT(service.calls(), ElementsAre(Call::unregisterItem, Call::unregisterItem));
    EXPECT_TRUE(launchAtLogin().isChecked());
    EXPECT_EQ(launchAtLogin().accessibleName(), localized(UIString::launchAtLogin));
}

TEST_F(GeneralPreferencesTest, AFocusRequestForTheMenuBarIconHighlightsItsBlockWithAMargin) {
    show();
    QWidget& block = menuBarIconBlock();
    // The pane gives a block only for the target that it holds. A device belongs elsewhere and
    // gets null, and below it also leaves the highlight alone.
    EXPECT_EQ(pane->scrollBlock(SettingsTarget::menuBarIcon()), &block);
    EXPECT_EQ(pane->scrollBlock(SettingsTarget::device("A")), nullptr);
    EXPECT_EQ(highlight().opacity(), 0);

    pane->setFocusTarget(SettingsTarget::device("A"));
    EXPECT_FALSE(pane->highlightsMenuBarIcon());
    EXPECT_EQ(highlight().opacity(), 0);

    pane->setFocusTarget(SettingsTarget::menuBarIcon());
    EXPECT_TRUE(pane->highlightsMenuBarIcon());
    // The tint is at full strength at once, without advancing the loop; only its end is animated.
    EXPECT_EQ(highlight().opacity(), SettingsHighlight::activeOpacity);
    // The positions are both converted to the window's coordinates, because the highlight and the
    // block need not have the same parent.
    const QRect tinted(highlight().mapTo(&window, QPoint()), highlight().size());
    const QRect framed(block.mapTo(&window, QPoint()), block.size());
    const int margin = GeneralPreferences::highlightMargin;
    // The left and top edges move by a negative amount and the right and bottom by a positive one,
    // so the tint sticks out by the margin on all four sides and is twice the margin wider and
    // higher than the block.
    EXPECT_EQ(tinted, framed.adjusted(-margin, -margin, margin, margin));

    // The request ends: the tint fades out.
    pane->setFocusTarget(std::nullopt);
    EXPECT_FALSE(pane->highlightsMenuBarIcon());
    // The request has ended but the clock has not moved, so the tint must still be there; at zero
    // it would have vanished without a fade.
    EXPECT_GT(highlight().opacity(), 0);
    // Moves the manual clock by the whole length of the fade. Without this the opacity would stay
    // where it is, however long the test ran.
    loop.advance(SettingsHighlight::fadeOutDuration);
    loop.settle();
    EXPECT_EQ(highlight().opacity(), 0);
}

} // namespace
} // namespace velmora
