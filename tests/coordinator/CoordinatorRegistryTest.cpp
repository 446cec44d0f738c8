/*
 * These tests edit saved pairing records through the coordinator's commands and compare the
 * coordinator's view, the store's contents and the number of settings writes. Later ones drive the
 * USB bus and the simulated Sidecar framework separately to see how the pairing state and the
 * records follow what is plugged in and what is offered. A test first calls start(), then changes
 * the simulated devices, and lets settle() or advance() run the resulting work before it looks.
 * Time is simulated, so request times are compared exactly.
 */
#include "CoordinatorFixture.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Answer = SimulatedSidecar::Answer;

class CoordinatorRegistry : public CoordinatorFixture {
protected:
    // Reads the store rather than the coordinator, so a test can tell a saved change from one held
    // in memory.
    std::vector<PairedDevice> stored() const { return store.pairedDevices(); }

    /// An iPad plugged in that Sidecar offers under another identifier and name than `serial`'s.
    void offerAs(const QString& serial, const QString& identifier, const QString& name,
                 std::optional<QString> model) {
        // Without a model the field is an empty Value, which must end up in a record as no model
        // at all.
        framework->offer(SimulatedSidecarDevice{
            .serial = serial,
            .identifier = Value(identifier),
            .name = Value(name),
            .model = model ? Value(*model) : Value(),
        });
    }
};

TEST_F(CoordinatorRegistry, SettingsCommandsChangeTheRecordAndSaveIt) {
    start({.paired = std::vector{pairedIPad("A")}});
    coordinator->setMonitoring(false, fingerprint("A"));
    EXPECT_FALSE(stored().front().isMonitored);
    // The only paired iPad is no longer monitored, so the status leaves waiting for USB as well.
    EXPECT_EQ(status(), AppStatus(AppStatus::AutoConnectOff{}));

    coordinator->setTransport(SidecarTransport::forceUSB, fingerprint("A"));
    EXPECT_EQ(stored().front().transport, SidecarTransport::forceUSB);

    coordinator->setBlankWhenInactive(false, fingerprint("A"));
    EXPECT_FALSE(stored().front().blankWhenInactive);
    EXPECT_EQ(coordinator->pairedDevices(), stored());
}

TEST_F(CoordinatorRegistry, UnchangedOrUnknownCommandsSaveNothing) {
    start({.paired = std::vector{pairedIPad("A")}});
    // Both counts are taken after start(), so whatever starting writes or announces stays out of
    // the comparison.
    const int writes = settings.writes;
    const int changesBefore = changes;
    // The record already is monitored and has the automatic method, so these two commands change
    // nothing. The ones after them name a fingerprint without a record and must leave before
    // saving.
    coordinator->setMonitoring(true, fingerprint("A"));
    coordinator->setTransport(SidecarTransport::automatic, fingerprint("A"));
    coordinator->setMonitoring(false, "unknown");
    coordinator->setBlankWhenInactive(false, "unknown");
    coordinator->setTransport(SidecarTransport::forceUSB, "unknown");
    coordinator->forgetDevice("unknown");
    EXPECT_EQ(settings.writes, writes);
    EXPECT_EQ(changes, changesBefore);
}

TEST_F(CoordinatorRegistry, DimmingIsSavedEvenWhenUnchanged) {
    start({.paired = std::vector{pairedIPad("A")}});
    const int writes = settings.writes;
    const int changesBefore = changes;
    // The value is true already. Unlike the monitoring and transport commands, this one saves and
    // announces without comparing first, and exactly one announcement is expected.
    coordinator->setBlankWhenInactive(true, fingerprint("A"));
    EXPECT_GT(settings.writes, writes);
    EXPECT_EQ(changes, changesBefore + 1);
}

TEST_F(CoordinatorRegistry, ACableMethodIsRefusedWhereTheMacCannotForceIt) {
    start({.paired = std::vector{pairedIPad("A")}, .sidecar = {.forcedUSB = false}});
    const int writes = settings.writes;
    // The framework is set up without forced USB, so the command must be refused before the record
    // is touched: the method stays automatic and no write follows.
    coordinator->setTransport(SidecarTransport::forceUSB, fingerprint("A"));
    EXPECT_EQ(device("A")->transport, SidecarTransport::automatic);
    EXPECT_EQ(settings.writes, writes);
}

