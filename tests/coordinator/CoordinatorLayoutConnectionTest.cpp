/*
 * Checks what the coordinator does with the display layout once an iPad is connected: it picks an
 * arrangement, measures the displays with a few spaced tries, refits estimates, and then moves the
 * displays. The remembered arrangement is preferred, then the one of the USB port, and with
 * neither the displays stay put. The tests read the outcome from the recorded moves, which
 * takeMoves() hands over and clears, so a second call shows just what happened since. Locks,
 * stops, failures and calls back into the coordinator must not cause further or repeated moves.
 */
#include "CoordinatorFixture.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class CoordinatorLayoutConnection : public ArrangementFixture {
protected:
    /// A reader of the live displays that cannot measure the iPad before `readableFrom`, and
    /// that notes when it was asked.
    CoordinatorSetup measuredFrom(Duration from) {
        readableFrom = from;
        return {.readDisplays = [this](DisplayID display) -> std::optional<DisplaySession> {
            // Noted before the check, so tries that measure nothing are counted too.
            reads.push_back(loop.now());
            if (loop.now() < readableFrom) {
                return std::nullopt;
            }
            // Once the time has come, the coordinator's default reader does the work, so the moves
            // tested are based on the simulated displays.
            return AutoConnectCoordinator::defaultReadDisplays(displays, loop)(display);
        }};
    }

    // Compared with the simulated clock at each read; Duration::max() keeps the iPad unmeasurable
    // for the whole test.
    Duration readableFrom{};
    // The time of each read in order; two reads at the same moment leave two equal entries.
    std::vector<Duration> reads;
};

// The port is looked up again whenever the cable moves, not just when the Sidecar session begins.
// Port 2 has no entry, so nothing moves until the cable arrives on port 1.
TEST_F(CoordinatorLayoutConnection, ThePortsArrangementFollowsTheCable) {
    const auto below = arrangement("Below", iPadBelow);
    auto a = pairedIPad("A");
    a.arrangements = {below};
    a.arrangementIDsByPort = {{1, below.id}};

    // Port 2 has no arrangement of its own: the displays stay as they came.
    connect(a, 2);
    advance(5s);
    EXPECT_THAT(takeMoves(), IsEmpty());
    EXPECT_EQ(iPadFrame(), iPadRight);

    // The cable moves to port 1 while the Sidecar session goes on.
    usb->unplug("A");
    // Lets the coordinator see the cable gone before it comes back on the other port.
    settle();
    usb->plug("A", 1);
    settle();
    // The whole layout is written, so the Mac appears at the origin along with the iPad.
    EXPECT_THAT(takeMoves(), ElementsAre("Mac 0 0", "iPad 73 982"));
    EXPECT_EQ(iPadFrame(), iPadBelow);
    EXPECT_FALSE(coordinator->failedArrangementID());
}

// Port 1 asks for Below while nextArrangementID names Left, and just Left may be applied; applying
// both in turn would show as extra moves.
TEST_F(CoordinatorLayoutConnection, TheRememberedArrangementWinsOverThePorts) {
    const auto below = arrangement("Below", iPadBelow);
    const auto left = arrangement("Left", iPadLeft);
    auto a = pairedIPad("A");
    a.arrangements = {below, left};
    a.arrangementIDsByPort = {{1, below.id}};
    a.nextArrangementID = left.id;
    a.resetLayoutOnDisconnect = false;

    connect(a, 1);
    EXPECT_THAT(takeMoves(), ElementsAre("Mac 0 0", "iPad -1366 0"));
    EXPECT_EQ(iPadFrame(), iPadLeft);
    // Applying it does not use the choice up: the ID stays stored.
    EXPECT_EQ(deviceA()->nextArrangementID, left.id);
    EXPECT_EQ(coordinator->selectedArrangementID(*deviceA(), layout(iPadLeft)), left.id);
}

// The first try comes with the connection at 3s, and the gaps then grow: 100, 250, 500, 1000 and
// 2000ms, which ends at 6850ms. After the sixth try the coordinator gives up quietly: an iPad that
// could not be measured is not recorded as a failed arrangement.
TEST_F(CoordinatorLayoutConnection, TriesSixTimesWhileTheIPadCannotBeMeasured) {
    const auto below = arrangement("Below", iPadBelow);
    auto a = pairedIPad("A");
    a.arrangements = {below};
    a.arrangementIDsByPort = {{1, below.id}};

    connect(a, 1, measuredFrom(Duration::max()));
    advance(60s);
    EXPECT_THAT(reads, ElementsAre(3000ms, 3100ms, 3350ms, 3850ms, 4850ms, 6850ms));
    EXPECT_THAT(takeMoves(), IsEmpty());
    EXPECT_FALSE(coordinator->failedArrangementID());
}

