// The box of one paired iPad on the Devices pane: its command, switches, connection method,
// dimming summary, forgetting, highlight, and how it shows names from outside.

#include "DevicesPaneFixture.h"
#include "harness/DrawnText.h"
#include "model/DelayText.h"
#include "ui/ElidedLabel.h"
#include "ui/SettingsHighlight.h"
#include "ui/StatusDot.h"
#include "ui/Switch.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QStandardItemModel>

namespace velmora {
namespace {

using testing::SizeIs;
using Answer = SimulatedSidecar::Answer;
using Kind = SimulatedSidecar::Request::Kind;

// Runs a device box inside the real pane and compares three things after a step: what the widgets
// show, what the coordinator and its store hold, and what the simulated Sidecar was asked. Widgets
// are found by object name within the box of a given serial, so renaming a control breaks these
// tests even if nothing visible changes. Expected texts come from the same localized keys as the
// interface. State changes enter through the coordinator, the cable or the Sidecar answers, and
// the box has to follow them without being rebuilt. Tests set the Sidecar answer before the step
// that sends the request.
class DeviceBoxTest : public DevicesPaneFixture {
protected:
    static QString text(UIString key, const TextArguments& arguments = {}) {
        return localized(key, arguments);
    }

    // A missing label has already been recorded as a failure by control, so the empty string just
    // keeps the test running without a null dereference.
    QString labelText(const QString& serial, const char* name) const {
        const auto* label = control<QLabel>(serial, name);
        return label ? label->text() : QString();
    }
    StatusDot::Tone tone(const QString& serial) const {
        return control<StatusDot>(serial, "statusDot")->tone();
    }

    // Counts over the whole run, automatic requests included. A test that plugs in an iPad and
    // later clicks Connect therefore sees 2 connects, not 1.
    int requestsOf(Kind kind) const {
        return static_cast<int>(std::ranges::count(requests(), kind, &Request::kind));
    }

    /// Chooses item `index` of the pop-up as the pointer does.
    static void choose(QComboBox& picker, int index) {
        // The list must be open before an item can be hit. The fatal assertion below leaves just
        // this helper, not the calling test, which then goes on to its own expectations.
        picker.showPopup();
        QAbstractItemView* list = picker.view();
        ASSERT_TRUE(list->isVisible());
        const QRect item = list->visualRect(picker.model()->index(index, 0));
        // visualRect answers in viewport coordinates, so the click goes to the viewport and not to
        // the view around it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    }

    // Asks the model for one item's flag. The pop-up as a whole can be enabled while a single
    // choice in it is not.
    static bool isEnabledItem(const QComboBox& picker, int index) {
        return picker.model()->flags(picker.model()->index(index, 0)).testFlag(Qt::ItemIsEnabled);
    }
};

TEST_F(DeviceBoxTest, TheCommandAndTheDotFollowTheConnection) {
    showPane({.paired = std::vector{pairedIPad("A")}});
    // The local variable hides the fixture's method of the same name from this point on, hence the
    // explicit this.
    QPushButton* command = this->command("A");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), text(UIString::connect));
    EXPECT_FALSE(command->isEnabled());
    // A disabled command carries its reason in the accessible description; once it is enabled by a
    // connection, the description is expected to be empty.
    EXPECT_EQ(command->accessibleDescription(), text(UIString::unlockAndWait));
    EXPECT_EQ(tone("A"), StatusDot::Tone::absent);
    EXPECT_EQ(labelText("A", "deviceStatus"), coordinator->statusText(*device("A")));

    plug("A");
    // The cable alone gives the attached tone. The connected tone comes after the 3 seconds below,
    // through an automatic connect that no click has asked for.
    EXPECT_EQ(tone("A"), StatusDot::Tone::attached);
    EXPECT_EQ(labelText("A", "deviceStatus"), coordinator->statusText(*device("A")));
    advance(3s);
    EXPECT_EQ(tone("A"), StatusDot::Tone::connected);
    EXPECT_EQ(command->text(), text(UIString::disconnect));
    EXPECT_TRUE(command->isEnabled());
    EXPECT_EQ(command->accessibleDescription(), QString());
    EXPECT_EQ(labelText("A", "autoConnectNote"),
              text(UIString::disconnectHelp, {{"disconnect", text(UIString::disconnect)},
                                              {"connect", text(UIString::connect)}}));

