/*
 * Drives the coordinator's connection attempts on a simulated clock and checks when requests go
 * out and which status shows between them. A plug leads to a first request after 3 s, failures
 * lead to retries until the limit pauses them, and a replug, a manual retry, an unlock or a VPN
 * going down leads back to connecting. The main fixture uses the simulated framework, whose answer
 * is set before time advances or while a request hangs. The last tests use a fake client instead,
 * so that they can call a completion themselves, twice or too late.
 */
#include "CoordinatorFixture.h"
#include "model/UIString.h"

namespace velmora {
namespace {

using testing::_;
using testing::ElementsAre;
using testing::IsEmpty;
using Answer = SimulatedSidecar::Answer;

// An arbitrary code; the log must show it in parentheses after the error domain.
constexpr std::int64_t frameworkError = -42;

// Adds the two starting points that the tests share: iPad A paired, and iPad A paused after three
// failures.
class CoordinatorAttempts : public CoordinatorFixture {
protected:
    // Without an argument the default limit of 3 applies. Tests pass 1 when a single counted
    // failure should be enough to pause.
    void startWithA(std::optional<std::int64_t> attemptLimit = std::nullopt) {
        start({.paired = std::vector{pairedIPad("A")}, .attemptLimit = attemptLimit});
    }

    /// Three failed attempts at 3, 8 and 16 s, with the default limit of 3.
    void failUntilPaused() {
        answer(Answer::fail(frameworkError, "Refused"));
        plug("A");
        advance(16s);
        // A failing assertion ends only this helper; the calling test would carry on.
        ASSERT_THAT(connectTimes(), ElementsAre(3s, 8s, 16s));
        ASSERT_EQ(status(), AppStatus(AppStatus::Paused{"iPad A", 3}));
    }
};

TEST_F(CoordinatorAttempts, APluggedInIPadConnectsAfterThreeSeconds) {
    startWithA();
    plug("A");
    // The status shows the attempt from the moment of the plug, although the request goes out only
    // 3 s later.
    EXPECT_EQ(status(), AppStatus(AppStatus::Connecting{"iPad A", 1}));
    advance(2900ms);
    EXPECT_THAT(requests(), IsEmpty());

    advance(100ms);
    EXPECT_THAT(requests(), ElementsAre(Request{.time = 3s, .serial = "A"}));
    EXPECT_EQ(status(), AppStatus(AppStatus::Connected{"iPad A"}));
    EXPECT_FALSE(coordinator->isBusy());

    // A minute without a further request shows that a connected iPad is left alone.
    advance(60s);
    EXPECT_EQ(requests().size(), 1u);
}

TEST_F(CoordinatorAttempts, FailuresRetryAfterFiveAndEightSecondsThenPause) {
    startWithA();
    answer(Answer::fail(frameworkError, "Refused"));
    plug("A");
    advance(3s);
    EXPECT_EQ(status(), AppStatus(AppStatus::Retrying{"iPad A", "Refused"}));
    advance(5s);
    EXPECT_EQ(status(), AppStatus(AppStatus::Retrying{"iPad A", "Refused"}));
    advance(8s);

    // The first request is at 3 s, the second 3 + 5 = 8 s, the third 8 + 8 = 16 s. The third
    // failure reaches the limit, so no fourth is scheduled.
    EXPECT_THAT(connectTimes(), ElementsAre(3s, 8s, 16s));
    EXPECT_EQ(status(), AppStatus(AppStatus::Paused{"iPad A", 3}));
    EXPECT_EQ(coordinator->pausedDevice(), device("A"));
    // The coordinator keeps no VPN state for this question: the caller passes it in, and the
    // warning needs both a VPN and earlier failures.
    EXPECT_TRUE(coordinator->showsVPNWarning(true));
    EXPECT_FALSE(coordinator->showsVPNWarning(false));
    EXPECT_THAT(log.lines(), testing::Contains("Coordinator error: Sidecar connection failed: " +
                                               QString(SimulatedSidecar::errorDomain) + " (-42)"));

    // Repeated decisions keep it paused.
    coordinator->refresh();
    advance(120s);
    EXPECT_EQ(connectTimes().size(), 3u);
    EXPECT_TRUE(status().is<AppStatus::Paused>());
}

TEST_F(CoordinatorAttempts, RetryResumesAPausedIPadAtOnce) {
    startWithA();
    failUntilPaused();
    // Moves the clock to 20 s, so that the manual retry has a time of its own in the list below.
    advance(4s);
    answer(Answer::ok());

    coordinator->retryConnection(fingerprint("A"));
    EXPECT_EQ(status(), AppStatus(AppStatus::Connecting{"iPad A", 1}));
    // The retry skips the 3 s wait, but its request still needs the loop to run.
    settle();
    EXPECT_THAT(connectTimes(), ElementsAre(3s, 8s, 16s, 20s));
    EXPECT_EQ(status(), AppStatus(AppStatus::Connected{"iPad A"}));
    // Success clears the failures, so the warning goes even with a VPN up.
    EXPECT_FALSE(coordinator->showsVPNWarning(true));
}

TEST_F(CoordinatorAttempts, RepluggingResumesAPausedIPadWithFreshCounters) {
    startWithA();
    failUntilPaused();
    unplug("A");
    EXPECT_EQ(status(), AppStatus(AppStatus::WaitingForUSB{}));
    advance(10s);
    plug("A");
    advance(3s);
    // Unplugged at 16 s and plugged in again at 26 s, the iPad gets the usual 3 s wait and a
    // request at 29 s. The retries at 34 s and 42 s keep the first spacing, which shows that the
    // count started again.
    EXPECT_THAT(connectTimes(), ElementsAre(3s, 8s, 16s, 29s));
    advance(5s);
    advance(8s);
    EXPECT_THAT(connectTimes(), ElementsAre(3s, 8s, 16s, 29s, 34s, 42s));
    EXPECT_EQ(status(), AppStatus(AppStatus::Paused{"iPad A", 3}));
}

// The pause is A's: once A is unplugged, B beside it is the candidate and is tried afresh.
TEST_F(CoordinatorAttempts, APauseEndsWhenAnotherIPadBecomesTheCandidate) {
    start({.paired = std::vector{pairedIPad("A"), pairedIPad("B", 1)}});
    answer(Answer::fail(frameworkError, "Refused"));
    plug("A");
    plug("B", 2);
    // B has been plugged in as long as A, yet it gets no request while A, paused or not, is the
    // candidate.
    advance(20s);
    ASSERT_THAT(connectTimes(), ElementsAre(3s, 8s, 16s));
    ASSERT_EQ(status(), AppStatus(AppStatus::Paused{"iPad A", 3}));
    answer(Answer::ok());

    unplug("A");
    EXPECT_EQ(status(), AppStatus(AppStatus::Connecting{"iPad B", 1}));
    advance(5s);
    // A left at 20 s, so B's own 3 s wait ends at 23 s. The three earlier requests were A's.
    EXPECT_THAT(requests(), ElementsAre(_, _, _, Request{.time = 23s, .serial = "B"}));
    EXPECT_EQ(status(), AppStatus(AppStatus::Connected{"iPad B"}));
}

// The status during the wait before the request speaks of the iPad that is plugged in, not of
// the first one paired.
TEST_F(CoordinatorAttempts, TheWaitBeforeANewAttemptNamesTheCandidate) {
    // A is paired first but never plugged in, so a status taken from the pairing order would name
    // the wrong iPad.
    start({.paired = std::vector{pairedIPad("A"), pairedIPad("B", 1)}});
    plug("B");
    EXPECT_EQ(status(), AppStatus(AppStatus::Connecting{"iPad B", 1}));
    EXPECT_EQ(coordinator->statusDeviceID(), fingerprint("B"));
    advance(2900ms);
    EXPECT_EQ(status(), AppStatus(AppStatus::Connecting{"iPad B", 1}));
    EXPECT_THAT(requests(), IsEmpty());

    advance(100ms);
    EXPECT_THAT(requests(), ElementsAre(Request{.time = 3s, .serial = "B"}));
}

TEST_F(CoordinatorAttempts, AVPNGoingDownResumesFiveSecondsLater) {
    startWithA();
    failUntilPaused();
    answer(Answer::ok());

    coordinator->vpnStateChanged(false);
    advance(4900ms);
    EXPECT_EQ(connectTimes().size(), 3u);
    EXPECT_TRUE(status().is<AppStatus::Paused>()); // the resumption does not show until it runs
    advance(100ms);
    // The VPN went down at 16 s, hence the request at 21 s.
    EXPECT_THAT(connectTimes(), ElementsAre(3s, 8s, 16s, 21s));
    EXPECT_EQ(status(), AppStatus(AppStatus::Connected{"iPad A"}));
}

TEST_F(CoordinatorAttempts, AVPNComingUpDropsTheResumption) {
    startWithA();
    failUntilPaused();
    coordinator->vpnStateChanged(false);
    advance(2s);
    // At 18 s the resumption due at 21 s is still waiting; the VPN coming back must cancel it, and
    // the iPad stays paused.
    coordinator->vpnStateChanged(true);
    advance(60s);
    EXPECT_EQ(connectTimes().size(), 3u);
    EXPECT_TRUE(status().is<AppStatus::Paused>());
}

TEST_F(CoordinatorAttempts, VPNChangesMatterOnlyWhilePaused) {
    startWithA();
    answer(Answer::fail(frameworkError, "Refused"));
    plug("A");
    advance(3s);
    coordinator->vpnStateChanged(true); // retrying: the scheduled retry stays
    coordinator->vpnStateChanged(false);
    // The retry set by the first failure runs at 3 + 5 = 8 s, neither dropped by the VPN coming up
    // nor doubled by it going down.
    advance(5s);
    EXPECT_THAT(connectTimes(), ElementsAre(3s, 8s));
}

TEST_F(CoordinatorAttempts, AnIPadThatIsNotOfferedIsRetriedForEverWithoutCounting) {
    startWithA();
    // The helper plug() would also offer the iPad to Sidecar; this attaches it on the USB side
    // only.
    usb->plug("A"); // attached, but Sidecar does not offer it: locked, for example
    settle();
    const AppStatus unlockRetry = AppStatus::Retrying{"iPad A", localized(UIString::unlockRetry)};

    advance(3s);
    EXPECT_EQ(status(), unlockRetry);
    advance(600s);
    EXPECT_EQ(status(), unlockRetry);
    EXPECT_THAT(requests(), IsEmpty());
    EXPECT_FALSE(coordinator->showsVPNWarning(true)); // no failure was counted

    // Tries at 3, 8, 16, 29 and then every 15 s: 614 is one of them.
    advance(5s);
    // At 608 s the offer alone starts nothing. The next scheduled try connects, 6 s later: 29 + 39
    // * 15 = 614.
    framework->offer("A");
    settle();
    EXPECT_THAT(requests(), IsEmpty());
    advance(6s);
    EXPECT_THAT(connectTimes(), ElementsAre(614s));
    EXPECT_EQ(status(), AppStatus(AppStatus::Connected{"iPad A"}));
}

TEST_F(CoordinatorAttempts, AHangingRequestWaitsForSidecarWithoutASecondRequest) {
    startWithA();
    answer(Answer::hang());
    plug("A");
    advance(3s);
    EXPECT_TRUE(coordinator->isBusy());
    // The request went out at 3 s and the watchdog runs for 20 s, so at 22.9 s the status has not
    // changed yet.
    advance(19900ms);
    EXPECT_EQ(status(), AppStatus(AppStatus::Connecting{"iPad A", 1}));

    advance(100ms);
    EXPECT_EQ(status(), AppStatus(AppStatus::WaitingForSidecar{"iPad A"}));
    EXPECT_THAT(log.lines(), testing::Contains("Coordinator notice: Sidecar connection is still "
                                               "pending; keeping retries paused"));
    // Neither a new decision nor more time may start a second request while the first is
    // unanswered.
    coordinator->refresh();
    advance(120s);
    EXPECT_THAT(connectTimes(), ElementsAre(3s));
    EXPECT_TRUE(coordinator->isBusy());

    // Setting an answer also completes a hanging request, so the status changes without advancing
    // the clock.
    answer(Answer::ok());
    EXPECT_EQ(status(), AppStatus(AppStatus::Connected{"iPad A"}));
    EXPECT_FALSE(coordinator->isBusy());
}

TEST_F(CoordinatorAttempts, ALockBeforeThePlugWaitsAndTheUnlockConnectsAtOnce) {
    startWithA();
    lock();
    plug("A");
    // With the session locked no attempt is scheduled, so the status speaks of waiting and not of
    // connecting.
    EXPECT_EQ(status(), AppStatus(AppStatus::WaitingForSidecar{"iPad A"}));
    advance(30s);
    EXPECT_THAT(requests(), IsEmpty());

    unlock();
    settle();
    // The unlock connects at 30 s without the usual 3 s wait.
    EXPECT_THAT(connectTimes(), ElementsAre(30s));
    EXPECT_EQ(status(), AppStatus(AppStatus::Connected{"iPad A"}));
}

TEST_F(CoordinatorAttempts, ALockCancelsTheScheduledAttempt) {
    startWithA();
    plug("A");
    advance(1s);
    // The attempt was due at 3 s; the lock at 1 s removes it.
    lock();
    advance(30s);
    EXPECT_THAT(requests(), IsEmpty());
}

TEST_F(CoordinatorAttempts, AFailureThatALockOvertookIsNotCounted) {
    // With a limit of 1, a wrongly counted failure would show at once as a pause.
    startWithA(1);
    answer(Answer::hang());
    plug("A");
    advance(3s);
    lock();
    answer(Answer::fail(frameworkError, "Refused"));
    EXPECT_FALSE(coordinator->isBusy());
    EXPECT_FALSE(status().is<AppStatus::Paused>()); // one counted failure would have paused
    advance(30s);
    EXPECT_THAT(connectTimes(), ElementsAre(3s));

    answer(Answer::ok());
    unlock();
    // The unlock comes at 3 + 30 = 33 s and sends the request within the call.
    EXPECT_THAT(connectTimes(), ElementsAre(3s, 33s));
    EXPECT_EQ(status(), AppStatus(AppStatus::Connected{"iPad A"}));
}

TEST_F(CoordinatorAttempts, AFailureFoundLockedByTheProbeIsNotCounted) {
    startWithA(1);
    answer(Answer::hang());
    plug("A");
    advance(3s);
    // Unlike lock(), this changes only what the session reports when asked, without telling the
    // coordinator. The failure therefore has to trigger the question itself.
    session.setLocked(true); // the shell has not heard of it yet
    answer(Answer::fail(frameworkError, "Refused"));
    EXPECT_TRUE(coordinator->sessionLocked());
    EXPECT_FALSE(status().is<AppStatus::Paused>());
}

TEST_F(CoordinatorAttempts, ALockWhileConnectedChangesNothing) {
    startWithA();
    plug("A");
    advance(3s);
    lock();
    unlock();
    // Locking and unlocking must not send a new request for an iPad that is already connected.
    advance(30s);
    EXPECT_THAT(connectTimes(), ElementsAre(3s));
    EXPECT_EQ(status(), AppStatus(AppStatus::Connected{"iPad A"}));
}

TEST_F(CoordinatorAttempts, ACompletionAfterAResetIsNotCountedButDecidesAgain) {
    startWithA(1);
    answer(Answer::hang());
    plug("A");
    advance(3s);
    // Switching the device off resets the attempts while the request is still in flight, so its
    // answer belongs to an earlier round.
    coordinator->setMonitoring(false, fingerprint("A"));
    EXPECT_EQ(status(), AppStatus(AppStatus::AutoConnectOff{}));

    coordinator->setMonitoring(true, fingerprint("A")); // busy: nothing new starts
    answer(Answer::fail(frameworkError, "Refused"));
    // The failure is not counted, since the limit of 1 would have paused. It does free the
    // coordinator for a new decision, and the next request follows 3 s later, at 6 s.
    EXPECT_EQ(status(), AppStatus(AppStatus::Connecting{"iPad A", 1}));
    advance(3s);
    EXPECT_THAT(connectTimes(), ElementsAre(3s, 6s));
}

TEST_F(CoordinatorAttempts, TheWatchdogThenSuccessShowsWaitingThenConnected) {
    startWithA();
    answer(Answer::hang());
    plug("A");
    // That is the 3 s wait plus the 20 s of the watchdog.
    advance(23s);
    ASSERT_EQ(status(), AppStatus(AppStatus::WaitingForSidecar{"iPad A"}));
    answer(Answer::ok());
    EXPECT_EQ(status(), AppStatus(AppStatus::Connected{"iPad A"}));
}

/// What changes two seconds into a request for iPad A that the framework leaves hanging.
struct ChangeUnderRequest {
    const char* name;
    enum class Change { unplugCandidate, switchOffAndOn, replugCandidate } change;
    /// The candidate after the change, whom the status must speak of while the request hangs.
    const char* candidate;
    /// Every connect request once the late answer has settled, the candidate connected.
    std::vector<Duration> connectTimes;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the parameter.
void PrintTo(const ChangeUnderRequest& change, std::ostream* stream) {
    *stream << change.name;
}

class CoordinatorChangeUnderRequest : public CoordinatorAttempts,
                                      public testing::WithParamInterface<ChangeUnderRequest> {
protected:
    // The assertions inside leave only this function, which is why the caller wraps it in
    // ASSERT_NO_FATAL_FAILURE.
    void change() {
        switch (GetParam().change) {
        case ChangeUnderRequest::Change::unplugCandidate:
            unplug("A");
            break;
        case ChangeUnderRequest::Change::switchOffAndOn:
            coordinator->setMonitoring(false, fingerprint("A"));
            ASSERT_EQ(status(), AppStatus(AppStatus::AutoConnectOff{}));
            coordinator->setMonitoring(true, fingerprint("A"));
            break;
        case ChangeUnderRequest::Change::replugCandidate:
            unplug("A");
            // Makes sure that the coordinator noticed the unplugging, so that the plug which
            // follows counts as a new one.
            ASSERT_EQ(status(), AppStatus(AppStatus::WaitingForUSB{}));
            plug("A");
            break;
        }
    }
};

// Long past the watchdog, the status follows the candidate and no second request starts.
TEST_P(CoordinatorChangeUnderRequest, TheStatusWaitsForSidecarForTheNewCandidate) {
    // B, when it is to become the candidate, is paired and plugged in beside A.
    const QString candidate = GetParam().candidate;
    const bool withB = candidate == "B";
    // B takes part only where it is to take over. In the other cases A has to remain the sole
    // candidate, or switching it off would hand over to B.
    start({.paired = withB ? std::vector{pairedIPad("A"), pairedIPad("B", 1)}
                           : std::vector{pairedIPad("A")}});
    answer(Answer::hang());
    plug("A");
    if (withB) {
        plug("B");
    }
    // The request starts at 3 s, so the change comes two seconds into it.
    advance(5s);
    ASSERT_THAT(connectTimes(), ElementsAre(3s));
    ASSERT_NO_FATAL_FAILURE(change());

    advance(60s);
    EXPECT_EQ(status(), AppStatus(AppStatus::WaitingForSidecar{name(candidate)}));
    EXPECT_EQ(coordinator->statusDeviceID(), fingerprint(candidate));
    EXPECT_TRUE(coordinator->isBusy());
    EXPECT_THAT(connectTimes(), ElementsAre(3s));

    // The clock stands at 65 s. For B the late answer to A's request only clears the way, and its
    // own request follows at 65 + 3 = 68 s.
    answer(Answer::ok());
    advance(3s);
    EXPECT_EQ(status(), AppStatus(AppStatus::Connected{name(candidate)}));
    // For A the late success is accepted as the connection, so the list must still hold the one
    // request at 3 s.
    EXPECT_EQ(connectTimes(), GetParam().connectTimes);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CoordinatorChangeUnderRequest,
    testing::Values(
        // A's late answer fails, since A is gone; B is tried 3 s later.
        ChangeUnderRequest{
            "UnpluggingTheCandidate", ChangeUnderRequest::Change::unplugCandidate, "B", {3s, 68s}},
        ChangeUnderRequest{
            "SwitchingAutoConnectOffAndOn", ChangeUnderRequest::Change::switchOffAndOn, "A", {3s}},
        ChangeUnderRequest{
            "RepluggingTheCandidate", ChangeUnderRequest::Change::replugCandidate, "A", {3s}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoordinatorAttempts, TheAttemptLimitIsKeptWithinOneToTen) {
    startWithA();
    struct Case {
        std::int64_t requested;
        std::int64_t stored;
    };
    // A value outside the range becomes the default of 3 instead of the nearest bound: 0 and 11
    // both give 3, while 1 and 10 are kept.
    for (const auto& [requested, stored] :
         {Case{5, 5}, Case{0, 3}, Case{11, 3}, Case{10, 10}, Case{1, 1}, Case{-1, 3}}) {
        coordinator->setAttemptLimit(requested);
        EXPECT_EQ(coordinator->attemptLimit(), stored) << requested;
        EXPECT_EQ(settings.object("connectionAttemptLimit"), Value(stored)) << requested;
    }
    const int writes = settings.writes;
    // The last case left 3 in place, so setting it again must not write.
    coordinator->setAttemptLimit(3);
    EXPECT_EQ(settings.writes, writes);
}

TEST_F(CoordinatorAttempts, LoweringTheLimitToTheFailuresPausesAtOnce) {
    startWithA();
    answer(Answer::fail(frameworkError, "Refused"));
    plug("A");
    advance(8s);
    ASSERT_EQ(status(), AppStatus(AppStatus::Retrying{"iPad A", "Refused"}));

    // Two failures, at 3 s and 8 s, already reach the new limit. The pause comes within the call,
    // and the retry due at 16 s is dropped.
    coordinator->setAttemptLimit(2);
    EXPECT_EQ(status(), AppStatus(AppStatus::Paused{"iPad A", 2}));
    advance(60s);
    EXPECT_THAT(connectTimes(), ElementsAre(3s, 8s));

    coordinator->setAttemptLimit(5); // raising it does not resume
    advance(60s);
    EXPECT_EQ(connectTimes().size(), 2u);
}

// The limit lowered to the failures while the third request is in flight; the request then ends
// uncounted because a lock overtook it. The next attempt must pause, not re-evaluate: that would
// schedule it again every 3 s for ever, with no request and no Retry offered.
TEST_F(CoordinatorAttempts, ALimitLoweredUnderAnOvertakenRequestPausesInsteadOfLooping) {
    startWithA();
    answer(Answer::fail(frameworkError, "Refused"));
    plug("A");
    advance(8s);
    // Two failures are counted by now; the third request, at 16 s, is left hanging.
    answer(Answer::hang());
    advance(8s);
    ASSERT_THAT(connectTimes(), ElementsAre(3s, 8s, 16s));

    coordinator->setAttemptLimit(2); // busy: takes effect later
    EXPECT_TRUE(status().is<AppStatus::Connecting>());
    // The order matters: the lock has to come before the failure for the failure to go uncounted,
    // and the unlock then asks for a new decision with two failures against a limit of 2.
    lock();
    answer(Answer::fail(frameworkError, "Refused"));
    unlock();
    advance(60s);

    EXPECT_EQ(status(), AppStatus(AppStatus::Paused{"iPad A", 2}));
    EXPECT_EQ(coordinator->pausedDevice(), device("A"));
    EXPECT_THAT(connectTimes(), ElementsAre(3s, 8s, 16s));
    // An empty timer list shows that the coordinator is at rest and not waiting for another round.
    EXPECT_TRUE(loop.pendingTimers().empty());
}

TEST_F(CoordinatorAttempts, TheVPNWarningShowsOnlyWhileStrugglingAfterAFailure) {
    startWithA();
    plug("A");
    EXPECT_FALSE(coordinator->showsVPNWarning(true)); // connecting, but nothing failed yet
    answer(Answer::fail(frameworkError, "Refused"));
    advance(3s);
    EXPECT_TRUE(coordinator->showsVPNWarning(true));
    // The failure still counts, but a locked session is not struggling to connect, so the warning
    // is hidden.
    lock();
    EXPECT_FALSE(coordinator->showsVPNWarning(true));
}

TEST_F(CoordinatorAttempts, NoIPadCanBeResumedOnceUnpluggedOrSwitchedOff) {
    startWithA();
    failUntilPaused();
    coordinator->setMonitoring(false, fingerprint("A"));
    // The pause was real a moment ago, but an iPad that is switched off must not be offered for a
    // retry.
    EXPECT_EQ(coordinator->pausedDevice(), std::nullopt);
}

/// A bridge that offers iPad A and keeps each request's completion for the test to call, or
/// fails each request inside `connect`, before it would reach the framework.
class FakeSidecar : public SidecarClientProtocol {
public:
    // The error is never set, so the bridge always counts as available.
    const std::optional<SidecarBridgeError>& availabilityError() const override { return error_; }
    bool supportsForceUSB() const override { return true; }
    Result<std::vector<SidecarDeviceDescriptor>> availableDevices() const override {
        return std::vector{SidecarDeviceDescriptor{.identifier = "sidecar-A", .name = "iPad A"}};
    }
    // Never lists a device as connected, so the coordinator learns of success only through a
    // completion.
    Result<std::vector<SidecarDeviceDescriptor>> connectedDevices() const override {
        return std::vector<SidecarDeviceDescriptor>{};
    }
    Result<std::optional<DisplayID>> displayID(const QString&) const override {
        return std::optional<DisplayID>();
    }
    // Either calls the completion before returning, so that the caller is re-entered in the middle
    // of its own call, or stores it and leaves the request hanging until the test answers.
    void connect(const QString&, bool, Completion completion) override {
        if (failInside) {
            completion(SidecarOperationError{SidecarOperationError::bridgeDomain, -1, "Not found"});
        } else {
            completions.push_back(std::move(completion));
        }
    }
    void disconnect(const QString&, Completion completion) override { completion(std::nullopt); }

    // Has to be set before the clock reaches the attempt, as connect reads it on each call.
    bool failInside = false;
    // One entry for each request left open, oldest first; the size doubles as a count of the
    // requests.
    std::vector<Completion> completions;

private:
    std::optional<SidecarBridgeError> error_;
};

// Runs a coordinator of its own against the fake, on the fixture's loop, store and displays, with
// a session that is never locked.
class CoordinatorAttemptsFake : public CoordinatorFixture {
protected:
    CoordinatorAttemptsFake() {
        store.setPairedDevices({pairedIPad("A")});
        engine = std::make_unique<AutoConnectCoordinator>(
            AutoConnectCoordinator::Collaborators{.loop = loop,
                                                  .sidecar = fake,
                                                  .store = store,
                                                  .displays = displays,
                                                  .readSessionLock = [] { return false; }});
        engine->updateAttachedDevices({{.registryID = 7, .fingerprint = fingerprint("A")}});
        // Comes last, when A is both paired and attached, and starts the 3 s wait for the first
        // attempt.
        engine->evaluate(false);
    }

    static SidecarOperationError refused() { return {"SidecarErrorDomain", -42, "Refused"}; }

    // Declared before the engine and so destroyed after it, since the engine is handed this object
    // to work with.
    FakeSidecar fake;
    std::unique_ptr<AutoConnectCoordinator> engine;
};

TEST_F(CoordinatorAttemptsFake, AFailureInsideConnectIsCountedLikeAnyOther) {
    fake.failInside = true;
    advance(3s);
    EXPECT_EQ(engine->automaticStatus(), AppStatus(AppStatus::Retrying{"iPad A", "Not found"}));
    // The failure arrives while connect is still running, and the coordinator must not mark itself
    // busy once that call returns.
    EXPECT_FALSE(engine->isBusy());

    advance(5s);
    advance(8s);
    EXPECT_EQ(engine->automaticStatus(), AppStatus(AppStatus::Paused{"iPad A", 3}));
    EXPECT_TRUE(loop.pendingTimers().empty()); // no watchdog left behind
}

TEST_F(CoordinatorAttemptsFake, ASecondCompletionOfTheSameRequestChangesNothing) {
    advance(3s);
    ASSERT_EQ(fake.completions.size(), 1u);
    // A copy, so that the same completion can be called again after later requests have been added
    // to the list.
    const auto completion = fake.completions.front();
    completion(refused());
    ASSERT_EQ(engine->automaticStatus(), AppStatus(AppStatus::Retrying{"iPad A", "Refused"}));

    completion(refused());
    completion(std::nullopt);
    advance(5s);
    // The attempt number 2 shows that just the first call was counted. Two more failures would
    // have reached the limit of 3 and paused, and an accepted success would have shown as
    // connected.
    EXPECT_EQ(engine->automaticStatus(), AppStatus(AppStatus::Connecting{"iPad A", 2}));
}

TEST_F(CoordinatorAttemptsFake, ACompletionAfterStopChangesNothing) {
    advance(3s);
    engine->stop();
    // Taken after stop, so that the comparison covers only what the late completion does.
    const auto statusBefore = engine->automaticStatus();
    fake.completions.front()(refused());
    EXPECT_EQ(engine->automaticStatus(), statusBefore);
    advance(60s);
    // The failure after stop must not schedule a retry either.
    EXPECT_EQ(fake.completions.size(), 1u);
}

} // namespace
} // namespace velmora
