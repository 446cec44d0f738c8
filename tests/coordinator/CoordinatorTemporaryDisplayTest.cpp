/*
 * A Mac without a screen needs a temporary virtual display before Sidecar can connect, and these
 * tests follow that display from creation to retirement. The attempt makes it 3 s after plugging
 * in, the request follows 200 ms later once it is online, and the iPad's display is then mirrored
 * with it. Retirement is tested for a real monitor, a lock, a change of candidate and stop(). The
 * log of display configuration calls shows which transactions ran and in what order.
 * startMacMini() has to come before any device is plugged in.
 */
#include "CoordinatorFixture.h"
#include "model/UIString.h"
#include "system/simulated/SimulatedVirtualDisplays.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Kind = SimulatedDisplay::Kind;

/// A Mac mini without a display of its own. The temporary display it makes is display 2, and the
/// iPad's display 3.
class CoordinatorTemporaryDisplay : public ArrangementFixture {
protected:
    void startMacMini(const std::vector<PairedDevice>& paired = {pairedIPad("A")}) {
        // The built-in display goes first, so that both the headless support and the coordinator
        // start on a Mac with no display.
        displays.remove(builtIn);
        auto headless = HeadlessDisplay::makeIfNeeded(
            {.productName = "Mac mini", .modelIdentifier = "Macmini9,1"}, loop, displays, runtime,
            {.processName = "Velmora", .bundleIdentifier = SimulatedMac::bundleIdentifier});
        start({.paired = paired, .model = SimulatedUSB::Model::macMini, .headless = headless});
    }

    /// What the application shell does whenever the screen parameters change.
    void screensChanged() {
        // Upkeep comes before the arrangement, because no arrangement is applied while a temporary
        // display is in use. A display retired here lets the next call apply the saved one in the
        // same pass.
        coordinator->updateHeadless();
        coordinator->syncLayoutConnection();
        settle();
    }

    // Keeps the snapshot's order, which the tests compare as well as the kinds.
    std::vector<Kind> kinds() const {
        std::vector<Kind> kinds;
        for (const auto& display : displays.snapshot()) {
            kinds.push_back(display.kind);
        }
        return kinds;
    }

    SimulatedVirtualDisplays virtualDisplays{runtime, displays,
                                             SimulatedVirtualDisplays::Architecture::appleSilicon};
};

TEST_F(CoordinatorTemporaryDisplay, TheIPadConnectsOnceTheTemporaryDisplayIsOnlineAndMirrorsIt) {
    startMacMini();
    plug("A");
    advance(3s);
    EXPECT_THAT(kinds(), ElementsAre(Kind::virtualDisplay));
    EXPECT_TRUE(coordinator->usingVirtualDisplay());
    // The display exists at 3 s but is not online yet, so the request has to wait for it.
    EXPECT_THAT(requests(), IsEmpty());

    advance(200ms);
    EXPECT_THAT(connectTimes(), ElementsAre(3200ms));
    EXPECT_THAT(displays.takeConfigurationLog(),
                ElementsAre("begin", "setMirror 2 3", "complete loginSession"));
    EXPECT_TRUE(coordinator->usingVirtualDisplay());
    EXPECT_EQ(coordinator->statusText(*deviceA()), localized(UIString::headlessConnected));
    // No arrangement is applied over a temporary display.
    EXPECT_FALSE(coordinator->displaySession(*deviceA()));

    // Once mirrored, later upkeep finds nothing more to do.
    screensChanged();
    advance(10s);
    EXPECT_THAT(displays.takeConfigurationLog(), IsEmpty());
}

TEST_F(CoordinatorTemporaryDisplay, RefusedMirroringPutsTheIPadFirst) {
    startMacMini();
    displays.setConfigurationFaults({.refuseMirroring = true});
    plug("A");
    advance(3200ms);
    // Mirroring is tried one way and then the other, each in a transaction that is cancelled when
    // refused. The fallback places the iPad at the origin and the temporary display at x = 1366,
    // directly right of the iPad's 1366 points of width.
    EXPECT_THAT(displays.takeConfigurationLog(),
                ElementsAre("begin", "setMirror 2 3 failed", "cancel", "begin",
                            "setMirror 3 2 failed", "cancel", "begin", "setOrigin 3 0 0",
                            "setOrigin 2 1366 0", "complete loginSession"));
    EXPECT_TRUE(coordinator->usingVirtualDisplay());
}

TEST_F(CoordinatorTemporaryDisplay, AnIPadDisplayThatShowsLateIsMirroredAtTheNextTry) {
    startMacMini();
    // The framework reports no display ID, so the iPad counts as connected while there is nothing
    // to mirror yet.
    framework->setFaults({.displayID = Value()});
    plug("A");
    advance(3500ms);
    EXPECT_THAT(displays.takeConfigurationLog(), IsEmpty());

    // The tries after the connection at 3.2 s come at 3.3, 3.55, 4.05 s...
    framework->setFaults({});
    // From 3.5 s this leads to 3.549 s, just short of the try at 3.55 s, and the next millisecond
    // reaches it. The fault being gone is not noticed in between, so the mirroring depends on the
    // schedule.
    advance(49ms);
    EXPECT_THAT(displays.takeConfigurationLog(), IsEmpty());
    advance(1ms);
    EXPECT_THAT(displays.takeConfigurationLog(),
                ElementsAre("begin", "setMirror 2 3", "complete loginSession"));
}