TEST_F(CoordinatorRegistry, ChangingBetweenUsableMethodsDoesNotDecideAgain) {
    start({.paired = std::vector{pairedIPad("A")}});
    plug("A");
    advance(1s);
    // One second in, the attempt for the plugged-in iPad is scheduled but not sent. A second
    // decision would announce itself again, so the count tells a plain save from a restart.
    const int changesBefore = changes;
    coordinator->setTransport(SidecarTransport::forceUSB, fingerprint("A"));
    EXPECT_EQ(changes, changesBefore + 1); // the save alone
    // The wait still counts from plugging in: 1 s before the command plus 2 s after it gives the
    // request at 3 s. Had the command restarted the wait, nothing would have been sent yet.
    advance(2s);
    // The scheduled attempt runs with the new method.
    EXPECT_THAT(requests(), ElementsAre(Request{.time = 3s, .serial = "A", .forceUSB = true}));
}

TEST_F(CoordinatorRegistry, ForgettingTheCandidateResetsItsRetries) {
    start({.paired = std::vector{pairedIPad("A"), pairedIPad("B", 1)}});
    // The request at 3 s fails, which leaves A as the candidate with a retry pending and the
    // warning showing. Forgetting A has to clear all of that.
    answer(Answer::fail(-42, "Refused"));
    plug("A");
    advance(3s);
    ASSERT_TRUE(coordinator->showsVPNWarning(true));

    coordinator->forgetDevice(fingerprint("A"));
    EXPECT_THAT(stored(), ElementsAre(pairedIPad("B", 1)));
    EXPECT_FALSE(coordinator->showsVPNWarning(true));
    EXPECT_EQ(coordinator->statusDeviceID(), std::nullopt);
    // B is still paired and monitored but not plugged in, so the coordinator waits for USB instead
    // of reporting that nothing is paired.
    EXPECT_EQ(status(), AppStatus(AppStatus::WaitingForUSB{}));
    // A minute outlasts the longest default retry delay of 15 s, so a retry left behind would show
    // as a second connection time.
    advance(60s);
    EXPECT_THAT(connectTimes(), ElementsAre(3s));
}

TEST_F(CoordinatorRegistry, ForgettingTheLastDeviceEndsTheAutomaticFirstPairing) {
    start({.paired = std::vector{pairedIPad("A")}});
    coordinator->forgetDevice(fingerprint("A"));
    // An empty list is stored, which is not the same as no list: the key stays present, and that
    // keeps a newly plugged iPad from being paired automatically.
    EXPECT_FALSE(settings.object("pairedDevices.v1").isAbsent());
    EXPECT_THAT(stored(), IsEmpty());
    plug("B");
    EXPECT_FALSE(coordinator->awaitsFirstPairing());
    advance(10s);
    EXPECT_THAT(requests(), IsEmpty());
}

// Forgetting a fingerprint that names no device would otherwise store an empty list, which
// switches the automatic first pairing off for good.
TEST_F(CoordinatorRegistry, ForgettingAnUnknownDeviceStoresNothing) {
    start();
    coordinator->forgetDevice("unknown");
    EXPECT_TRUE(settings.object("pairedDevices.v1").isAbsent());
    plug("A");
    EXPECT_TRUE(coordinator->awaitsFirstPairing());
    // The first pairing connects 4 s after plugging in, against 3 s for an iPad that is already
    // paired.
    advance(4s);
    EXPECT_THAT(connectTimes(), ElementsAre(4s));
}

TEST_F(CoordinatorRegistry, PairingStateTellsWhatCanBeDoneAboutANewIPad) {
    start({.paired = std::vector{pairedIPad("A")}});
    EXPECT_EQ(coordinator->pairingState(), PairingState(PairingState::ConnectIPad{}));

    plug("A"); // paired already
    EXPECT_EQ(coordinator->pairingState(), PairingState(PairingState::ConnectIPad{}));

    // Only the cable is simulated here. Until the framework offers B too, there is an unpaired
    // iPad on USB but no Sidecar device to pair it with.
    usb->plug("B");
    settle();
    EXPECT_EQ(coordinator->pairingState(), PairingState(PairingState::WaitingForSidecar{}));

    framework->offer("B");
    settle();
    EXPECT_EQ(coordinator->pairingState(),
              PairingState(PairingState::Ready{
                  fingerprint("B"),
                  {{.identifier = identifier("B"), .name = name("B"), .model = "iPad"}}}));

    // B and C are both unpaired, so it is no longer clear which one is meant. A is plugged in as
    // well but does not count, being paired.
    plug("C");
    EXPECT_EQ(coordinator->pairingState(), PairingState(PairingState::MultipleIPads{}));
}

