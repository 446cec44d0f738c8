/*
 * Follows an iPad from its first plug to its entry in the paired list. When no list was ever
 * stored and there is one clear candidate, the coordinator waits 4s, sends a connect request of
 * its own, and stores the device only when that succeeds. Otherwise the user pairs through
 * pairDevice(), which stores the device at once and leaves connecting to the usual 3s delay. The
 * tests disturb this path with ambiguous devices, unplugging, locks, failures, a stop and a
 * missing display.
 */
#include "CoordinatorFixture.h"
#include "system/simulated/SimulatedVirtualDisplays.h"

#include <limits>

namespace velmora {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using Answer = SimulatedSidecar::Answer;

class CoordinatorPairing : public CoordinatorFixture {
protected:
    // The entry expected after pairing, which differs from the fixture's device in two fields: the
    // model is filled in and the layout is not reset on disconnect.
    static PairedDevice pairedAs(const QString& serial, std::int64_t order) {
        auto device = pairedIPad(serial, order);
        device.model = "iPad";
        device.resetLayoutOnDisconnect = false;
        return device;
    }
};

// The wait runs from the plug: nothing is sent at 3.9s and one request at 4s. The device must be
// in the store as well as in memory.
TEST_F(CoordinatorPairing, TheFirstIPadEverIsPairedByItselfAfterFourSeconds) {
    start();
    plug("A");
    EXPECT_TRUE(coordinator->awaitsFirstPairing());
    EXPECT_EQ(coordinator->pairingState(), PairingState(PairingState::InProgress{}));
    advance(3900ms);
    EXPECT_THAT(requests(), IsEmpty());

    advance(100ms);
    EXPECT_THAT(requests(), ElementsAre(Request{.time = 4s, .serial = "A"}));
    EXPECT_THAT(coordinator->pairedDevices(), ElementsAre(pairedAs("A", 0)));
    EXPECT_EQ(store.pairedDevices(), coordinator->pairedDevices());
    EXPECT_EQ(status(), AppStatus(AppStatus::Connected{"iPad A"}));
    EXPECT_FALSE(coordinator->firstPairing());
    EXPECT_FALSE(coordinator->manualOperation());
}

TEST_F(CoordinatorPairing, TheRequestShowsAsTheFirstPairingsOwnStatus) {
    start();
    answer(Answer::hang());
    plug("A");
    advance(4s);
    ASSERT_TRUE(coordinator->manualOperation());
    EXPECT_EQ(coordinator->status(), AppStatus(AppStatus::Connecting{"iPad A", 1}));
    EXPECT_EQ(coordinator->statusDeviceID(), std::nullopt); // not paired yet
    EXPECT_TRUE(coordinator->isBusy());
    EXPECT_EQ(coordinator->pairingState(), PairingState(PairingState::InProgress{}));
    // Pairing by hand is refused while the request is pending; accepting it could enter the same
    // iPad twice.
    EXPECT_FALSE(coordinator->pairDevice(identifier("A"), fingerprint("A")));

    answer(Answer::ok());
    EXPECT_THAT(coordinator->pairedDevices(), ElementsAre(pairedAs("A", 0)));
}

// An empty stored list is not the same as none: it tells that pairing was used before, so no wait
// starts.
TEST_F(CoordinatorPairing, AStoredListEvenAnEmptyOneLeavesPairingToTheUser) {
    start({.paired = std::vector<PairedDevice>{}});
    plug("A");
    advance(10s);
    EXPECT_THAT(requests(), IsEmpty());

    // The identifier and the fingerprint must both fit what is present now; either one alone is
    // refused.
    EXPECT_FALSE(coordinator->pairDevice(identifier("A"), "another fingerprint"));
    EXPECT_FALSE(coordinator->pairDevice("another identifier", fingerprint("A")));
    EXPECT_TRUE(coordinator->pairDevice(identifier("A"), fingerprint("A")));
    EXPECT_THAT(store.pairedDevices(), ElementsAre(pairedAs("A", 0)));
    EXPECT_EQ(status(), AppStatus(AppStatus::Connecting{"iPad A", 1}));
    advance(3s);
    // Paired at 10s, and the usual 3s delay follows.
    EXPECT_THAT(connectTimes(), ElementsAre(13s));
}

// Two attached iPads leave it open which one is meant, and one without a serial number cannot be
// tied to its Sidecar device.
TEST_F(CoordinatorPairing, NoWaitStartsForTwoIPadsOrOneWithoutSerialNumber) {
    start();
    plug("A");
    plug("B");
    advance(10s);
    EXPECT_THAT(requests(), IsEmpty());
    EXPECT_EQ(coordinator->pairingState(), PairingState(PairingState::MultipleIPads{}));

    unplug("A");
    unplug("B");
    auto properties = SimulatedUSB::iPad("C");
    properties.erase("USB Serial Number");
    properties.erase("kUSBSerialNumberString");
    usb->attach(properties, 1);
    // Offered as well, so that the missing serial number is the only obstacle left.
    framework->offer("C");
    advance(10s);
    EXPECT_THAT(requests(), IsEmpty());
}

// Just A is attached, but B is offered too, so the match is left to the user. The state carries
// the attached fingerprint and both candidates, the two values pairDevice() needs.
TEST_F(CoordinatorPairing, TwoOfferedDevicesAreForTheUserToChooseFrom) {
    start();
    framework->offer("B");
    plug("A");
    EXPECT_FALSE(coordinator->awaitsFirstPairing());
    advance(10s);
    EXPECT_THAT(requests(), IsEmpty());
    EXPECT_EQ(coordinator->pairingState(),
              PairingState(PairingState::Ready{
                  fingerprint("A"),
                  {{.identifier = identifier("A"), .name = name("A"), .model = "iPad"},
                   {.identifier = identifier("B"), .name = name("B"), .model = "iPad"}}}));
}

// The first wait would have ended at 4s, but the cable left at 3s. The second starts at 5s and
// runs its full 4s, without credit for the time before.
TEST_F(CoordinatorPairing, UnpluggingDuringTheWaitCancelsItAndRepluggingStartsAnother) {
    start();
    plug("A");
    advance(3s);
    unplug("A");
    advance(2s);
    plug("A");
    advance(3900ms);
    EXPECT_THAT(requests(), IsEmpty());
    advance(100ms);
    EXPECT_THAT(connectTimes(), ElementsAre(9s));
}

// A retry without end would keep disturbing a user who has not paired anything. The failure at 4s
// is therefore final for this plug; the replug at 34s starts a new wait, which gives 38s.
TEST_F(CoordinatorPairing, AFailedFirstPairingIsLoggedAndNotRetriedUntilTheCableChanges) {
    start();
    answer(Answer::fail(-42, "Refused"));
    plug("A");
    advance(4s);
    EXPECT_THAT(log.lines(), Contains("Coordinator error: First pairing failed: " +
                                      QString(SimulatedSidecar::errorDomain) + " (-42)"));
    EXPECT_THAT(coordinator->pairedDevices(), IsEmpty());
    EXPECT_EQ(status(), AppStatus(AppStatus::ChooseIPad{}));
    advance(30s);
    EXPECT_EQ(connectTimes().size(), 1u);

    answer(Answer::ok());
    unplug("A");
    plug("A");
    advance(4s);
    EXPECT_THAT(connectTimes(), ElementsAre(4s, 38s));
    EXPECT_EQ(coordinator->pairedDevices().size(), 1u);
}

// The failure arrives when the Mac is already locked, so it must not count as the final failure of
// this plug. The unlock tries again at once, without another 4s wait and without a replug.
TEST_F(CoordinatorPairing, AFirstPairingThatALockOvertookIsTriedAfresh) {
    start();
    answer(Answer::hang());
    plug("A");
    advance(4s);
    lock();
    answer(Answer::fail(-42, "Refused"));
    EXPECT_FALSE(coordinator->firstPairing());
    answer(Answer::ok());
    unlock();
    EXPECT_THAT(connectTimes(), ElementsAre(4s, 4s));
    EXPECT_EQ(coordinator->pairedDevices().size(), 1u);
}

// The success comes when the coordinator no longer runs, so it may neither add the device nor
// write to the settings.
TEST_F(CoordinatorPairing, ALateCompletionOfTheFirstPairingAfterStopChangesNothing) {
    start();
    answer(Answer::hang());
    plug("A");
    advance(4s);
    coordinator->stop();
    answer(Answer::ok());
    EXPECT_THAT(coordinator->pairedDevices(), IsEmpty());
    // The key must be absent, not hold an empty list, because a stored empty list would rule out
    // the automatic first pairing at the next start.
    EXPECT_TRUE(settings.object("pairedDevices.v1").isAbsent());
}

// The Mac has lost its display, and a request sent without one would be too early. When the 4s
// wait ends, the status tells that it waits for Sidecar; the request follows at 4.2s, when the
// temporary display is online.
TEST_F(CoordinatorPairing, OnAMacMiniTheFirstPairingWaitsForATemporaryDisplay) {
    SimulatedVirtualDisplays virtualDisplays{runtime, displays,
                                             SimulatedVirtualDisplays::Architecture::appleSilicon};
    displays.remove(displays.snapshot().front().id);
    start(
        {.model = SimulatedUSB::Model::macMini,
         .headless = HeadlessDisplay::makeIfNeeded(
             {.productName = "Mac mini", .modelIdentifier = "Macmini9,1"}, loop, displays, runtime,
             {.processName = "Velmora", .bundleIdentifier = SimulatedMac::bundleIdentifier})});
    plug("A");
    advance(4s);
    EXPECT_TRUE(coordinator->usingVirtualDisplay());
    EXPECT_EQ(status(), AppStatus(AppStatus::WaitingForSidecar{"iPad A"}));
    EXPECT_THAT(requests(), IsEmpty());

    advance(200ms); // the temporary display is online
    EXPECT_THAT(connectTimes(), ElementsAre(4200ms));
    EXPECT_THAT(coordinator->pairedDevices(), ElementsAre(pairedAs("A", 0)));
}

// The next order is the highest one plus one, 5 + 1 = 6. Counting the devices would give 2 and
// sort the new one before Y.
TEST_F(CoordinatorPairing, ANewDeviceComesAfterTheLastPairingOrder) {
    start({.paired = std::vector{pairedIPad("X", 0), pairedIPad("Y", 5)}});
    plug("A");
    ASSERT_TRUE(coordinator->pairDevice(identifier("A"), fingerprint("A")));
    EXPECT_EQ(device("A")->pairingOrder, 6);
}

// The largest order there is must not wrap round to the smallest, which would sort the new
// device first.
TEST_F(CoordinatorPairing, ThePairingOrderStopsAtItsLargestValue) {
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    start({.paired = std::vector{pairedIPad("X", largest)}});
    plug("A");
    ASSERT_TRUE(coordinator->pairDevice(identifier("A"), fingerprint("A")));
    EXPECT_EQ(device("A")->pairingOrder, largest);
    // X and A now share the same order, so this checks that the tie still leaves the new device
    // last.
    EXPECT_EQ(coordinator->pairedDevices().back().usbFingerprint, fingerprint("A"));
}

} // namespace
} // namespace velmora