TEST_F(CoordinatorTemporaryDisplay, ALockPausesTheUpkeepAndStopRetiresTheDisplay) {
    startMacMini();
    framework->setFaults({.displayID = Value()});
    plug("A");
    // 3.4 s lies between the tries at 3.3 and 3.55 s, so another try is due when the lock comes.
    // The display ID is available from then on, and only the lock holds the mirroring back.
    advance(3400ms);
    lock();
    framework->setFaults({});
    advance(10s);
    EXPECT_THAT(displays.takeConfigurationLog(), IsEmpty());
    // Connected, so the lock keeps the temporary display.
    EXPECT_THAT(kinds(), ElementsAre(Kind::virtualDisplay, Kind::ipad));

    // The unlock resumes the upkeep at once; no time passes before the log is read.
    unlock();
    EXPECT_THAT(displays.takeConfigurationLog(),
                ElementsAre("begin", "setMirror 2 3", "complete loginSession"));

    // Stopping takes away the temporary display but leaves the iPad's connection alone.
    coordinator->stop();
    EXPECT_THAT(kinds(), ElementsAre(Kind::ipad));
    EXPECT_FALSE(coordinator->usingVirtualDisplay());
}

TEST_F(CoordinatorTemporaryDisplay, ARealDisplayRetiresItAndTheSavedArrangementFollows) {
    startMacMini();
    plug("A");
    advance(3200ms);
    // Empties the log of the mirroring, so that the later check sees the arrangement's transaction
    // alone.
    displays.takeConfigurationLog();

    const DisplayID monitor = displays.add(Kind::monitor, "M");
    const DisplayArrangement desk{QUuid::createUuid(),
                                  "Desk",
                                  {{{*displays.uuid(monitor), "Monitor", {0, 0, 1920, 1080}},
                                    {DisplayLayout::sidecarID, "iPad", {1920, 0, 1366, 1024}}}}};
    // The arrangement is saved before the port refers to its identifier. The temporary display is
    // still in use, so the arrangement is not applied until the screens change.
    coordinator->saveArrangement(desk, fingerprint("A"));
    coordinator->setPortArrangement(desk.id, 1, fingerprint("A"));
    const int changesBefore = changes;
    screensChanged();

    EXPECT_FALSE(coordinator->usingVirtualDisplay());
    EXPECT_GT(changes, changesBefore);
    // Display 4 is the new monitor at the origin, and the iPad, display 3, starts at x = 1920,
    // where the monitor's width ends.
    EXPECT_THAT(
        displays.takeConfigurationLog(),
        ElementsAre("begin", "setOrigin 3 1920 0", "setOrigin 4 0 0", "complete loginSession"));
    EXPECT_THAT(kinds(), ElementsAre(Kind::monitor, Kind::ipad));
}

TEST_F(CoordinatorTemporaryDisplay, ADisplayMadeForAnotherIPadGoesWhenTheCandidateChanges) {
    startMacMini({pairedIPad("A"), pairedIPad("B", 1)});
    plug("A");
    advance(3s);
    ASSERT_THAT(kinds(), ElementsAre(Kind::virtualDisplay));

    // B takes over while A's display is still being made: B's attempt makes its own.
    plug("B");
    // With A gone B becomes the candidate, and the display begun for A is dropped at once instead
    // of being handed over.
    unplug("A");
    EXPECT_THAT(kinds(), IsEmpty());
    EXPECT_FALSE(coordinator->usingVirtualDisplay());

    advance(3200ms);
    // B starts over at 3 s: its own wait of 3 s and 200 ms for a new display give 6.2 s. A,
    // unplugged before its display was online, sent nothing.
    EXPECT_THAT(connectTimes(), ElementsAre(6200ms));
    EXPECT_EQ(status(), AppStatus(AppStatus::Connected{name("B")}));
}

TEST_F(CoordinatorTemporaryDisplay, WithNothingConnectedItStaysOnlyForARequestInFlight) {
    startMacMini();
    answer(SimulatedSidecar::Answer::hang());
    plug("A");
    advance(3200ms);
    ASSERT_TRUE(coordinator->isBusy());

    displays.add(Kind::monitor, "M");
    screensChanged();
    // A monitor has arrived, but the request was sent with the temporary display in place and is
    // still open, so the display stays until the request ends.
    EXPECT_THAT(kinds(), ElementsAre(Kind::virtualDisplay, Kind::monitor));
    EXPECT_TRUE(coordinator->usingVirtualDisplay());

    // The request ends without a connection; the next upkeep retires the display.
    answer(SimulatedSidecar::Answer::fail(-42, "Refused"));
    ASSERT_FALSE(coordinator->isBusy());
    screensChanged();
    EXPECT_THAT(kinds(), ElementsAre(Kind::monitor));
    EXPECT_FALSE(coordinator->usingVirtualDisplay());
}

TEST_F(CoordinatorTemporaryDisplay, AReadyDisplayFoundLockedWaitsForTheUnlock) {
    startMacMini();
    plug("A");
    advance(3s);
    // Locked before the coordinator has heard of it.
    session.setLocked(true);
    advance(10s);
    EXPECT_THAT(requests(), IsEmpty());
    EXPECT_TRUE(coordinator->sessionLocked());
    // Found locked with nothing connected: the temporary display is retired too.
    EXPECT_THAT(kinds(), IsEmpty());

    // The unlock connects at once, through a new temporary display.
    unlock();
    advance(200ms);
    // The unlock comes at 13 s, and the 200 ms for the new display give 13.2 s. The usual 3 s wait
    // is not repeated.
    EXPECT_THAT(connectTimes(), ElementsAre(13200ms));
}

} // namespace
} // namespace velmora
