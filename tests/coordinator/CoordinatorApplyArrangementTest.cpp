/*
 * Applies saved arrangements to a connected iPad and checks the display moves, the pending marker,
 * the remembered choice and the outcome handed to the callback. Most tests connect iPad A first,
 * discard the moves recorded so far, then apply an arrangement and compare what was recorded
 * since. An application stays pending until the event loop has run, so tests of overlapping calls
 * act between applyArrangement and settle.
 */
#include "CoordinatorFixture.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Supplies iPad A with three saved arrangements, one of them an estimate, and a record of the
// pending marker.
class CoordinatorApplyArrangement : public ArrangementFixture {
protected:
    // Holds a value whose error is empty. That differs from a default-built Outcome, which holds
    // nothing and here means that the callback has not run.
    const Outcome succeeded{std::in_place};
    const Outcome incompatible{ArrangementError::incompatible};

    /// A connected on port 2, which has no arrangement: nothing moves by itself.
    void connectA(bool resetLayoutOnDisconnect = true) {
        auto a = pairedIPad("A");
        a.arrangements = {below, left, estimate};
        a.resetLayoutOnDisconnect = resetLayoutOnDisconnect;
        connect(a, 2);
        // Drops what connecting recorded, so that later expectations list only the moves of the
        // application under test. The marker is observed from here on for the same reason.
        takeMoves();
        QObject::connect(coordinator.get(), &AutoConnectCoordinator::pendingArrangementIDChanged,
                         [this] { pending.push_back(coordinator->pendingArrangementID()); });
    }

    std::optional<QUuid> selected() const {
        // The live frame is dereferenced, so this may be called only while the iPad has a display.
        return coordinator->selectedArrangementID(*deviceA(), layout(*iPadFrame()));
    }

    const DisplayArrangement below = arrangement("Below", iPadBelow);
    const DisplayArrangement left = arrangement("Left", iPadLeft);
    const DisplayArrangement estimate = arrangement("Estimate", estimatedLeft, true);
    /// Every value that `pendingArrangementID` took.
    std::vector<std::optional<QUuid>> pending;
};

TEST_F(CoordinatorApplyArrangement, AChoiceMovesTheDisplaysAndAutomaticMovesThemBack) {
    // With the reset switched off, a choice is also stored as the next arrangement, which the
    // checks below rely on.
    connectA(false);
    const int changesBefore = changes;
    EXPECT_EQ(apply(left.id), succeeded);
    EXPECT_THAT(takeMoves(), ElementsAre("Mac 0 0", "iPad -1366 0"));
    // The marker is set once and cleared once, and the change count rises by the same two.
    EXPECT_THAT(pending, ElementsAre(left.id, std::nullopt));
    EXPECT_EQ(changes, changesBefore + 2);
    EXPECT_EQ(deviceA()->nextArrangementID, left.id);
    EXPECT_EQ(store.pairedDevices().front().nextArrangementID, left.id);
    EXPECT_EQ(selected(), left.id);

    EXPECT_EQ(apply(below.id), succeeded);
    // The iPad is centred below the Mac: (1512 - 1366) / 2 = 73, at the Mac's height of 982.
    EXPECT_THAT(takeMoves(), ElementsAre("Mac 0 0", "iPad 73 982"));

    // Without a port or stand arrangement, automatic is where the displays were at first.
    EXPECT_EQ(apply(std::nullopt), succeeded);
    EXPECT_THAT(takeMoves(), ElementsAre("Mac 0 0", "iPad 1512 0"));
    EXPECT_FALSE(deviceA()->nextArrangementID);
    EXPECT_EQ(selected(), std::nullopt);
}

TEST_F(CoordinatorApplyArrangement, WhatIsOnScreenAlreadyIsChosenWithoutMoving) {
    connectA();
    // Nothing automatic fits and nothing was chosen before: automatic is the live layout.
    EXPECT_EQ(apply(std::nullopt), succeeded);
    EXPECT_THAT(takeMoves(), IsEmpty());
    EXPECT_THAT(pending, IsEmpty());

    EXPECT_EQ(apply(left.id), succeeded);
    takeMoves();
    pending.clear();
    // Left is on screen now; choosing it again moves nothing, and the device resets its layout.
    const int changesBefore = changes;
    EXPECT_EQ(apply(left.id), succeeded);
    EXPECT_THAT(takeMoves(), IsEmpty());
    EXPECT_THAT(pending, IsEmpty());
    EXPECT_EQ(changes, changesBefore + 1);
    EXPECT_EQ(selected(), left.id);
    // The choice counts for this connection only, because connectA left the reset on; selected()
    // knows it, the stored device does not.
    EXPECT_FALSE(deviceA()->nextArrangementID);
}

