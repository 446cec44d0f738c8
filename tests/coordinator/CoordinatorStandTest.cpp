/*
 * The tests feed accelerometer readings to the coordinator and check which saved arrangement it
 * applies and when it reads again. The reader from withSensor() logs the time and the previous
 * state it is given, then answers through the event loop with the value of `tilt`. Readings come 4
 * s apart, or 1 s apart to confirm a change or while the arrangements pane is open. Most tests
 * connect first, which ends at 3 s with the first reading, then change `tilt`, advance to an
 * absolute time and compare the display moves.
 */
#include "CoordinatorFixture.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// A MacBook whose accelerometer says what `tilt` says, and an iPad with an arrangement for port
/// 1 and another for the stand.
class CoordinatorStand : public ArrangementFixture {
protected:
    // The reader refers to the fixture, so later changes of `tilt` take effect, but each answer
    // carries the value from the moment the reading began. Changing `tilt` while a slow reading is
    // under way does not alter that reading.
    CoordinatorSetup withSensor() {
        return {.readTilt = [this](std::optional<bool> previous, auto reading) {
            readings.push_back(loop.now());
            previousStates.push_back(previous);
            // The sensor answers from its own queue.
            auto answer = [reading = std::move(reading), tilt = tilt] { reading(tilt); };
            if (readingTime == 0ms) {
                loop.post(std::move(answer));
            } else {
                pendingReadings.push_back(loop.after(readingTime, std::move(answer)));
            }
        }};
    }

    // `below` belongs to port 1 and `left` to the stand. `right` is bound to neither, so it can be
    // seen on screen only after a test applies it by hand.
    PairedDevice standDevice() const {
        auto a = pairedIPad("A");
        a.arrangements = {below, left, right};
        a.arrangementIDsByPort = {{1, below.id}};
        a.standArrangementID = left.id;
        return a;
    }

    /// Lets time pass until just after `time`.
    void advanceTo(Duration time) { advance(time - loop.now()); }

    const DisplayArrangement below = arrangement("Below", iPadBelow);
    const DisplayArrangement left = arrangement("Stand", iPadLeft);
    const DisplayArrangement right = arrangement("Right", iPadRight);
    // Empty stands for a reading that cannot decide between flat and tilted.
    std::optional<bool> tilt = false;
    /// How long the sensor takes for one reading.
    Duration readingTime = 0ms;
    std::vector<Task> pendingReadings;
    // Filled together in one call, so an entry here and the entry at the same index in
    // previousStates describe the same reading.
    std::vector<Duration> readings;
    std::vector<std::optional<bool>> previousStates;
};

TEST_F(CoordinatorStand, AConfirmedTiltSwitchesToTheStandArrangement) {
    connect(standDevice(), 1, withSensor());
    // The first reading, flat, lets the port's arrangement apply.
    EXPECT_THAT(takeMoves(), ElementsAre("Mac 0 0", "iPad 73 982"));
    EXPECT_FALSE(coordinator->standDetected());

    tilt = true;
    advanceTo(7000ms);
    EXPECT_THAT(takeMoves(), IsEmpty());
    EXPECT_FALSE(coordinator->standDetected());
    // The differing reading is confirmed a second later.
    advanceTo(8000ms);
    EXPECT_THAT(takeMoves(), ElementsAre("Mac 0 0", "iPad -1366 0"));
    EXPECT_TRUE(coordinator->standDetected());

    advanceTo(12000ms);
    EXPECT_THAT(readings, ElementsAre(3000ms, 7000ms, 8000ms, 12000ms));
    // The reader is given the confirmed state, not the last reading: at 8 s it is still false
    // although the reading at 7 s was tilted, and it turns true only for the reading at 12 s.
    EXPECT_THAT(previousStates, ElementsAre(std::nullopt, false, false, true));
}

TEST_F(CoordinatorStand, OnTheStandAtConnectionTheStandArrangementComesFirst) {
    tilt = true;
    readingTime = 300ms;
    connect(standDevice(), 1, withSensor());
    EXPECT_THAT(takeMoves(), IsEmpty());
    // The port's arrangement waited for the first reading, and never came.
    advance(300ms);
    // A first reading has no confirmed state to differ from, so it counts at once, without the
    // extra second that a later change needs.
    EXPECT_THAT(takeMoves(), ElementsAre("Mac 0 0", "iPad -1366 0"));
    EXPECT_TRUE(coordinator->standDetected());
}

TEST_F(CoordinatorStand, ASingleDifferingReadingChangesNothing) {
    connect(standDevice(), 1, withSensor());
    takeMoves();
    tilt = true;
    advanceTo(7000ms);
    // Flat again before the confirming reading at 8 s, which therefore agrees with the confirmed
    // state. The candidate change is dropped and the next reading comes 4 s later, at 12 s.
    tilt = false;
    advanceTo(12000ms);
    EXPECT_THAT(readings, ElementsAre(3000ms, 7000ms, 8000ms, 12000ms));
    EXPECT_THAT(takeMoves(), IsEmpty());
    EXPECT_EQ(iPadFrame(), iPadBelow);
}

