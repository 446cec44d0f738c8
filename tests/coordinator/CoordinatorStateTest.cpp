/*
 * These tests cover what the coordinator reports and how it ends: the default retry delays, the
 * status before and after devices appear, the order of paired devices, and what stop() or
 * destruction does to work under way. Most start the fixture's coordinator and drive it through
 * simulated USB, Sidecar answers and time. The first-status test builds bare coordinators of its
 * own, and the retry test needs none. The stopping tests leave a request hanging and complete it
 * later, since that is when a late callback could still reach the coordinator.
 */
#include "CoordinatorFixture.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class CoordinatorState : public CoordinatorFixture {};

TEST_F(CoordinatorState, DefaultRetryDelayClimbsToFifteenSeconds) {
    struct Case {
        std::int64_t step;
        Duration delay;
    };
    // The delays climb 5, 8, 13 s and stop at 15 s. Step 0 and the smallest integer get the same 5
    // s as step 1, and the largest integer gets 15 s, so the step has to be limited before any
    // arithmetic on it can overflow.
    for (const auto& [step, delay] :
         {Case{std::numeric_limits<std::int64_t>::min(), 5s}, Case{0, 5s}, Case{1, 5s}, Case{2, 8s},
          Case{3, 13s}, Case{4, 15s}, Case{100, 15s},
          Case{std::numeric_limits<std::int64_t>::max(), 15s}}) {
        EXPECT_EQ(AutoConnectCoordinator::defaultRetryDelay(step), delay) << step;
    }
}

TEST_F(CoordinatorState, FirstStatusFollowsWhatIsPaired) {
    auto unmonitored = pairedIPad("A");
    unmonitored.isMonitored = false;
    struct Case {
        // Empty means that no list is stored, which differs from a stored list without devices.
        std::optional<std::vector<PairedDevice>> paired;
        AppStatus status;
    };
    for (const auto& [paired, status] :
         {Case{std::nullopt, AppStatus::NoPairedDevices{}},
          Case{std::vector{unmonitored}, AppStatus::AutoConnectOff{}},
          Case{std::vector{unmonitored, pairedIPad("B", 1)}, AppStatus::WaitingForUSB{}}}) {
        // Settings are new for every case, so no list carries over. The coordinator is declared
        // last and thus destroyed first, while the client and store it was given still exist.
        MemorySettings settings;
        ConfigurationStore store{settings, "pairedDevices.v1", "connectionAttemptLimit"};
        if (paired) {
            store.setPairedDevices(*paired);
        }
        SimulatedSidecar framework{loop, runtime, displays, notifications};
        SidecarClient client{loop, runtime};
        AutoConnectCoordinator coordinator{{.loop = loop,
                                            .sidecar = client,
                                            .store = store,
                                            .displays = displays,
                                            .readSessionLock = [] { return false; }}};
        // Read without any start call, so this is the status that construction alone arrives at.
        // In the last case one monitored iPad among two is enough to wait for USB.
        EXPECT_EQ(coordinator.automaticStatus(), status);
    }
}

TEST_F(CoordinatorState, WithoutTheFrameworkEverythingIsUnsupported) {
    start({.paired = std::vector{pairedIPad("A")}, .sidecar = {.framework = false}});
    const auto& error = sidecar->availabilityError();
    ASSERT_TRUE(error);
    EXPECT_EQ(status(), AppStatus(AppStatus::Unsupported{error->errorDescription()}));

    // Plugging in a paired iPad would normally lead to a request after 3 s; here it must neither
    // send one nor replace the status.
    plug("A");
    advance(10s);
    EXPECT_THAT(requests(), IsEmpty());
    EXPECT_EQ(status(), AppStatus(AppStatus::Unsupported{error->errorDescription()}));
}

TEST_F(CoordinatorState, PairedDevicesComeOutInPairingOrderKeepingTies) {
    auto first = pairedIPad("A", 5);
    auto second = pairedIPad("B", 2);
    auto tie = pairedIPad("C", 5);
    start({.paired = std::vector{first, second, tie}});
    // The second argument is the pairing order: B with 2 comes first, and A and C, both with 5,
    // stay in the order in which they were stored.
    EXPECT_THAT(coordinator->pairedDevices(), ElementsAre(second, first, tie));
}

TEST_F(CoordinatorState, StartsLockedWhenTheSessionIsLocked) {
    // Locked before the start, so the coordinator has to read the lock state itself and cannot
    // rely on hearing of a change.
    session.setLocked(true);
    start({.paired = std::vector{pairedIPad("A")}});
    EXPECT_TRUE(coordinator->sessionLocked());
}

TEST_F(CoordinatorState, StatusDeviceNamesTheDeviceThatTheStatusIsAbout) {
    start({.paired = std::vector{pairedIPad("A")}});
    EXPECT_EQ(coordinator->statusDeviceID(), std::nullopt); // waiting for USB

    plug("A");
    EXPECT_TRUE(status().is<AppStatus::Connecting>());
    EXPECT_EQ(coordinator->statusDeviceID(), fingerprint("A"));
}

TEST_F(CoordinatorState, StopCancelsEverythingAndTellsNobody) {
    start({.paired = std::vector{pairedIPad("A")}});
    // The request is never answered on its own, which keeps the coordinator busy until the test
    // decides otherwise.
    answer(SimulatedSidecar::Answer::hang());
    plug("A");
    advance(3s);
    ASSERT_TRUE(coordinator->isBusy());
    const int changesBefore = changes;
    const auto statusBefore = status();

    coordinator->stop();
    EXPECT_FALSE(coordinator->isBusy());
    // The callback is cleared as well, so a late event has nobody to tell.
    EXPECT_FALSE(coordinator->onChange);

    answer(SimulatedSidecar::Answer::ok()); // the hanging request succeeds after all
    unplug("A");
    plug("A");
    advance(60s);
    EXPECT_EQ(changes, changesBefore);
    EXPECT_EQ(status(), statusBefore);
    // The single entry is the request sent before stop(). Neither the late success, the replugging
    // nor a minute of waiting adds another.
    EXPECT_THAT(connectTimes(), ElementsAre(3s));
}

TEST_F(CoordinatorState, ACompletionAfterTheCoordinatorIsGoneDoesNothing) {
    start({.paired = std::vector{pairedIPad("A")}});
    answer(SimulatedSidecar::Answer::hang());
    plug("A");
    advance(3s);
    ASSERT_TRUE(coordinator->isBusy());

    coordinator->stop();
    coordinator.reset();
    // The request ends when its coordinator no longer exists. A completion that still used the
    // coordinator would touch freed memory here.
    answer(SimulatedSidecar::Answer::ok());
    advance(60s);
    EXPECT_THAT(connectTimes(), ElementsAre(3s));
}

TEST_F(CoordinatorState, OnChangeMayStopTheCoordinatorFromInside) {
    start({.paired = std::vector{pairedIPad("A")}});
    plug("A");
    // Replaces the fixture's callback. stop() clears onChange while this very lambda is running,
    // so the call comes last and nothing captured is used after it.
    coordinator->onChange = [this] {
        ++changes;
        coordinator->stop();
    };
    advance(3s); // the attempt's own onChange stops it before the request is sent
    EXPECT_THAT(requests(), IsEmpty());
    EXPECT_FALSE(coordinator->isBusy());
}

} // namespace
} // namespace velmora