    // An unanswered request holds the box in its in-flight state long enough to look at it. The
    // later ok answer finishes this same request, so no second click is needed.
    answer(Answer::hang());
    click(*command);
    EXPECT_EQ(requestsOf(Kind::disconnect), 1);
    EXPECT_FALSE(command->isEnabled()) << "while the request is in flight";
    answer(Answer::ok());
    // The cable is still in, so the dot falls back to attached, not absent. The status text tells
    // this case apart from a freshly plugged iPad, and the note returns to the general help for
    // automatic connection.
    EXPECT_EQ(tone("A"), StatusDot::Tone::attached);
    EXPECT_EQ(labelText("A", "deviceStatus"), text(UIString::usbDisconnectedManually));
    EXPECT_EQ(labelText("A", "autoConnectNote"), text(UIString::autoConnectHelp));
    EXPECT_EQ(command->text(), text(UIString::connect));
    ASSERT_TRUE(command->isEnabled());
    EXPECT_EQ(command->accessibleDescription(),
              text(UIString::startSidecar, {{"device", name("A")}}));

    click(*command);
    advance(1s);
    // One connect came from plugging in, the other from this click: 1 + 1 = 2. A manual disconnect
    // must not start further attempts by itself, or the count would be higher.
    EXPECT_EQ(requestsOf(Kind::connect), 2);
    EXPECT_EQ(command->text(), text(UIString::disconnect));
}

TEST_F(DeviceBoxTest, RetryNowResumesAPausedIPadWhileItIsPluggedIn) {
    showPane({.paired = std::vector{pairedIPad("A")}});
    // Set before the cable goes in, so that the automatic attempts fail from the first one on.
    answer(Answer::fail(-42, "Refused"));
    plug("A");
    advance(16s);
    // Sixteen seconds are enough for three failed attempts, after which the coordinator pauses and
    // the command turns into Retry Now.
    ASSERT_EQ(status(), AppStatus(AppStatus::Paused{"iPad A", 3}));
    QPushButton* command = this->command("A");
    EXPECT_EQ(command->text(), text(UIString::retryNow));
    EXPECT_TRUE(command->isEnabled());

    answer(Answer::ok());
    click(*command);
    settle();
    // Three failed attempts plus the one from the click make 4, so a retry sends a single request
    // and does not replay the series.
    EXPECT_EQ(requestsOf(Kind::connect), 4);
    EXPECT_EQ(command->text(), text(UIString::disconnect));

    unplug("A");
    EXPECT_EQ(command->text(), text(UIString::connect));
}

TEST_F(DeviceBoxTest, ConnectSaysWhyItIsUnavailable) {
    showPane({.paired = std::vector{pairedIPad("A"), pairedIPad("B", 1)}});
    // B alone is plugged in and connects by itself. A then has two obstacles, no cable and another
    // iPad in use, and the description is expected to name the second.
    plug("B");
    advance(3s);
    ASSERT_EQ(coordinator->connectedDevices().size(), 1U);
    QPushButton* command = this->command("A");
    EXPECT_FALSE(command->isEnabled());
    EXPECT_EQ(command->accessibleDescription(),
              text(UIString::disconnectFirst, {{"device", name("B")}}));
    EXPECT_TRUE(command->toolTip().isEmpty()) << "the reason shows in its own bubble";

    lock();
    // The locked Mac takes precedence over the advice to disconnect B: the description holds one
    // reason at a time.
    EXPECT_EQ(command->accessibleDescription(), text(UIString::macLocked));
    click(*command);
    // The single connect is B's automatic one. The click on A's disabled command must add none.
    EXPECT_EQ(requestsOf(Kind::connect), 1);
}

TEST_F(DeviceBoxTest, TheSwitchesWriteThroughTheCoordinatorAndFollowIt) {
    showPane({.paired = std::vector{pairedIPad("A")}});
    Switch* autoConnect = control<Switch>("A", "autoConnect");
    Switch* dimming = control<Switch>("A", "dimWhenInactive");
    ASSERT_TRUE(autoConnect && dimming);
    EXPECT_EQ(autoConnect->accessibleName(), text(UIString::autoConnect));
    EXPECT_EQ(autoConnect->accessibleDescription(), text(UIString::autoConnectHelp));
    EXPECT_EQ(dimming->accessibleName(), text(UIString::dimWhenInactive));
    EXPECT_TRUE(autoConnect->isChecked());
    EXPECT_TRUE(dimming->isChecked());

    click(*autoConnect);
    // The coordinator's record and the store are checked separately: a change kept in memory alone
    // would pass the first line and fail the second.
    EXPECT_FALSE(device("A")->isMonitored);
    EXPECT_FALSE(store.pairedDevices().front().isMonitored);
    EXPECT_FALSE(autoConnect->isChecked());

    dimming->setFocus();
    // The second switch is worked with the Space key, so the two switches between them cover
    // pointer and keyboard.
    QTest::keyClick(dimming, Qt::Key_Space);
    EXPECT_FALSE(device("A")->blankWhenInactive);
    EXPECT_FALSE(store.pairedDevices().front().blankWhenInactive);

    // Changed from the status menu: shown at once.
    coordinator->setMonitoring(true, fingerprint("A"));
    EXPECT_TRUE(autoConnect->isChecked());

    // A change that the coordinator refuses leaves the stored value showing.
    coordinator->stop();
    click(*autoConnect);
    EXPECT_TRUE(device("A")->isMonitored);
    // The switch was on before the click, so finding it on again shows that the box goes back to
    // the coordinator's value after a refusal and does not keep the state the click asked for.
    EXPECT_TRUE(autoConnect->isChecked());
}

TEST_F(DeviceBoxTest, TheConnectionMethodIsChosenInItsPopUp) {
    showPane({.paired = std::vector{pairedIPad("A")}});
    QComboBox* method = control<QComboBox>("A", "connectionMethod");
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->accessibleName(), text(UIString::connectionMethod));
    ASSERT_EQ(method->count(), 2);
    // The order matters to the tests that choose by index: 0 is automatic, 1 is forced USB.
    EXPECT_EQ(method->itemText(0), text(UIString::automatic));
    EXPECT_EQ(method->itemText(1), text(UIString::forceUSB));
    EXPECT_EQ(method->currentIndex(), 0);
    EXPECT_EQ(labelText("A", "connectionMethodNote"), text(UIString::automaticConnectionHelp));