TEST_F(CoordinatorStand, UndecidedReadingsCountAsFlatButKeepTheConfirmedState) {
    tilt = std::nullopt;
    connect(standDevice(), 1, withSensor());
    EXPECT_THAT(takeMoves(), ElementsAre("Mac 0 0", "iPad 73 982"));

    // Nothing was confirmed yet, so the first decided reading counts at once.
    tilt = true;
    advanceTo(7000ms);
    EXPECT_THAT(takeMoves(), ElementsAre("Mac 0 0", "iPad -1366 0"));
    EXPECT_TRUE(coordinator->standDetected());

    tilt = std::nullopt;
    advanceTo(11000ms);
    EXPECT_TRUE(coordinator->standDetected());
    advanceTo(15000ms);
    EXPECT_FALSE(coordinator->standDetected());
    // Detection has gone back to false, but the undecided readings confirmed nothing, so the
    // automatic choice is still the stand's arrangement and the displays do not jump back.
    EXPECT_EQ(coordinator->automaticArrangement(*deviceA()), left);
    EXPECT_THAT(takeMoves(), IsEmpty());
}

TEST_F(CoordinatorStand, AnArrangementChosenByHandOutlastsAStandChange) {
    connect(standDevice(), 1, withSensor());
    ASSERT_EQ(apply(right.id), Outcome(std::in_place));
    takeMoves();

    tilt = true;
    advanceTo(8000ms);
    // The stand is detected and the automatic choice follows it, but the choice made by hand stays
    // on screen. These two must be kept apart.
    EXPECT_TRUE(coordinator->standDetected());
    EXPECT_EQ(coordinator->automaticArrangement(*deviceA()), left);
    EXPECT_THAT(takeMoves(), IsEmpty());
    EXPECT_EQ(iPadFrame(), iPadRight);
}

TEST_F(CoordinatorStand, TheArrangementsPaneKeepsPollingEverySecond) {
    auto a = standDevice();
    // Without a stand arrangement nothing depends on the tilt, so the sensor is left alone until
    // the pane opens.
    a.standArrangementID.reset();
    start({.paired = std::vector{a}, .readTilt = withSensor().readTilt});
    advance(10s);
    EXPECT_THAT(readings, IsEmpty());

    coordinator->setLayoutSettingsVisible(true);
    coordinator->updateStandMonitoring();
    tilt = true;
    advance(2500ms);
    // The pane opens at 10 s and reads at once, then every second; 12.5 s falls short of a fourth
    // reading. Even if the first was still flat, those at 11 and 12 s are enough to confirm the
    // tilt.
    EXPECT_THAT(readings, ElementsAre(10000ms, 11000ms, 12000ms));
    EXPECT_TRUE(coordinator->standDetected());

    coordinator->setLayoutSettingsVisible(false);
    coordinator->updateStandMonitoring();
    EXPECT_FALSE(coordinator->standDetected());
    advance(10s);
    EXPECT_EQ(readings.size(), 3u);
}

TEST_F(CoordinatorStand, ThePaneAloneDoesNotPollWithoutPairedDevices) {
    start({.readTilt = withSensor().readTilt});
    coordinator->setLayoutSettingsVisible(true);
    coordinator->updateStandMonitoring();
    // The pane being open is not enough: with no paired device there is no arrangement that a tilt
    // could select.
    advance(10s);
    EXPECT_THAT(readings, IsEmpty());
}

TEST_F(CoordinatorStand, ALockStopsPollingUntilTheUnlock) {
    tilt = true;
    connect(standDevice(), 1, withSensor());
    ASSERT_TRUE(coordinator->standDetected());

    lock();
    // Locking drops the detected state immediately, without waiting for a reading.
    EXPECT_FALSE(coordinator->standDetected());
    advance(20s);
    EXPECT_THAT(readings, ElementsAre(3000ms));

    unlock();
    EXPECT_TRUE(coordinator->standDetected());
    // The unlock at 23 s reads straight away instead of waiting out an interval, and that single
    // reading brings the detection back.
    EXPECT_THAT(readings, ElementsAre(3000ms, 23000ms));
}

TEST_F(CoordinatorStand, RemovingTheStandArrangementEndsPolling) {
    connect(standDevice(), 1, withSensor());
    coordinator->deleteArrangement(left.id, fingerprint("A"));
    advance(20s);
    EXPECT_THAT(readings, ElementsAre(3000ms));
    // The displays stay as they are.
    EXPECT_THAT(takeMoves(), ElementsAre("Mac 0 0", "iPad 73 982"));
}

} // namespace
} // namespace velmora
