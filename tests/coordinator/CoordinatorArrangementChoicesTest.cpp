/*
 * Edits the saved arrangements of iPad A and the references to them by port, by stand and for the
 * next connection, then compares the device, the number of settings writes and the number of
 * change notifications. Commands go to the coordinator with a device fingerprint, and the result
 * is read back through deviceA() or the store. Tests that need a live display connect the iPad
 * first or plug it in and advance three seconds. The last two tests cover what the coordinator
 * derives from this data: the selection, the title of the automatic option and the layout a new
 * arrangement starts from.
 */
#include "CoordinatorFixture.h"
#include "model/UIString.h"

#include <functional>

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Provides iPad A with Below and Left saved, in that order; the order matters where the first
// arrangement is the fallback.
class CoordinatorArrangementChoices : public ArrangementFixture {
protected:
    PairedDevice deviceWithArrangements() const {
        auto a = pairedIPad("A");
        a.arrangements = {below, left};
        return a;
    }

    QStringList names() const {
        QStringList names;
        // A local copy keeps the list alive while it is iterated.
        const auto device = *deviceA();
        for (const auto& arrangement : device.arrangements) {
            names.push_back(arrangement.name);
        }
        return names;
    }

    const DisplayArrangement below = arrangement("Below", iPadBelow);
    const DisplayArrangement left = arrangement("Left", iPadLeft);
};

TEST_F(CoordinatorArrangementChoices, SavingKeepsNamesTrimmedDistinctAndLayoutsValid) {
    start({.paired = std::vector{deviceWithArrangements()}});
    // The copy keeps the identifier of Below, so saving it replaces that entry in place instead of
    // adding a fourth.
    auto renamedBelow = below;
    renamedBelow.name = " Under\n";
    renamedBelow.layout = layout({0, 982, 1366, 1024});
    auto withoutIPad = arrangement("Alone", iPadRight);
    // The iPad is the last screen of a layout, so this leaves a layout with the Mac alone, which
    // must be refused.
    withoutIPad.layout.screens.pop_back();
    struct Case {
        DisplayArrangement arrangement;
        bool saved;
        QStringList names;
    };
    const QStringList withRight{"Below", "Left", "Right"};
    // The cases build on one another: the first adds Right, and the refused ones must leave that
    // list as it is. " left " clashes with Left because names are compared after trimming and
    // without regard to case.
    const std::vector<Case> cases{
        {arrangement("  Right \t", iPadRight), true, withRight},
        {arrangement(" \n ", iPadRight), false, withRight},
        {arrangement(" left ", iPadRight), false, withRight},
        {withoutIPad, false, withRight},
        {renamedBelow, true, {"Under", "Left", "Right"}},
    };
    for (const auto& [arrangement, saved, names] : cases) {
        const int writes = settings.writes;
        coordinator->saveArrangement(arrangement, fingerprint("A"));
        // The structured binding hides the fixture's method of the same name, hence the explicit
        // this.
        EXPECT_EQ(this->names(), names) << arrangement.name.toStdString();
        // A refused arrangement must not cause a write, and an accepted one causes exactly one.
        EXPECT_EQ(settings.writes, writes + (saved ? 1 : 0)) << arrangement.name.toStdString();
    }
    EXPECT_EQ(deviceA()->arrangements.front().layout, renamedBelow.layout);

    // Its own unchanged name is no clash.
    auto resaved = deviceA()->arrangements.front();
    resaved.layout = below.layout;
    coordinator->saveArrangement(resaved, fingerprint("A"));
    EXPECT_EQ(deviceA()->arrangements.front(), resaved);
}

TEST_F(CoordinatorArrangementChoices, AnEstimateIsRefittedWhenSavedWhileTheIPadIsMeasurable) {
    start({.paired = std::vector{pairedIPad("A")}});
    const auto early = arrangement("Early", estimatedLeft, true);
    coordinator->saveArrangement(early, fingerprint("A"));
    // With no iPad display to measure, the estimate is stored as it was given and stays marked as
    // one.
    EXPECT_THAT(deviceA()->arrangements, ElementsAre(early));

    plug("A", 2);
    advance(3s);
    const auto late = arrangement("Late", estimatedLeft, true);
    coordinator->saveArrangement(late, fingerprint("A"));
    // Identifier and name are kept; the layout takes the measured frame and the arrangement is no
    // longer an estimate.
    const DisplayArrangement refitted{late.id, "Late", layout(iPadLeft)};
    EXPECT_EQ(deviceA()->arrangements.back(), refitted);
    // Saving selects nothing and moves nothing.
    EXPECT_FALSE(deviceA()->nextArrangementID);
    EXPECT_THAT(takeMoves(), IsEmpty());
}