    choose(*method, 1);
    EXPECT_EQ(device("A")->transport, SidecarTransport::forceUSB);
    EXPECT_EQ(store.pairedDevices().front().transport, SidecarTransport::forceUSB);
    EXPECT_EQ(labelText("A", "connectionMethodNote"),
              text(UIString::forceUSBHelp, {{"forceUSB", text(UIString::forceUSB)}}));

    // A redraw while the pop-up is open leaves it open.
    method->showPopup();
    plug("A");
    advance(3s);
    EXPECT_TRUE(method->view()->isVisible());
    // The choice made above reaches Sidecar with the next connect, here the automatic one after
    // plugging in.
    EXPECT_EQ(requests().back().forceUSB, true);
    method->hidePopup();

    choose(*method, 0);
    EXPECT_EQ(device("A")->transport, SidecarTransport::automatic);
}

TEST_F(DeviceBoxTest, WithoutForcedUSBTheChoiceIsOffAndAStoredOneExplained) {
    auto forced = pairedIPad("A");
    // Set on the record before the pane exists, as if the choice had been stored earlier, while
    // this Sidecar is set up without forced USB.
    forced.transport = SidecarTransport::forceUSB;
    showPane({.paired = std::vector{forced, pairedIPad("B", 1)}, .sidecar = {.forcedUSB = false}});
    QComboBox* method = control<QComboBox>("A", "connectionMethod");
    ASSERT_NE(method, nullptr);
    // The stored choice stays selected although its item is disabled. The user sees what is set
    // and can leave it for the other item, but cannot pick it anew.
    EXPECT_EQ(method->currentIndex(), 1);
    EXPECT_FALSE(isEnabledItem(*method, 1));
    EXPECT_TRUE(isEnabledItem(*method, 0));
    const QString unsupported =
        text(UIString::forceUSBUnsupported,
             {{"forceUSB", text(UIString::forceUSB)}, {"automatic", text(UIString::automatic)}});
    EXPECT_EQ(labelText("A", "connectionMethodNote"), unsupported);
    // B is set to automatic and still gets the explanation, because it tells why the second item
    // is greyed out.
    EXPECT_EQ(labelText("B", "connectionMethodNote"), unsupported);
    // The unusable method is named ahead of the advice to unlock the iPad and wait. That advice
    // comes back at the end of the test, once A is set to automatic.
    EXPECT_EQ(command("A")->accessibleDescription(),
              text(UIString::forceUSBUnavailable, {{"forceUSB", text(UIString::forceUSB)},
                                                   {"automatic", text(UIString::automatic)},
                                                   {"settings", text(UIString::settings)},
                                                   {"devices", text(UIString::devices)}}));

    // Should a choice of the disabled item get through, the coordinator refuses it.
    QComboBox* other = control<QComboBox>("B", "connectionMethod");
    // Setting the index from code does not emit activated, which Qt keeps for the user's choice,
    // so the signal is sent by hand to imitate one.
    other->setCurrentIndex(1);
    emit other->activated(1);
    EXPECT_EQ(device("B")->transport, SidecarTransport::automatic);
    // The refusal must also move the pop-up back from 1 to 0, or it would show a method the record
    // does not hold.
    EXPECT_EQ(other->currentIndex(), 0);

    choose(*method, 0);
    EXPECT_EQ(device("A")->transport, SidecarTransport::automatic);
    EXPECT_EQ(command("A")->accessibleDescription(), text(UIString::unlockAndWait));
}

