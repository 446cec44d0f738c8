/*
 * Covers the user's own connect and disconnect commands, the reasons why a connect is blocked, and
 * the status text of each device. A connect for a monitored, attached iPad goes to the automatic
 * engine; for others the coordinator sends its own request and reports it as the manual operation
 * until it completes. A successful disconnect holds automatic connection back until the iPad is
 * replugged, connected by command, or has auto-connect switched off and on. The simulated Sidecar
 * gives the answer set last; a hanging request stays open until the next answer completes it.
 */
#include "CoordinatorFixture.h"
#include "model/UIString.h"

#include <QLocale>

namespace velmora {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using Answer = SimulatedSidecar::Answer;
using Kind = SimulatedSidecar::Request::Kind;

class CoordinatorManualCommands : public CoordinatorFixture {
protected:
    // Leaves the clock at 3s with one connect request recorded, so later times in these tests
    // build on 3s. A failed ASSERT here ends just this helper, not the test that called it.
    void startConnectedToA() {
        start({.paired = std::vector{pairedIPad("A")}});
        plug("A");
        advance(3s);
        ASSERT_EQ(status(), AppStatus(AppStatus::Connected{"iPad A"}));
    }

    // The serial has to belong to a paired iPad, because the result of the lookup is dereferenced.
    QString statusText(const QString& serial) const {
        return coordinator->statusText(*device(serial));
    }
    // No value means that nothing stands against connecting.
    std::optional<QString> blocker(const QString& serial) const {
        return coordinator->connectBlocker(*device(serial));
    }
};

// The automatic attempt at 3s fails and would be retried later. The command sends the next request
// at the same 3s and counts it as attempt 1 again, not 2.
TEST_F(CoordinatorManualCommands, ConnectHandsAMonitoredAttachedIPadToTheEngineAtOnce) {
    start({.paired = std::vector{pairedIPad("A")}});
    answer(Answer::fail(-42, "Refused"));
    plug("A");
    advance(3s);
    // The failed request is already over, so this answer is for the one that connect() brings
    // about.
    answer(Answer::ok());

    coordinator->connect(fingerprint("A"));
    EXPECT_FALSE(coordinator->manualOperation());
    EXPECT_EQ(status(), AppStatus(AppStatus::Connecting{"iPad A", 1})); // counters reset
    settle();
    EXPECT_THAT(connectTimes(), ElementsAre(3s, 3s));
    EXPECT_EQ(status(), AppStatus(AppStatus::Connected{"iPad A"}));
}

// Nothing is scheduled for an unmonitored iPad, so the command must send the request itself,
// without the 3s delay. While it hangs, the status keeps the stored name "iPad A" and a further
// connect is blocked as pending.
TEST_F(CoordinatorManualCommands, ConnectSendsItsOwnRequestForAnUnmonitoredIPad) {
    auto a = pairedIPad("A");
    a.isMonitored = false;
    start({.paired = std::vector{a}});
    answer(Answer::hang());
    plug("A");
    // Sidecar renames it; the coordinator hears of that only at the next refresh.
    framework->offer(
        {.serial = "A", .identifier = Value(identifier("A")), .name = Value("Studio")});
    coordinator->connect(fingerprint("A"));

    ASSERT_TRUE(coordinator->manualOperation());
    EXPECT_EQ(coordinator->status(), AppStatus(AppStatus::Connecting{"iPad A", 1}));
    EXPECT_EQ(coordinator->statusDeviceID(), fingerprint("A"));
    settle();
    EXPECT_EQ(statusText("A"), AppStatus(AppStatus::Connecting{"iPad A", 1}).text());
    EXPECT_EQ(blocker("A"), localized(UIString::requestPending));
    // Request's time is left at its default, the start of the clock: the request left at once.
    EXPECT_THAT(requests(), ElementsAre(Request{.serial = "A"}));

    // Completes the hanging request on the spot, so the checks below need no settling.
    answer(Answer::ok());
    EXPECT_FALSE(coordinator->manualOperation());
    EXPECT_TRUE(coordinator->isConnected(*device("A")));
    EXPECT_EQ(statusText("A"), localized(UIString::connectedUSB));
}

// The iPad is monitored but not attached, which the engine does not handle, so this too runs as a
// manual operation. The text names a Sidecar connection, not a USB one.
TEST_F(CoordinatorManualCommands, ConnectReachesAnIPadWithoutCable) {
    start({.paired = std::vector{pairedIPad("A")}});
    framework->offer("A");
    settle();
    coordinator->connect(fingerprint("A"));
    EXPECT_TRUE(coordinator->manualOperation());
    settle();
    EXPECT_EQ(statusText("A"), localized(UIString::sidecarConnected));
}

TEST_F(CoordinatorManualCommands, AFailedManualConnectIsLogged) {
    auto a = pairedIPad("A");
    a.isMonitored = false;
    start({.paired = std::vector{a}});
    answer(Answer::fail(-42, "Refused"));
    plug("A");
    coordinator->connect(fingerprint("A"));
    settle();
    EXPECT_FALSE(coordinator->manualOperation());
    // The log line gives the error's domain and code but not its message "Refused".
    EXPECT_THAT(log.lines(), Contains("Coordinator error: Manual Sidecar command failed: " +
                                      QString(SimulatedSidecar::errorDomain) + " (-42)"));
}

// A is neither attached nor offered, F insists on a cable, and W is offered without one, so each
// starts from a different answer. The later steps show which reason wins when several apply.
TEST_F(CoordinatorManualCommands, ConnectBlockersExplainWhyNot) {
    auto forced = pairedIPad("F", 1);
    forced.transport = SidecarTransport::forceUSB;
    start({.paired = std::vector{pairedIPad("A"), forced, pairedIPad("W", 2)}});

    EXPECT_EQ(blocker("A"), localized(UIString::unlockAndWait));
    EXPECT_EQ(blocker("F"), localized(UIString::forceUSBRequiresCable,
                                      {{"forceUSB", localized(UIString::forceUSB)}}));
    framework->offer("W"); // reachable without a cable
    settle();
    EXPECT_EQ(blocker("W"), std::nullopt);

    plug("F");
    EXPECT_EQ(blocker("F"), std::nullopt);
    lock();
    EXPECT_EQ(blocker("F"), localized(UIString::macLocked));
    unlock();
    advance(3s);
    // F has connected by now. A is still out of reach, yet the existing connection is the reason
    // given, since it has to end first.
    EXPECT_EQ(blocker("A"), localized(UIString::disconnectFirst, {{"device", name("F")}}));
}

// A missing capability of the Mac outranks a missing cable: plugging in does not change the
// reason, and neither the command nor the automatic engine sends a request.
TEST_F(CoordinatorManualCommands, EveryCableDeviceIsBlockedWhereTheMacCannotForceIt) {
    auto forced = pairedIPad("F");
    forced.transport = SidecarTransport::forceUSB;
    start({.paired = std::vector{forced}, .sidecar = {.forcedUSB = false}});
    const auto unavailable =
        localized(UIString::forceUSBUnavailable, {{"forceUSB", localized(UIString::forceUSB)},
                                                  {"automatic", localized(UIString::automatic)},
                                                  {"settings", localized(UIString::settings)},
                                                  {"devices", localized(UIString::devices)}});
    EXPECT_EQ(blocker("F"), unavailable);
    plug("F");
    EXPECT_EQ(blocker("F"), unavailable);
    coordinator->connect(fingerprint("F"));
    advance(10s);
    EXPECT_THAT(requests(), IsEmpty());
}

// The cable stays in for 60s after the disconnect, and without the hold the engine would connect
// again. Replugging at 63s lifts the hold, and the usual 3s delay gives 66s.
TEST_F(CoordinatorManualCommands, AManualDisconnectHoldsUntilTheCableIsReplugged) {
    startConnectedToA();
    coordinator->disconnect(fingerprint("A"));
    EXPECT_EQ(coordinator->status(), AppStatus(AppStatus::Disconnecting{"iPad A"}));
    settle();
    EXPECT_EQ(status(), AppStatus(AppStatus::Disconnected{"iPad A"}));
    EXPECT_EQ(coordinator->statusDeviceID(), fingerprint("A"));
    EXPECT_EQ(statusText("A"), localized(UIString::usbDisconnectedManually));
    advance(60s);
    EXPECT_THAT(requests(),
                ElementsAre(Request{.time = 3s, .serial = "A"},
                            Request{.time = 3s, .kind = Kind::disconnect, .serial = "A"}));

    unplug("A");
    plug("A");
    advance(3s);
    EXPECT_THAT(connectTimes(), ElementsAre(3s, 66s));
    EXPECT_EQ(status(), AppStatus(AppStatus::Connected{"iPad A"}));
}

// The command lifts the hold and skips the delay as well: the second request leaves at 13s, not at
// 16s.
TEST_F(CoordinatorManualCommands, ConnectReconnectsAManuallyDisconnectedIPadAtOnce) {
    startConnectedToA();
    coordinator->disconnect(fingerprint("A"));
    advance(10s);
    coordinator->connect(fingerprint("A"));
    settle();
    EXPECT_THAT(connectTimes(), ElementsAre(3s, 13s));
    EXPECT_EQ(status(), AppStatus(AppStatus::Connected{"iPad A"}));
}

// Only a real change of the setting lifts the hold. Setting it to true again at 3s does nothing;
// off and on at 13s starts the usual delay, which gives 16s.
TEST_F(CoordinatorManualCommands, SwitchingAutoConnectOffAndOnForgetsAManualDisconnect) {
    startConnectedToA();
    coordinator->disconnect(fingerprint("A"));
    settle();
    coordinator->setMonitoring(true, fingerprint("A")); // unchanged: the hold stays
    advance(10s);
    EXPECT_EQ(connectTimes().size(), 1u);

    coordinator->setMonitoring(false, fingerprint("A"));
    coordinator->setMonitoring(true, fingerprint("A"));
    advance(3s);
    EXPECT_THAT(connectTimes(), ElementsAre(3s, 16s));
}

// The hold may be set only when the disconnect succeeds. Otherwise a device that is still
// connected would count as manually disconnected.
TEST_F(CoordinatorManualCommands, AFailedDisconnectHoldsNothingBack) {
    startConnectedToA();
    answer(Answer::fail(-42, "Refused"));
    coordinator->disconnect(fingerprint("A"));
    settle();
    EXPECT_EQ(coordinator->manuallyDisconnectedDevice(), std::nullopt);
    EXPECT_EQ(status(), AppStatus(AppStatus::Connected{"iPad A"}));
}

// Both calls must be dropped, not queued: the record shows the connect request alone, and no
// manual operation is left open.
TEST_F(CoordinatorManualCommands, DisconnectIsRefusedWhileBusyOrWhenNotConnected) {
    start({.paired = std::vector{pairedIPad("A"), pairedIPad("B", 1)}});
    plug("A");
    coordinator->disconnect(fingerprint("A")); // not connected
    answer(Answer::hang());
    advance(3s);
    coordinator->disconnect(fingerprint("A")); // the connect request is in flight
    EXPECT_THAT(requests(), ElementsAre(Request{.time = 3s, .serial = "A"}));
    EXPECT_FALSE(coordinator->manualOperation());
}

TEST_F(CoordinatorManualCommands, StatusTextsOfOneDevice) {
    auto off = pairedIPad("O", 1);
    off.isMonitored = false;
    start({.paired = std::vector{pairedIPad("A"), off}});
    EXPECT_EQ(statusText("A"), localized(UIString::usbDisconnected));
    framework->offer("A");
    settle();
    EXPECT_EQ(statusText("A"), localized(UIString::availableWithoutUSB));

    plug("O");
    EXPECT_EQ(statusText("O"), localized(UIString::usbAutoConnectOff));
    // A is already offered, so just the cable is added here. The attempt is shown as number 1
    // while the delay still runs, before a request is sent.
    usb->plug("A");
    settle();
    // The number goes through QLocale, so the expected text fits whatever locale the tests run in.
    EXPECT_EQ(statusText("A"),
              localized(UIString::connectingAttempt, {{"attempt", QLocale().toString(1)}}));
    lock();
    EXPECT_EQ(statusText("A"), localized(UIString::macLocked));
    unlock();
    // With the cable in place the unlock connects at once; no time is advanced between the two.
    EXPECT_EQ(statusText("A"), localized(UIString::connectedUSB));
}

// One failure of the connect request, given by code and message, and the detail that the paused
// status should add to its text.
struct PausedCase {
    const char* name;
    std::int64_t code;
    const char* message;
    enum class Detail { unlockText, message, none } detail;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PausedCase. It makes a failing case show its name rather than its raw bytes.
void PrintTo(const PausedCase& failure, std::ostream* stream) {
    *stream << failure.name;
}

class CoordinatorPausedText : public CoordinatorManualCommands,
                              public testing::WithParamInterface<PausedCase> {};

TEST_P(CoordinatorPausedText, TellsTheLastFailure) {
    // With a limit of one attempt, the first failure at 3s already pauses the retries.
    start({.paired = std::vector{pairedIPad("A")}, .attemptLimit = 1});
    answer(Answer::fail(GetParam().code, GetParam().message));
    plug("A");
    advance(3s);
    const AppStatus paused = AppStatus::Paused{"iPad A", 1};
    ASSERT_EQ(status(), paused);

    const auto withDetail = [&](const QString& detail) {
        return localized(UIString::statusWithDetail,
                         {{"status", paused.text()}, {"detail", detail}});
    };
    // The code is looked at before the message: a locked iPad gets the advice to unlock it,
    // although its failure carries the message "Locked". An empty message adds nothing, not even a
    // separator.
    switch (GetParam().detail) {
    case PausedCase::Detail::unlockText:
        EXPECT_EQ(statusText("A"), withDetail(localized(UIString::unlockDevice)));
        break;
    case PausedCase::Detail::message:
        EXPECT_EQ(statusText("A"), withDetail(GetParam().message));
        break;
    case PausedCase::Detail::none:
        EXPECT_EQ(statusText("A"), paused.text());
        break;
    }
}

// The last two cases share the code -42, so only the message can make the difference. The names
// become part of the test names and must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Failures, CoordinatorPausedText,
    testing::Values(PausedCase{"LockedIPad", SidecarOperationError::deviceLockedCode, "Locked",
                               PausedCase::Detail::unlockText},
                    PausedCase{"WithMessage", -42, "Refused", PausedCase::Detail::message},
                    PausedCase{"WithoutMessage", -42, "", PausedCase::Detail::none}),
    [](const auto& info) { return std::string(info.param.name); });

// An offer counts only where the transport can use it. F is offered but forced to USB, so it is
// not detected until its cable is in.
TEST_F(CoordinatorManualCommands,
       AnIPadIsDetectedWhenAttachedConnectedOrOfferedForTheAutomaticMethod) {
    auto forced = pairedIPad("F", 1);
    forced.transport = SidecarTransport::forceUSB;
    start({.paired = std::vector{pairedIPad("A"), forced}});
    EXPECT_FALSE(coordinator->isDeviceDetected());
    framework->offer("F");
    settle();
    EXPECT_FALSE(coordinator->isDeviceDetected());
    framework->offer("A");
    settle();
    EXPECT_TRUE(coordinator->isDeviceDetected());
    // A has to go first, or its offer would satisfy the last check without F.
    framework->withdraw("A");
    usb->plug("F");
    settle();
    EXPECT_TRUE(coordinator->isDeviceDetected());
}

} // namespace
} // namespace velmora