TEST_F(CoordinatorApplyArrangement, AFailedConfigurationRestoresTheEarlierChoice) {
    connectA();
    EXPECT_EQ(apply(left.id), succeeded);
    takeMoves();
    pending.clear();
    displays.setConfigurationFaults({.failComplete = true});

    const int changesBefore = changes;
    EXPECT_EQ(apply(below.id), Outcome(ArrangementError::failed));
    // The fault strikes when the configuration completes, so both moves are recorded before
    // "failed".
    EXPECT_THAT(takeMoves(), ElementsAre("Mac 0 0", "iPad 73 982", "failed"));
    EXPECT_THAT(pending, ElementsAre(below.id, std::nullopt));
    EXPECT_EQ(changes, changesBefore + 2);
    // Only the automatic task records failures.
    EXPECT_FALSE(coordinator->failedArrangementID());

    // Left is still this connection's choice, which keeping the layout now remembers.
    coordinator->setResetLayoutOnDisconnect(false, fingerprint("A"));
    EXPECT_EQ(deviceA()->nextArrangementID, left.id);
}

TEST_F(CoordinatorApplyArrangement, NothingToApplyToIsIncompatible) {
    auto a = pairedIPad("A");
    a.arrangements = {below, left, estimate};
    auto b = pairedIPad("B", 1);
    b.arrangements = {below};
    start({.paired = std::vector{a, b}});
    plug("A", 2);
    advance(3s);
    struct Case {
        std::optional<QUuid> id;
        QString serial;
    };
    // Not saved for A; saved for B, which is not the connected device.
    for (const auto& [id, serial] : {Case{QUuid::createUuid(), "A"}, Case{below.id, "B"}}) {
        EXPECT_EQ(apply(id, serial), incompatible) << serial.toStdString();
        EXPECT_EQ(coordinator->selectedArrangementID(*deviceA(), layout(iPadRight)), std::nullopt);
    }
    EXPECT_THAT(takeMoves(), IsEmpty());
    EXPECT_FALSE(coordinator->pendingArrangementID());
}

TEST_F(CoordinatorApplyArrangement, ASecondApplicationWhileOneIsPendingReturnsAtOnce) {
    connectA();
    Outcome first;
    Outcome second;
    coordinator->applyArrangement(left.id, fingerprint("A"), [&](auto error) { first = error; });
    coordinator->applyArrangement(below.id, fingerprint("A"), [&](auto error) { second = error; });
    // Success here does not mean that Below was applied: the second call is answered at once and
    // dropped, and after settling only the moves for Left are recorded.
    EXPECT_EQ(second, succeeded);
    EXPECT_FALSE(first);
    // While it runs, the pane marks the arrangement under way.
    EXPECT_EQ(coordinator->currentArrangementID(*deviceA(), layout(iPadRight)), left.id);

    settle();
    EXPECT_EQ(first, succeeded);
    EXPECT_THAT(takeMoves(), ElementsAre("Mac 0 0", "iPad -1366 0"));
}

TEST_F(CoordinatorApplyArrangement, AChoiceMadeWhileTheDisplaysMoveIsKept) {
    auto a = pairedIPad("A");
    a.arrangements = {below, left};
    a.nextArrangementID = below.id;
    a.resetLayoutOnDisconnect = false;
    connect(a, 2);
    // The stored next arrangement was applied on connecting, so the iPad starts below and the move
    // to Left is a real one.
    ASSERT_EQ(iPadFrame(), iPadBelow);

    Outcome outcome;
    coordinator->applyArrangement(left.id, fingerprint("A"), [&](auto error) { outcome = error; });
    // Clears the stored choice between the start and the end of the move. The reset is off, so the
    // completion would otherwise store Left; it must not overwrite the newer decision.
    coordinator->setNextArrangement(std::nullopt, fingerprint("A"));
    settle();
    EXPECT_EQ(outcome, succeeded);
    EXPECT_EQ(iPadFrame(), iPadLeft);
    EXPECT_FALSE(deviceA()->nextArrangementID);
}

TEST_F(CoordinatorApplyArrangement, TheOutcomeArrivesAfterStop) {
    connectA();
    Outcome outcome;
    coordinator->applyArrangement(left.id, fingerprint("A"), [&](auto error) { outcome = error; });
    coordinator->stop();
    const int changesBefore = changes;
    settle();
    EXPECT_EQ(outcome, succeeded);
    EXPECT_FALSE(coordinator->pendingArrangementID());
    // After stop the callback still runs and the marker is cleared, but no change is announced.
    EXPECT_EQ(changes, changesBefore);
}

TEST_F(CoordinatorApplyArrangement, TheOutcomeArrivesWhenTheCoordinatorIsGone) {
    connectA();
    Outcome outcome;
    coordinator->applyArrangement(left.id, fingerprint("A"), [&](auto error) { outcome = error; });
    // Destroys the coordinator with the move under way. The callback refers to the local outcome,
    // so the loop has to settle before the test returns.
    coordinator.reset();
    settle();
    EXPECT_EQ(outcome, succeeded);
    EXPECT_EQ(iPadFrame(), iPadLeft);
}

} // namespace
} // namespace velmora