TEST_F(DeviceBoxTest, TheDimmingSummaryTellsWhatTheRoleInEffectDoes) {
    const auto role = [](PowerRole chosen) { return PowerPreferences{.menuOverride = chosen}; };
    // The target is stored as free text, so it can hold a word the program does not know. The case
    // with "tv" expects the wording for both displays.
    auto withTarget = [](const char* target) {
        return PowerPreferences{.savedDimmingTarget = QString::fromLatin1(target)};
    };
    auto noBatteryDimming = PowerPreferences{.batterySeconds = 0};
    auto noBankDimming =
        PowerPreferences{.powerBankSeconds = 0, .menuOverride = PowerRole::powerBank};
    auto negative = PowerPreferences{.batterySeconds = -5};
    // No menu override here: the wall role has to come from the power source's assignment. The
    // value 90 differs from the 300 of the plain wall case, which shows that the stored delay is
    // used.
    auto wallSource = PowerPreferences{.wallSeconds = 90};
    wallSource.sources.push_back({.assignment = PowerRole::wall});
    // Black delays are kept per role under a text key. This entry replaces the 120 seconds
    // expected for battery by default, and 30 is shown as stored although it is below the dimming
    // delay of 60.
    auto blackSoon =
        PowerPreferences{.blackDelays = std::map<QString, std::int64_t>{{"battery", 30}}};

    const QString both = text(UIString::macAndIPad);
    const auto dimAndBlack = [&](const QString& target, std::int64_t delay, std::int64_t black) {
        return text(UIString::deviceDimAndBlack, {{"target", target},
                                                  {"delay", durationText(delay)},
                                                  {"blackDelay", durationText(black)}});
    };
    // Names the role in effect as well as the setting to change, so the battery and power bank
    // cases differ in the mode alone.
    const auto noDimming = [&](UIString mode) {
        return text(UIString::deviceNoDimming, {{"mode", text(mode)},
                                                {"displayDimming", text(UIString::displayDimming)},
                                                {"dimAfter", text(UIString::dimAfter)}});
    };
    struct Case {
        const char* name;
        PowerPreferences preferences;
        QString summary;
    };
    const Case cases[] = {
        {"defaults: battery", {}, dimAndBlack(both, 60, 120)},
        {"wall never goes black", role(PowerRole::wall),
         text(UIString::deviceDimOnly, {{"target", both}, {"delay", durationText(300)}})},
        {"the current source's role", wallSource,
         text(UIString::deviceDimOnly, {{"target", both}, {"delay", durationText(90)}})},
        {"its own black delay", blackSoon, dimAndBlack(both, 60, 30)},
        {"no dimming on battery", noBatteryDimming, noDimming(UIString::macBattery)},
        {"no dimming on a power bank", noBankDimming, noDimming(UIString::powerBank)},
        {"a delay below zero dims nothing", negative, noDimming(UIString::macBattery)},
        {"the Mac", withTarget("mac"), dimAndBlack(text(UIString::mac), 60, 120)},
        {"the iPad", withTarget("iPad"), dimAndBlack(text(UIString::iPad), 60, 120)},
        {"both", withTarget("both"), dimAndBlack(both, 60, 120)},
        {"an unknown target", withTarget("tv"), dimAndBlack(both, 60, 120)},
    };
    // The summary depends on the preferences alone and is tested here before a pane exists. The
    // name in the message tells which row failed.
    for (const Case& example : cases) {
        EXPECT_EQ(dimmingSummary(example.preferences), example.summary) << example.name;
    }

    // Every box shows it, and follows the power settings at once.
    showPane({.paired = std::vector{pairedIPad("A"), pairedIPad("B", 1)}});
    EXPECT_EQ(labelText("A", "dimmingSummary"), dimmingSummary({}));
    // Nothing is awaited between this call and the checks, so the boxes have to redraw within it.
    powerSettings.setValues(role(PowerRole::wall));
    for (const char* serial : {"A", "B"}) {
        EXPECT_EQ(labelText(serial, "dimmingSummary"), dimmingSummary(role(PowerRole::wall)));
        // The dimming switch repeats the summary as its description and must follow the change
        // together with the visible label.
        EXPECT_EQ(control<Switch>(serial, "dimWhenInactive")->accessibleDescription(),
                  dimmingSummary(role(PowerRole::wall)));
    }
}