TEST_F(CoordinatorRegistry, AnIPadWithoutSerialNumberHasAnUnreadableIdentity) {
    // An explicit empty list, unlike a missing one, keeps the automatic first pairing from
    // starting, so the pairing state can be looked at undisturbed.
    start({.paired = std::vector<PairedDevice>{}});
    auto properties = SimulatedUSB::iPad("A");
    // Both entries that hold the serial number are erased, so the iPad is seen on USB but has
    // nothing to make a fingerprint from, even though Sidecar offers it.
    properties.erase("USB Serial Number");
    properties.erase("kUSBSerialNumberString");
    usb->attach(properties, 1);
    framework->offer("A");
    settle();
    EXPECT_EQ(coordinator->pairingState(), PairingState(PairingState::UnreadableIdentity{}));
}

TEST_F(CoordinatorRegistry, WithoutTheFrameworkPairingIsUnavailable) {
    start({.sidecar = {.framework = false}});
    plug("A");
    EXPECT_EQ(coordinator->pairingState(), PairingState(PairingState::Unavailable{
                                               sidecar->availabilityError()->errorDescription()}));
}

TEST_F(CoordinatorRegistry, CandidatesAreSortedByNameIgnoringCase) {
    start({.paired = std::vector<PairedDevice>{}});
    plug("A");
    // Neither serial belongs to the iPad on USB, yet both devices are listed as candidates beside
    // it. Sorting by character code would put "Kitchen" first, since capitals precede small
    // letters; ignoring case puts it last, after "iPad A".
    offerAs("x", "id-b", "bedroom", std::nullopt);
    offerAs("y", "id-k", "Kitchen", std::nullopt);
    settle();
    const auto state = coordinator->pairingState();
    const auto* ready = state.as<PairingState::Ready>();
    // The pointer is null in any other state, so the test has to end here before the candidates
    // are read.
    ASSERT_TRUE(ready);
    std::vector<QString> names;
    for (const auto& candidate : ready->candidates) {
        names.push_back(candidate.name);
    }
    EXPECT_THAT(names, ElementsAre("bedroom", "iPad A", "Kitchen"));
}

TEST_F(CoordinatorRegistry, ARecordFollowsTheNameAndModelThatSidecarReports) {
    start({.paired = std::vector{pairedIPad("A")}});
    usb->plug("A");
    offerAs("A", identifier("A"), "Studio", "iPad13,4");
    settle();
    EXPECT_EQ(device("A")->displayName, "Studio");
    EXPECT_EQ(device("A")->model, "iPad13,4");

    // The same iPad is offered again without a model. The record must drop the old model, not keep
    // the last one known, and the store must agree.
    offerAs("A", identifier("A"), "Studio", std::nullopt);
    settle();
    EXPECT_EQ(device("A")->model, std::nullopt);
    EXPECT_EQ(stored(), coordinator->pairedDevices());
}

TEST_F(CoordinatorRegistry, APluggedInIPadTakesOverTheOneIdentifierOfferedUnderItsName) {
    start({.paired = std::vector{pairedIPad("A")}});
    usb->plug("A");
    // The serial is on USB and the paired name is offered once, under a new identifier. That
    // single match is enough for the record to adopt the identifier and the model.
    offerAs("A", "renamed", name("A"), "iPad14,1");
    settle();
    EXPECT_EQ(device("A")->sidecarIdentifier, "renamed");
    EXPECT_EQ(device("A")->model, "iPad14,1");
}

TEST_F(CoordinatorRegistry, TwoNamesakesLeaveTheIdentifierAlone) {
    start({.paired = std::vector{pairedIPad("A")}});
    usb->plug("A");
    // Two devices carry the paired name and neither has the record's identifier. Choosing either
    // would be a guess, so the record keeps what it had.
    offerAs("x", "first", name("A"), std::nullopt);
    offerAs("y", "second", name("A"), std::nullopt);
    settle();
    EXPECT_EQ(device("A")->sidecarIdentifier, identifier("A"));
}

} // namespace
} // namespace velmora