TEST_F(CoordinatorArrangementChoices, DeletingForgetsEveryReferenceAndSavesOnce) {
    auto a = deviceWithArrangements();
    // Below is referred to from two ports, the stand and the next connection, so one deletion has
    // four references to clear, while port 3 must keep Left.
    a.arrangementIDsByPort = {{1, below.id}, {2, below.id}, {3, left.id}};
    a.standArrangementID = below.id;
    a.nextArrangementID = below.id;
    start({.paired = std::vector{a}});

    // The second round deletes an unknown identifier. It leaves the device alone but still counts
    // one write and one notification.
    for (const auto& id : {below.id, QUuid::createUuid()}) {
        const int writes = settings.writes;
        const int changesBefore = changes;
        coordinator->deleteArrangement(id, fingerprint("A"));
        EXPECT_EQ(settings.writes, writes + 1);
        EXPECT_EQ(changes, changesBefore + 1);
    }
    const auto device = *deviceA();
    EXPECT_THAT(device.arrangements, ElementsAre(left));
    EXPECT_EQ(device.arrangementIDsByPort, (std::map<std::int64_t, QUuid>{{3, left.id}}));
    EXPECT_FALSE(device.standArrangementID);
    EXPECT_FALSE(device.nextArrangementID);
    // The store must agree with the coordinator's own copy, or a deleted reference would come back
    // when the devices are next loaded.
    EXPECT_EQ(store.pairedDevices().front(), device);
}

TEST_F(CoordinatorArrangementChoices, DeletingTheChoiceOfThisConnectionLeavesTheDisplays) {
    connect(deviceWithArrangements(), 2);
    ASSERT_EQ(apply(left.id), Outcome(std::in_place));
    takeMoves();

    coordinator->deleteArrangement(left.id, fingerprint("A"));
    EXPECT_EQ(iPadFrame(), iPadLeft);
    // The iPad still stands where Left put it, but a deleted arrangement can no longer be matched,
    // so the selection falls back to automatic.
    EXPECT_EQ(coordinator->selectedArrangementID(*deviceA(), layout(iPadLeft)), std::nullopt);
    // With nothing to go back to, automatic leaves the displays as they are.
    EXPECT_EQ(apply(std::nullopt), Outcome(std::in_place));
    EXPECT_THAT(takeMoves(), IsEmpty());
}

TEST_F(CoordinatorArrangementChoices, UnchangedOrRefusedChoicesNeitherSaveNorNotify) {
    auto a = deviceWithArrangements();
    a.nextArrangementID = below.id;
    a.arrangementIDsByPort = {{1, below.id}};
    a.standArrangementID = left.id;
    start({.paired = std::vector{a}});
    const auto unsaved = QUuid::createUuid();
    const QString stranger = fingerprint("Z");
    const auto fingerprintA = fingerprint("A");
    // Each command repeats the present value, names an arrangement that is not saved, or addresses
    // a device that is not paired. Clearing port 2 belongs to the first kind, since only port 1
    // has an arrangement.
    const std::vector<std::function<void()>> commands{
        [&] { coordinator->setNextArrangement(below.id, fingerprintA); },
        [&] { coordinator->setNextArrangement(unsaved, fingerprintA); },
        [&] { coordinator->setNextArrangement(left.id, stranger); },
        [&] { coordinator->setResetLayoutOnDisconnect(true, fingerprintA); },
        [&] { coordinator->setPortArrangement(below.id, 1, fingerprintA); },
        [&] { coordinator->setPortArrangement(std::nullopt, 2, fingerprintA); },
        [&] { coordinator->setPortArrangement(unsaved, 2, fingerprintA); },
        [&] { coordinator->setStandArrangement(left.id, fingerprintA); },
        [&] { coordinator->setStandArrangement(unsaved, fingerprintA); },
        [&] { coordinator->saveArrangement(arrangement("New", iPadRight), stranger); },
        [&] { coordinator->deleteArrangement(below.id, stranger); },
    };
    const int writes = settings.writes;
    const int changesBefore = changes;
    for (const auto& command : commands) {
        command();
    }
    EXPECT_EQ(settings.writes, writes);
    EXPECT_EQ(changes, changesBefore);

    // Once stopped, real changes are refused too.
    coordinator->stop();
    // Each of these calls would alter the device if the coordinator were running, so comparing the
    // whole device with the original catches a command that slips through.
    coordinator->setNextArrangement(left.id, fingerprintA);
    coordinator->setResetLayoutOnDisconnect(false, fingerprintA);
    coordinator->setPortArrangement(left.id, 2, fingerprintA);
    coordinator->setStandArrangement(std::nullopt, fingerprintA);
    coordinator->saveArrangement(arrangement("New", iPadRight), fingerprintA);
    coordinator->deleteArrangement(below.id, fingerprintA);
    EXPECT_EQ(settings.writes, writes);
    EXPECT_EQ(*deviceA(), a);
}

TEST_F(CoordinatorArrangementChoices, TheNextConnectionsArrangementIsChosenOnlyWhileDisconnected) {
    start({.paired = std::vector{deviceWithArrangements()}});
    coordinator->setNextArrangement(left.id, fingerprint("A"));
    EXPECT_EQ(deviceA()->nextArrangementID, left.id);
    EXPECT_EQ(store.pairedDevices().front().nextArrangementID, left.id);

    plug("A", 2);
    advance(3s);
    // The choice made while disconnected takes effect on connecting, with no call to apply.
    ASSERT_EQ(iPadFrame(), iPadLeft);
    // A connected device changes its layout by applying one, but may still clear the choice.
    coordinator->setNextArrangement(below.id, fingerprint("A"));
    EXPECT_FALSE(deviceA()->nextArrangementID);
}

