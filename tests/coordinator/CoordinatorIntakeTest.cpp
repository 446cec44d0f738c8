/*
 * Repeats, reorders or interrupts what the coordinator is told while a wait, a request or a
 * connection stands, and checks which of them survives. Times count from the start on a simulated
 * clock, so each expected request time is the sum of the waits before it.
 */
#include "CoordinatorFixture.h"

namespace velmora {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using Answer = SimulatedSidecar::Answer;

class CoordinatorIntake : public CoordinatorFixture {};

// The first pairing waits 4s from the plug: 2s pass before the repeated list and 2s after it. A
// wait started afresh would end at 6s, and no request would be seen yet.
TEST_F(CoordinatorIntake, TheSameAttachedListTwiceKeepsThePendingFirstPairing) {
    start();
    plug("A");
    advance(2s);
    int published = 0;
    QObject::connect(coordinator.get(), &AutoConnectCoordinator::attachedDevicesChanged,
                     [&] { ++published; });

    coordinator->updateAttachedDevices(std::vector(coordinator->attachedDevices()));
    advance(2s);
    EXPECT_EQ(published, 0);
    EXPECT_THAT(connectTimes(), ElementsAre(4s)); // the wait was not started afresh
}

TEST_F(CoordinatorIntake, TheSameDevicesInAnotherOrderAreAChange) {
    start();
    const USBDeviceDescriptor first{.registryID = 1, .fingerprint = "a"};
    const USBDeviceDescriptor second{.registryID = 2, .fingerprint = "b"};
    coordinator->updateAttachedDevices({first, second});
    // The listener joins after the first list, so it counts just the reordering.
    int published = 0;
    QObject::connect(coordinator.get(), &AutoConnectCoordinator::attachedDevicesChanged,
                     [&] { ++published; });

    coordinator->updateAttachedDevices({second, first});
    EXPECT_EQ(published, 1);
    EXPECT_THAT(coordinator->attachedDevices(), ElementsAre(second, first));
}

// An unlock with an iPad attached connects at once. Here none is attached, and that haste must not
// carry over to a later plug: 10s + 3s = 13s.
TEST_F(CoordinatorIntake, AnUnlockWithNothingAttachedKeepsTheUsualDelay) {
    start({.paired = std::vector{pairedIPad("A")}});
    lock();
    unlock();
    advance(10s);
    plug("A");
    advance(2900ms);
    EXPECT_THAT(requests(), IsEmpty());
    advance(100ms);
    EXPECT_THAT(connectTimes(), ElementsAre(13s));
}

TEST_F(CoordinatorIntake, ALockFoundByTheProbeIsEnteredWithItsCancellations) {
    start({.paired = std::vector{pairedIPad("A")}});
    plug("A");
    session.setLocked(true); // the shell has not heard of it yet
    // The plug scheduled an attempt for 3s. The command itself has to notice the lock and cancel
    // that attempt.
    coordinator->connect(fingerprint("A"));
    EXPECT_TRUE(coordinator->sessionLocked());
    advance(30s);
    EXPECT_THAT(requests(), IsEmpty()); // the scheduled attempt went with the lock
}

// The request leaves at 3s and hangs. Auto-connect is switched off at that moment, yet the notice
// must still come within the next 20s.
TEST_F(CoordinatorIntake, AResetKeepsTheWatchdogOfARequestInFlight) {
    start({.paired = std::vector{pairedIPad("A")}});
    answer(Answer::hang());
    plug("A");
    advance(3s);
    coordinator->setMonitoring(false, fingerprint("A")); // the decision resets the retry state
    advance(20s);
    EXPECT_THAT(log.lines(), Contains("Coordinator notice: Sidecar connection is still pending; "
                                      "keeping retries paused"));
    EXPECT_EQ(status(), AppStatus(AppStatus::AutoConnectOff{}));
}

TEST_F(CoordinatorIntake, AFailedRefreshIsLoggedAndDecidedOnTheListsAsTheyStand) {
    start({.paired = std::vector{pairedIPad("A")}});
    plug("A");
    advance(3s);
    ASSERT_EQ(status(), AppStatus(AppStatus::Connected{"iPad A"}));

    // The device list now comes back as nil, so the refresh fails and the lists from before must
    // go on showing the connection.
    framework->setFaults({.malformed = {{"devices", SidecarMalformedAnswer::nil}}});
    coordinator->refresh();
    EXPECT_THAT(log.lines(), Contains("Coordinator error: Failed to refresh Sidecar state: "
                                      "<private>"));
    EXPECT_EQ(status(), AppStatus(AppStatus::Connected{"iPad A"}));
}

} // namespace
} // namespace velmora