TEST_F(DeviceBoxTest, ForgettingAsksFirstAndReturnDoesNotForget) {
    showPane({.paired = std::vector{pairedIPad("A"), pairedIPad("B", 1)}});
    click(*control<QPushButton>("A", "forgetPairing"));
    ASSERT_NE(alert(), nullptr);
    // The pane remembers which device the open alert is about. Both this value and the alert must
    // be gone after an answer.
    EXPECT_EQ(pane->deviceToForget(), device("A"));
    EXPECT_EQ(alert()->text(), text(UIString::forgetDevice, {{"device", name("A")}}));
    EXPECT_EQ(alert()->informativeText(), text(UIString::forgetDeviceHelp));
    // Taken with the alert already open, so the comparison below covers just what the Return key
    // does.
    const int writes = settings.writes;

    // Return closes the alert without forgetting, so a habitual key press cannot remove a pairing.
    // The real removal below needs a click on the Forget button.
    QTest::keyClick(alert(), Qt::Key_Return);
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(pane->deviceToForget(), std::nullopt);
    EXPECT_THAT(coordinator->pairedDevices(), SizeIs(2));
    EXPECT_EQ(settings.writes, writes);

    click(*control<QPushButton>("A", "forgetPairing"));
    ASSERT_NE(alertButton(UIString::forget), nullptr);
    click(*alertButton(UIString::forget));
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(device("A"), std::nullopt);
    ASSERT_THAT(store.pairedDevices(), SizeIs(1));
    // The right entry must go: a count of 1 would also hold if B had been removed in place of A.
    EXPECT_EQ(store.pairedDevices().front().usbFingerprint, fingerprint("B"));
    EXPECT_EQ(box("A"), nullptr);
    EXPECT_NE(box("B"), nullptr);
}