TEST_F(CoordinatorArrangementChoices, TheResetSwitchDecidesWhetherTheChoiceIsRemembered) {
    connect(deviceWithArrangements(), 2);
    ASSERT_EQ(apply(left.id), Outcome(std::in_place));
    EXPECT_FALSE(deviceA()->nextArrangementID);

    // Switching the reset off stores the choice of the running connection as the next one;
    // switching it on again forgets it.
    coordinator->setResetLayoutOnDisconnect(false, fingerprint("A"));
    EXPECT_EQ(deviceA()->nextArrangementID, left.id);
    coordinator->setResetLayoutOnDisconnect(true, fingerprint("A"));
    EXPECT_FALSE(deviceA()->nextArrangementID);

    // While a switch is under way only the switch itself changes.
    coordinator->applyArrangement(below.id, fingerprint("A"), nullptr);
    coordinator->setResetLayoutOnDisconnect(false, fingerprint("A"));
    EXPECT_FALSE(deviceA()->nextArrangementID);
    EXPECT_FALSE(deviceA()->resetLayoutOnDisconnect);
    settle();
    // Only after the displays have moved is Below stored, because by then the reset is off.
    // Storing it earlier would remember a choice that might still fail.
    EXPECT_EQ(deviceA()->nextArrangementID, below.id);
}

TEST_F(CoordinatorArrangementChoices, ANewArrangementForThePortInUseLeavesTheDisplays) {
    auto a = deviceWithArrangements();
    a.arrangementIDsByPort = {{1, below.id}};
    connect(a, 1);
    ASSERT_EQ(iPadFrame(), iPadBelow);
    takeMoves();

    coordinator->setPortArrangement(left.id, 1, fingerprint("A"));
    // Gives the automatic task an occasion and five seconds to act. The new port arrangement must
    // wait, although the iPad is on that very port.
    coordinator->syncLayoutConnection();
    advance(5s);
    EXPECT_THAT(takeMoves(), IsEmpty());
    EXPECT_EQ(deviceA()->arrangementIDsByPort.at(1), left.id);
}

TEST_F(CoordinatorArrangementChoices, TheSelectionFollowsTheChoiceAndTheLiveLayout) {
    auto a = deviceWithArrangements();
    a.arrangementIDsByPort = {{1, below.id}};
    connect(a, 1);
    const auto device = *deviceA();
    // Below is on screen because of the port, not by choice: the selection stays on automatic
    // while the current arrangement names Below.
    EXPECT_EQ(coordinator->selectedArrangementID(device, layout(iPadBelow)), std::nullopt);
    EXPECT_EQ(coordinator->currentArrangementID(device, layout(iPadBelow)), below.id);
    EXPECT_EQ(coordinator->automaticOptionTitle(device, layout(iPadBelow)),
              localized(UIString::automaticMode, {{"mode", "Below"}}));
    // With no live layout there is no arrangement to name, so the title is the plain one.
    EXPECT_EQ(coordinator->automaticOptionTitle(device, std::nullopt),
              localized(UIString::automatic));

    ASSERT_EQ(apply(left.id), Outcome(std::in_place));
    struct Case {
        Rect iPad;
        std::optional<QUuid> selected;
    };
    // The choice while it is on screen, else what the screen shows, else the choice still.
    for (const auto& [iPad, selected] :
         {Case{iPadLeft, left.id}, Case{iPadBelow, below.id}, Case{iPadRight, left.id}}) {
        EXPECT_EQ(coordinator->selectedArrangementID(device, layout(iPad)), selected);
    }
}

TEST_F(CoordinatorArrangementChoices, ANewArrangementStartsFromWhatIsKnownOfTheDisplays) {
    auto a = pairedIPad("A");
    start({.paired = std::vector{a}});
    // Not connected, nothing saved: the Mac's displays with a placeholder for the iPad.
    auto placeholder = layout({1512, 0, 1024, 768}, true);
    placeholder.screens.back().name = "iPad A";
    EXPECT_EQ(coordinator->layoutForNewArrangement(a), placeholder);

    // Only the local copy gets arrangements; the coordinator still holds the device without them.
    // That is why connecting below moves nothing and the iPad stays on the right.
    a.arrangements = {below, left};
    EXPECT_EQ(coordinator->layoutForNewArrangement(a), below.layout);
    a.nextArrangementID = left.id;
    // The arrangement set for the next connection comes before the first saved one.
    EXPECT_EQ(coordinator->layoutForNewArrangement(a), left.layout);

    plug("A", 2);
    advance(3s);
    // Once the iPad is connected its live layout wins over both, even though the copy still names
    // Left.
    EXPECT_EQ(coordinator->layoutForNewArrangement(a)->screens.back().frame, iPadRight);
}

} // namespace
} // namespace velmora
