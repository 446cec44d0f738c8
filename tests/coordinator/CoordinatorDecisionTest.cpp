/*
 * Runs the coordinator on a simulated Mac and checks the status it settles on for different mixes
 * of paired, attached and offered iPads. Each test stores its paired list through `start()`,
 * attaches iPads, then moves the manual clock by hand. The connect request goes out 3s after an
 * iPad becomes eligible, so the expected request times show when a wait began and whether it was
 * restarted.
 */
#include "CoordinatorFixture.h"
#include "model/UIString.h"

namespace velmora {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using Answer = SimulatedSidecar::Answer;

class CoordinatorDecision : public CoordinatorFixture {};

TEST_F(CoordinatorDecision, TheCandidateStaysWhenAnEarlierPairedIPadIsPluggedIn) {
    start({.paired = std::vector{pairedIPad("A", 0), pairedIPad("B", 1)}});
    // The request must still be pending when A arrives, otherwise B would already be connected and
    // there would be no candidate to displace.
    answer(Answer::hang());
    plug("B");
    advance(3s);
    plug("A");
    EXPECT_EQ(coordinator->statusDeviceID(), fingerprint("B"));

    answer(Answer::ok());
    EXPECT_EQ(status(), AppStatus(AppStatus::Connected{"iPad B"}));
    advance(60s);
    // B's request at 3s is the only one: the later answer completes that same attempt, and A gets
    // none in the following 60s although it comes first in pairing order.
    EXPECT_THAT(requests(), ElementsAre(Request{.time = 3s, .serial = "B"}));
}

TEST_F(CoordinatorDecision, AnotherSidecarDeviceConnectedIsAlreadyActive) {
    start({.paired = std::vector{pairedIPad("A")}});
    plug("A");
    advance(3s);
    coordinator->forgetDevice(fingerprint("A")); // the iPad stays connected, but is not ours
    EXPECT_EQ(status(), AppStatus(AppStatus::AlreadyActive{"iPad A"}));
    EXPECT_EQ(coordinator->statusDeviceID(), std::nullopt);
    EXPECT_EQ(connectTimes().size(), 1u);
}

TEST_F(CoordinatorDecision, NoMonitoredDeviceIsAutoConnectOffEvenWhenOffered) {
    auto a = pairedIPad("A");
    a.isMonitored = false;
    start({.paired = std::vector{a}});
    plug("A");
    advance(30s);
    EXPECT_EQ(status(), AppStatus(AppStatus::AutoConnectOff{}));
    EXPECT_THAT(requests(), IsEmpty());
}

TEST_F(CoordinatorDecision, ACableMethodThatTheMacLacksIsUnsupportedUntilSwitchedBack) {
    auto a = pairedIPad("A");
    a.transport = SidecarTransport::forceUSB;
    start({.paired = std::vector{a}, .sidecar = {.forcedUSB = false}});
    plug("A");
    // Far beyond the 3s wait, so an empty request list means refused, not merely pending.
    advance(30s);
    EXPECT_EQ(status(), AppStatus(AppStatus::Unsupported{localized(UIString::forceUSB)}));
    EXPECT_THAT(requests(), IsEmpty());

    coordinator->setTransport(SidecarTransport::automatic, fingerprint("A"));
    EXPECT_EQ(status(), AppStatus(AppStatus::Connecting{"iPad A", 1}));
    advance(3s);
    // The wait starts at the switch, not at plugging in: 30s + 3s = 33s.
    EXPECT_THAT(requests(), ElementsAre(Request{.time = 33s, .serial = "A"}));
}

TEST_F(CoordinatorDecision, AForcedCableConnectionAsksForTheCable) {
    auto a = pairedIPad("A");
    a.transport = SidecarTransport::forceUSB;
    start({.paired = std::vector{a}});
    plug("A");
    advance(3s);
    EXPECT_THAT(requests(), ElementsAre(Request{.time = 3s, .serial = "A", .forceUSB = true}));
}

TEST_F(CoordinatorDecision, DecidingAgainWhileAnAttemptIsScheduledOnlyTellsTheShell) {
    start({.paired = std::vector{pairedIPad("A")}});
    plug("A");
    advance(1s);
    const int changesBefore = changes;
    coordinator->evaluate(false);
    coordinator->evaluate(true);
    EXPECT_EQ(changes, changesBefore + 2);
    advance(2s);
    // 1s + 2s = 3s from plugging in; had either call restarted the wait, the request would come at
    // 4s.
    EXPECT_THAT(connectTimes(), ElementsAre(3s));
}

TEST_F(CoordinatorDecision, WithNothingPairedAnAttachedIPadWaitsForSidecar) {
    start();
    EXPECT_EQ(status(), AppStatus(AppStatus::NoPairedDevices{}));
    // Bypasses the fixture's `plug()`, which would also offer the iPad to Sidecar.
    usb->plug("A"); // Sidecar does not offer it yet
    settle();
    EXPECT_EQ(status(), AppStatus(AppStatus::WaitingForSidecar{localized(UIString::iPad)}));
}

TEST_F(CoordinatorDecision, WithAPairedListStoredAnUnpairedIPadIsForTheUserToChoose) {
    // An empty list is still stored, unlike the absent one that plain `start()` leaves.
    start({.paired = std::vector<PairedDevice>{}});
    plug("A");
    EXPECT_EQ(status(), AppStatus(AppStatus::ChooseIPad{}));
}

TEST_F(CoordinatorDecision, AnUnreadableConnectedListIsLoggedAndTheOldOneKept) {
    start({.paired = std::vector{pairedIPad("A")}});
    plug("A");
    advance(3s);
    // Set only after connecting, so that there is an earlier list to keep.
    framework->setFaults({.malformed = {{"connectedDevices", SidecarMalformedAnswer::nil}}});
    coordinator->evaluate(false);
    EXPECT_THAT(log.lines(),
                Contains("Coordinator error: Failed to inspect connected Sidecar devices"));
    EXPECT_EQ(status(), AppStatus(AppStatus::Connected{"iPad A"}));
}

} // namespace
} // namespace velmora