TEST_F(DeviceBoxTest, AConfirmationOutlivesACableButNotItsDevice) {
    showPane({.paired = std::vector{pairedIPad("A")}});
    click(*control<QPushButton>("A", "forgetPairing"));
    ASSERT_NE(alert(), nullptr);
    // Plugging and unplugging change the device's state but not its pairing, so the question on
    // screen still makes sense and has to stay.
    plug("A");
    unplug("A");
    EXPECT_NE(alert(), nullptr);

    // Forgotten from elsewhere: nothing is left to confirm.
    coordinator->forgetDevice(fingerprint("A"));
    settle();
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(pane->deviceToForget(), std::nullopt);
    EXPECT_EQ(box("A"), nullptr);
}

TEST_F(DeviceBoxTest, AFocusRequestHighlightsOnlyItsDeviceAndFades) {
    showPane({.paired = std::vector{pairedIPad("A"), pairedIPad("B", 1)}});
    // Layout targets lead to the box of the iPad they belong to. A target outside this pane or an
    // unknown fingerprint gives null, not some default box.
    EXPECT_EQ(pane->scrollBlock(SettingsTarget::savedLayouts(fingerprint("A"))), box("A"));
    EXPECT_EQ(pane->scrollBlock(SettingsTarget::automaticLayout(fingerprint("B"))), box("B"));
    EXPECT_EQ(pane->scrollBlock(SettingsTarget::menuBarIcon()), nullptr);
    EXPECT_EQ(pane->scrollBlock(SettingsTarget::device("unknown")), nullptr);

    // A layout target scrolls to the box without highlighting it; the highlight is kept for a
    // target that means the device itself.
    pane->setFocusTarget(SettingsTarget::savedLayouts(fingerprint("B")));
    EXPECT_FALSE(box("B")->isHighlighted());
    pane->setFocusTarget(SettingsTarget::device(fingerprint("B")));
    EXPECT_TRUE(box("B")->isHighlighted());
    EXPECT_FALSE(box("A")->isHighlighted());
    plug("A");
    EXPECT_TRUE(box("B")->isHighlighted()) << "a redraw keeps it";

    // Clearing the target starts the fade and does not remove the highlight at once: the opacity
    // is still above 0 here and reaches 0 after fadeOutDuration.
    pane->setFocusTarget(std::nullopt);
    auto* highlight = box("B")->findChild<SettingsHighlight*>();
    ASSERT_NE(highlight, nullptr);
    EXPECT_GT(highlight->opacity(), 0);
    advance(SettingsHighlight::fadeOutDuration);
    EXPECT_EQ(highlight->opacity(), 0);
}