// The iPad can be measured from 3500ms, but the tries at 3000, 3100 and 3350ms are over by then.
// The next one is due at 3850ms, so the moves come there and not at 3500ms.
TEST_F(CoordinatorLayoutConnection, AppliesAtTheFirstTryThatMeasuresTheIPad) {
    const auto below = arrangement("Below", iPadBelow);
    auto a = pairedIPad("A");
    a.arrangements = {below};
    a.arrangementIDsByPort = {{1, below.id}};

    connect(a, 1, measuredFrom(3500ms));
    // connect() leaves the clock at 3000ms, so this stops at 3849ms, one millisecond before the
    // try.
    advance(849ms);
    EXPECT_THAT(takeMoves(), IsEmpty());
    advance(1ms);
    EXPECT_THAT(takeMoves(), ElementsAre("Mac 0 0", "iPad 73 982"));
    // The application reads the displays once more for itself, and then the task ends.
    advance(10s);
    EXPECT_THAT(reads, ElementsAre(3000ms, 3100ms, 3350ms, 3850ms, 3850ms));
}

// The refit must come before the application: the moves show the measured position, not the
// estimated one.
TEST_F(CoordinatorLayoutConnection, ARememberedEstimateIsRefittedSavedAndApplied) {
    const auto estimate = arrangement("Left", estimatedLeft, true);
    auto a = pairedIPad("A");
    a.arrangements = {estimate};
    a.nextArrangementID = estimate.id;
    a.resetLayoutOnDisconnect = false;

    connect(a, 1);
    // The ID and name are kept so that nextArrangementID still finds the arrangement; the layout
    // is replaced and the estimate mark is gone.
    const DisplayArrangement refitted{estimate.id, "Left", layout(iPadLeft)};
    EXPECT_THAT(deviceA()->arrangements, ElementsAre(refitted));
    EXPECT_THAT(store.pairedDevices().front().arrangements, ElementsAre(refitted));
    EXPECT_THAT(takeMoves(), ElementsAre("Mac 0 0", "iPad -1366 0"));
}

// No arrangement is remembered and no port is mapped, so the measurement alone has to replace the
// estimate, without a single move.
TEST_F(CoordinatorLayoutConnection, AnEstimateIsMeasuredEvenWhenNothingIsToBeApplied) {
    const auto estimate = arrangement("Left", estimatedLeft, true);
    auto a = pairedIPad("A");
    a.arrangements = {estimate};

    connect(a, 1);
    EXPECT_EQ(deviceA()->arrangements.front().layout, layout(iPadLeft));
    EXPECT_THAT(takeMoves(), IsEmpty());
}

// Each notification calls straight back into the coordinator while it is still handling the
// change. Its state must already be consistent by then, or the nested sync would start the same
// work again or recurse without end.
TEST_F(CoordinatorLayoutConnection, CallsBackInFromOnChangeAndObserversChangeNothing) {
    const auto estimate = arrangement("Left", estimatedLeft, true);
    auto a = pairedIPad("A");
    a.arrangements = {estimate};
    a.nextArrangementID = estimate.id;
    a.resetLayoutOnDisconnect = false;
    // Started by hand because the callbacks have to be in place before the plug sets off the first
    // change.
    start({.paired = std::vector{a}});
    // As the shell and the panes might: every change syncs again, from inside the change.
    coordinator->onChange = [this] {
        ++changes;
        coordinator->syncLayoutConnection();
        coordinator->updateStandMonitoring();
    };
    QObject::connect(coordinator.get(), &AutoConnectCoordinator::pairedDevicesChanged,
                     [this] { coordinator->syncLayoutConnection(); });

    plug("A", 1);
    advance(10s);
    EXPECT_EQ(deviceA()->arrangements.front().layout, layout(iPadLeft));
    // One pair of moves shows that the nested syncs did not apply the arrangement a second time.
    EXPECT_THAT(takeMoves(), ElementsAre("Mac 0 0", "iPad -1366 0"));
    EXPECT_FALSE(coordinator->pendingArrangementID());
}