TEST_F(DeviceBoxTest, OutsideNamesArePlainTextAndKeepTheBoxInItsWidth) {
    auto odd = pairedIPad("A");
    // Markup and an ampersand test that the name is not interpreted, and 80 wide letters in a row
    // force it to be shortened.
    odd.displayName = "<b>A&B</b> " + QString(80, QLatin1Char('W'));
    showPane({.paired = std::vector{odd, pairedIPad("B", 1)}});
    auto* title = control<ElidedLabel>("A", "deviceName");
    ASSERT_NE(title, nullptr);
    // A QLabel left to detect its format would take the tags for rich text and hide them from the
    // user.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->fullText(), odd.displayName);
    EXPECT_EQ(title->accessibleName(), odd.displayName);
    EXPECT_TRUE(title->text().startsWith("<b>A&B</b>"));
    // U+2026 is the ellipsis. The visible text is cut, while fullText and the accessible name keep
    // all of it and a tooltip is available.
    EXPECT_TRUE(visibleText(title->text()).endsWith(QChar(0x2026)));
    EXPECT_FALSE(title->toolTip().isEmpty());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(title);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Heading);
    EXPECT_EQ(accessible->text(QAccessible::Name), odd.displayName);

    // B is the counterpart: a name that fits is neither cut nor given a tooltip.
    EXPECT_EQ(control<ElidedLabel>("B", "deviceName")->text(), name("B")) << "shown whole";
    EXPECT_TRUE(control<ElidedLabel>("B", "deviceName")->toolTip().isEmpty());
    EXPECT_LE(box("A")->width(), paneWidth);
    // The long name must not widen its own box against its neighbour's.
    EXPECT_EQ(box("A")->width(), box("B")->width());
    EXPECT_EQ(box("A")->accessibleName(), odd.displayName);

    click(*control<QPushButton>("A", "forgetPairing"));
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(alert()->text().contains("<b>A&B</b>"));
    // Zero-width spaces (U+200B) are taken out before comparing, since they are invisible break
    // points and not part of the name.
    EXPECT_TRUE(alert()->text().remove(QChar(0x200B)).contains(odd.displayName))
        << "whole in the title, which wraps it";
}

TEST_F(DeviceBoxTest, ARedrawKeepsTheBoxesAndTheFocusAndWritesNothing) {
    showPane({.paired = std::vector{pairedIPad("A"), pairedIPad("B", 1)}});
    window->activateWindow();
    // Qt gives a widget the keyboard focus just in the active window, so without this wait
    // hasFocus would fail for reasons unrelated to the redraw.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    DeviceBox* const boxB = box("B");
    Switch* dimming = control<Switch>("B", "dimWhenInactive");
    dimming->setFocus();
    ASSERT_TRUE(dimming->hasFocus());

    plug("A");
    advance(3s);
    // Makes sure A's box really changed; otherwise the checks on B would pass without any redraw
    // having happened.
    ASSERT_EQ(command("A")->text(), text(UIString::disconnect));
    // Comparing addresses shows that B's box was updated in place. A rebuilt box would look the
    // same but lose the focus.
    EXPECT_EQ(box("B"), boxB);
    EXPECT_TRUE(dimming->hasFocus());

    // Counted after the connection is up, so that whatever it stored is not charged to the two
    // refreshes.
    const int writes = settings.writes;
    pane->refresh();
    pane->refresh();
    EXPECT_EQ(settings.writes, writes);
}

TEST_F(DeviceBoxTest, TheLinksWorkByPointerAndKeyboard) {
    showPane({.paired = std::vector{pairedIPad("A")}});
    QPushButton* dimmingLink = control<QPushButton>("A", "editDimming");
    ASSERT_NE(dimmingLink, nullptr);
    EXPECT_EQ(dimmingLink->text(), text(UIString::editDimming));
    EXPECT_EQ(dimmingLink->accessibleDescription(), text(UIString::editDimmingHelp));
    click(*dimmingLink);
    // The pane does not open the settings itself: it calls the function handed to it, which the
    // fixture replaces with a counter.
    EXPECT_EQ(dimmingSettingsOpened, 1);

    for (const char* name : {"autoConnect", "dimWhenInactive", "connectionMethod", "editDimming",
                             "forgetPairing", "deviceCommand"}) {
        // Tests the Tab bit alone, so policies that also accept clicks pass as well.
        EXPECT_TRUE(control<QWidget>("A", name)->focusPolicy() & Qt::TabFocus) << name;
    }
    QPushButton* forget = control<QPushButton>("A", "forgetPairing");
    forget->setFocus();
    QTest::keyClick(forget, Qt::Key_Space);
    ASSERT_NE(alert(), nullptr);
    // Escape is a second way out that must leave the pairing alone, besides Return.
    QTest::keyClick(alert(), Qt::Key_Escape);
    EXPECT_EQ(alert(), nullptr);
    EXPECT_NE(device("A"), std::nullopt);
}

} // namespace
} // namespace velmora