// The device vanishes between the start of the application and its completion, so the completion
// cannot count on finding it in the paired list.
TEST_F(CoordinatorLayoutConnection, ForgettingTheDeviceWhileItsDisplaysMoveIsHarmless) {
    const auto left = arrangement("Left", iPadLeft);
    auto a = pairedIPad("A");
    a.arrangements = {left};
    connect(a, 2);

    Outcome outcome;
    coordinator->applyArrangement(left.id, fingerprint("A"), [&](auto error) { outcome = error; });
    coordinator->forgetDevice(fingerprint("A"));
    settle();
    // The callback ran and brought no error; an Outcome still in its default state would mean that
    // it never ran.
    EXPECT_EQ(outcome, Outcome(std::in_place));
    EXPECT_THAT(coordinator->pairedDevices(), IsEmpty());
    EXPECT_FALSE(coordinator->pendingArrangementID());
}

TEST_F(CoordinatorLayoutConnection, AFailedArrangementIsRecordedAndNotTriedAgain) {
    const auto below = arrangement("Below", iPadBelow);
    auto a = pairedIPad("A");
    a.arrangements = {below};
    a.nextArrangementID = below.id;
    a.resetLayoutOnDisconnect = false;
    // The moves are accepted and the failure comes when the configuration is completed, hence two
    // moves followed by "failed" below.
    displays.setConfigurationFaults({.failComplete = true});

    connect(a, 1);
    EXPECT_THAT(takeMoves(), ElementsAre("Mac 0 0", "iPad 73 982", "failed"));
    EXPECT_EQ(coordinator->failedArrangementID(), below.id);
    EXPECT_THAT(log.lines(),
                testing::Contains("Coordinator error: Could not apply the selected layout"));

    // A change of the screens syncs again, but the failed arrangement stays where it is.
    displays.setConfigurationFaults({});
    // The fault is gone, so another try would succeed and show its moves. Their absence proves
    // that the recorded failure holds the arrangement back.
    coordinator->syncLayoutConnection();
    advance(5s);
    EXPECT_THAT(takeMoves(), IsEmpty());
    EXPECT_EQ(coordinator->failedArrangementID(), below.id);

    // Choosing again forgets the failure.
    coordinator->setNextArrangement(std::nullopt, fingerprint("A"));
    EXPECT_FALSE(coordinator->failedArrangementID());
}

// The tries start at 3000 and 3100ms; the lock at 3200ms comes before the one due at 3350ms. After
// the unlock at 13200ms the series begins again from its first gap, and the stop at 13400ms cuts
// it off before 13550ms.
TEST_F(CoordinatorLayoutConnection, ALockOrStopCancelsTheTaskInFlight) {
    const auto below = arrangement("Below", iPadBelow);
    auto a = pairedIPad("A");
    a.arrangements = {below};
    a.arrangementIDsByPort = {{1, below.id}};

    connect(a, 1, measuredFrom(Duration::max()));
    advance(200ms);
    lock();
    advance(10s);
    EXPECT_THAT(reads, ElementsAre(3000ms, 3100ms));

    // The unlock decides again, which starts a task of its own.
    reads.clear();
    unlock();
    advance(200ms);
    coordinator->stop();
    advance(10s);
    EXPECT_THAT(reads, ElementsAre(13200ms, 13300ms));
    EXPECT_THAT(takeMoves(), IsEmpty());
}

// Entries are matched by fingerprint. No match gives no attachment, and neither do two matches,
// since the port would then be ambiguous.
TEST_F(CoordinatorLayoutConnection, AnAttachmentIsTheOneEntryOfTheDevice) {
    start({.paired = std::vector{pairedIPad("A")}});
    const USBDeviceDescriptor port1{.registryID = 10, .fingerprint = fingerprint("A"), .port = 1};
    const USBDeviceDescriptor port2{.registryID = 11, .fingerprint = fingerprint("A"), .port = 2};
    const USBDeviceDescriptor other{.registryID = 12, .fingerprint = fingerprint("B"), .port = 2};
    // Has no fingerprint, so it must neither match the device nor hide the entry that does.
    const USBDeviceDescriptor unreadable{.registryID = 13};
    struct Case {
        std::vector<USBDeviceDescriptor> attached;
        std::optional<USBDeviceDescriptor> attachment;
    };
    for (const auto& [attached, attachment] :
         {Case{{}, std::nullopt}, Case{{other, unreadable}, std::nullopt},
          Case{{other, port1, unreadable}, port1}, Case{{port1, port2}, std::nullopt}}) {
        coordinator->updateAttachedDevices(attached);
        EXPECT_EQ(coordinator->attachment(*deviceA()), attachment) << attached.size();
    }
}

} // namespace
} // namespace velmora
