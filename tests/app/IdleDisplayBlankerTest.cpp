/*
 * Checks when displays left alone are dimmed and then blacked out, at two levels. The first half
 * feeds hand-built situations to a `DisplayDimming`, which maps each candidate display to an
 * opacity and carries idle times from one evaluation to the next in `delays`. The second half runs
 * an `IdleDisplayBlanker` against simulated displays, session and overlay panels that share one
 * manually advanced loop, and looks at the panels it leaves. In both halves the first evaluation
 * or tick that finds a display unused starts its idle time, so a test has to evaluate or advance
 * once before time counts.
 */
#include "app/IdleDisplayBlanker.h"

#include "harness/PanelPrinter.h"
#include "harness/Testing.h"
#include "system/simulated/SimulatedDisplays.h"
#include "system/simulated/SimulatedLoginSession.h"
#include "system/simulated/SimulatedOverlayPanels.h"

#include <functional>
#include <ostream>
#include <string>

namespace velmora {

namespace {

using Kind = SimulatedDisplay::Kind;
using Opacities = std::map<DisplayID, double>;
using Panel = SimulatedOverlayPanels::Panel;
using Screen = DisplayDimming::Screen;
using Situation = DisplayDimming::Situation;
using testing::ElementsAre;
using testing::IsEmpty;

// The rule on its own, with a MacBook and an iPad right of it unless a case says otherwise.

constexpr DisplayID macID = 1;
constexpr DisplayID ipadID = 2;
constexpr DisplayID monitorID = 3;
constexpr Rect macFrame{0, 0, 1512, 982};
// The frames stand side by side without a gap: the iPad starts at 1512, where the Mac's ends, and
// the monitor at 1512 + 1366 = 2878. The two points below are the centres of their displays, for
// instance 1512 + 1366 / 2 = 2195.
constexpr Rect ipadFrame{1512, 0, 1366, 1024};
constexpr Rect monitorFrame{2878, 0, 1920, 1080};
constexpr Point onMac{756, 491};
constexpr Point onIPad{2195, 512};
/// The battery's: dim after a minute, black two minutes later, at 80 %.
constexpr DimmingSchedule battery{.dimAfter = 60, .blackAfter = 120, .dimLevel = 80};

Screen builtinScreen() {
    return {.displayID = macID, .frame = macFrame, .isBuiltin = true, .isUsable = true};
}

Screen ipadScreen() {
    return {.displayID = ipadID, .frame = ipadFrame, .isUsable = true};
}

/// An external display; with the frame of the built-in one, for a desktop Mac.
Screen monitorScreen(DisplayID display, Rect frame) {
    return {.displayID = display, .frame = frame, .isUsable = true};
}

// By default both the pointer and the main display are on the Mac, so the iPad is the display left
// alone. The order of the screens matters to callers: some reach the iPad as `screens[1]` or as
// the last element. `now` is left for the caller to set.
Situation macBook(DimmingTarget target, Point pointer = onMac, DisplayID main = macID) {
    return {.screens = {builtinScreen(), ipadScreen()},
            .sidecarID = ipadID,
            .target = target,
            .mainDisplayID = main,
            .schedule = battery,
            .pointer = pointer};
}

Situation withScreens(Situation situation, std::vector<Screen> screens) {
    situation.screens = std::move(screens);
    return situation;
}

/// The opacities once `idle` has passed since the first evaluation of the same situation.
Opacities opacitiesAfter(Situation situation, Duration idle) {
    // The first evaluation only records when the idle time began; the second one measures against
    // it. Starting at 1000 s rather than 0 shows that the difference counts: a rule comparing
    // `now` itself with a 60 s delay would already cover the display at the first call.
    DisplayDimming dimming;
    situation.now = 1000s;
    dimming.opacities(situation);
    situation.now += idle;
    return dimming.opacities(situation);
}

struct RuleCase {
    const char* name;
    Situation situation;
    // Holds one entry for each candidate. An opacity of 0 means the display is a candidate but in
    // use or not due, while a missing entry means it is no candidate at all.
    Opacities expected;
};

// GoogleTest finds this overload through the parameter's namespace and prints the case name in
// failures instead of the raw bytes of the struct.
void PrintTo(const RuleCase& rule, std::ostream* stream) {
    *stream << rule.name;
}

class BlankerRuleCandidates : public testing::TestWithParam<RuleCase> {};

TEST_P(BlankerRuleCandidates, CoverOnlyTheDisplaysLeftAlone) {
    // 60 s is exactly the battery schedule's `dimAfter`, so an idle candidate has just reached 80
    // / 100 = 0.8 and is still two minutes from black. Comparing whole maps also catches a display
    // that should not be listed.
    EXPECT_EQ(opacitiesAfter(GetParam().situation, 60s), GetParam().expected);
}

Screen unusable(Screen screen) {
    screen.isUsable = false;
    return screen;
}

// Either the pointer or the main display is enough to keep a display clear, which is why both
// opacities are 0 when the two are on different displays. An unusable Mac display merely stops
// being a candidate: with target `mac` nothing remains, with `both` the iPad is still covered. The
// lambda at the end supplies the test name suffix, so case names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Targets, BlankerRuleCandidates,
    testing::Values(
        RuleCase{"IPadWhileTheMacIsUsed", macBook(DimmingTarget::iPad), {{ipadID, 0.8}}},
        RuleCase{
            "MacWhileTheIPadIsUsed", macBook(DimmingTarget::mac, onIPad, ipadID), {{macID, 0.8}}},
        RuleCase{"MacNeverWhileItIsUsed", macBook(DimmingTarget::mac), {{macID, 0}}},
        RuleCase{
            "BothCoverTheOneLeftAlone", macBook(DimmingTarget::both), {{macID, 0}, {ipadID, 0.8}}},
        RuleCase{"BothKeepTheFocusAndThePointerClear",
                 macBook(DimmingTarget::both, onIPad, macID),
                 {{macID, 0}, {ipadID, 0}}},
        // The far edge of the Mac's display is the iPad's first column.
        RuleCase{"PointerOnTheIPadsFirstColumn",
                 macBook(DimmingTarget::iPad, {macFrame.maxX(), 0}),
                 {{ipadID, 0}}},
        RuleCase{"NeverWhenTheDelayIsZero",
                 [] {
                     Situation situation = macBook(DimmingTarget::both);
                     // A delay of zero means never, not at once. The displays stay candidates, so
                     // they are expected with opacity 0 and not left out.
                     situation.schedule.dimAfter = 0;
                     return situation;
                 }(),
                 {{macID, 0}, {ipadID, 0}}},
        RuleCase{"SleepingMacWithTargetMac",
                 withScreens(macBook(DimmingTarget::mac, onIPad, ipadID),
                             {unusable(builtinScreen()), ipadScreen()}),
                 {}},
        RuleCase{
            "SleepingMacWithTargetBoth",
            withScreens(macBook(DimmingTarget::both), {unusable(builtinScreen()), ipadScreen()}),
            {{ipadID, 0.8}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Settles which display is the Mac's. A built-in one wins at any position in the list. Without
// one, the display that is not the iPad is taken if there are two; with three, the first in the
// list is taken, and if that is the iPad there is none. In the last case the iPad is therefore the
// only candidate even though the target is `both`.
INSTANTIATE_TEST_SUITE_P(
    MacDisplay, BlankerRuleCandidates,
    testing::Values(RuleCase{"BuiltInWhereverItIsListed",
                             withScreens(macBook(DimmingTarget::mac, onIPad, ipadID),
                                         {monitorScreen(monitorID, monitorFrame), ipadScreen(),
                                          builtinScreen()}),
                             {{macID, 0.8}}},
                    RuleCase{"DesktopTheOtherOfTwo",
                             withScreens(macBook(DimmingTarget::mac, onIPad, ipadID),
                                         {ipadScreen(), monitorScreen(monitorID, macFrame)}),
                             {{monitorID, 0.8}}},
                    RuleCase{"DesktopTheFirstOfThree",
                             withScreens(macBook(DimmingTarget::mac, onIPad, ipadID),
                                         {monitorScreen(macID, macFrame), ipadScreen(),
                                          monitorScreen(monitorID, monitorFrame)}),
                             {{macID, 0.8}}},
                    RuleCase{"DesktopNoneWhenTheIPadIsFirstOfThree",
                             withScreens(macBook(DimmingTarget::mac, onIPad, ipadID),
                                         {ipadScreen(), monitorScreen(macID, macFrame),
                                          monitorScreen(monitorID, monitorFrame)}),
                             {}},
                    RuleCase{"DesktopOnlyTheIPadWhenTheIPadIsFirstOfThree",
                             withScreens(macBook(DimmingTarget::both, onMac, macID),
                                         {ipadScreen(), monitorScreen(macID, macFrame),
                                          monitorScreen(monitorID, monitorFrame)}),
                             {{ipadID, 0.8}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct DoubtCase {
    const char* name;
    // Changes one thing in an otherwise valid situation, so that an empty result can be put down
    // to that change.
    std::function<void(Situation&)> spoil;
};

void PrintTo(const DoubtCase& doubt, std::ostream* stream) {
    *stream << doubt.name;
}

class BlankerRuleDoubts : public testing::TestWithParam<DoubtCase> {};

TEST_P(BlankerRuleDoubts, CoverNothingAndForgetTheIdleTimes) {
    DisplayDimming dimming;
    Situation situation = macBook(DimmingTarget::both);
    dimming.opacities(situation);
    // Without two recorded entries here, finding `delays` empty at the end would prove nothing.
    ASSERT_THAT(dimming.delays, testing::SizeIs(2));

    GetParam().spoil(situation);
    // Far beyond the 60 + 120 = 180 s after which the iPad would be black, so an empty result
    // comes from the doubt and not from a delay still running.
    situation.now = 600s;

    EXPECT_THAT(dimming.opacities(situation), IsEmpty());
    EXPECT_THAT(dimming.delays, IsEmpty());
}

// `pop_back` drops the iPad, the second screen of `macBook`, and `monitorID` stands for an ID that
// no screen in the list has. Unlike an unusable Mac display, an unusable iPad voids the whole
// situation, including the Mac's own entry.
INSTANTIATE_TEST_SUITE_P(
    States, BlankerRuleDoubts,
    testing::Values(DoubtCase{"OneScreen", [](Situation& s) { s.screens.pop_back(); }},
                    DoubtCase{"MainDisplayNotListed",
                              [](Situation& s) { s.mainDisplayID = monitorID; }},
                    DoubtCase{"IPadNotListed", [](Situation& s) { s.sidecarID = monitorID; }},
                    DoubtCase{"IPadUnusable", [](Situation& s) { s.screens[1].isUsable = false; }},
                    DoubtCase{"IPadBuiltIn", [](Situation& s) { s.sidecarID = macID; }}),
    [](const auto& info) { return std::string(info.param.name); });

// `blackAfter` counts from the moment of dimming, so the battery schedule turns black at 60 + 120
// = 180 s and is still at 0.8 one millisecond earlier. A `blackAfter` of 0 means never black,
// which the 24 h step confirms.
TEST(BlankerRule, DimsAtTheDelayAndTurnsBlackAfterTheFurtherDelay) {
    struct Step {
        DimmingSchedule schedule;
        Duration idle;
        double expected;
    };
    const DimmingSchedule neverBlack{.dimAfter = 60, .blackAfter = 0, .dimLevel = 80};
    const DimmingSchedule wall{.dimAfter = 300, .blackAfter = 0, .dimLevel = 50};
    for (const auto& [schedule, idle, expected] : {
             Step{battery, 59999ms, 0},
             Step{battery, 60s, 0.8},
             Step{battery, 179999ms, 0.8},
             Step{battery, 180s, 1},
             Step{neverBlack, 24h, 0.8},
             Step{wall, 299s, 0},
             Step{wall, 300s, 0.5},
         }) {
        // Names the schedule and idle time in a failure message, since all the steps share the
        // same expectation line.
        SCOPED_TRACE(testing::Message()
                     << "dim after " << schedule.dimAfter << " s, idle " << idle.count() << " ms");
        Situation situation = macBook(DimmingTarget::iPad);
        situation.schedule = schedule;
        EXPECT_EQ(opacitiesAfter(situation, idle), (Opacities{{ipadID, expected}}));
    }
}

TEST(BlankerRule, IdleTimeStartsAgainOnceThePointerLeaves) {
    DisplayDimming dimming;
    Situation situation = macBook(DimmingTarget::iPad);
    // Evaluates the one shared `dimming` at a given time, so the calls below build on each other
    // and must stay in ascending order of time. `at(ipadID)` throws if the iPad is no longer a
    // candidate, which also fails the test.
    const auto at = [&](Duration now, Point pointer) {
        situation.now = now;
        situation.pointer = pointer;
        return dimming.opacities(situation).at(ipadID);
    };

    EXPECT_EQ(at(0s, onMac), 0);
    EXPECT_EQ(at(60s, onMac), 0.8);
    EXPECT_EQ(at(61s, onIPad), 0);
    // Use clears the start time but keeps the entry, because the iPad is still a candidate.
    EXPECT_EQ(dimming.delays.at(ipadID), BlankingDelay{});
    EXPECT_EQ(at(62s, onMac), 0);
    // Counting starts at the evaluation that first finds the pointer gone, 62 s, and not at the
    // last one that saw it on the iPad, 61 s. Dimming is therefore due at 62 + 60 = 122 s.
    EXPECT_EQ(dimming.delays.at(ipadID), BlankingDelay{62s});
    EXPECT_EQ(at(121999ms, onMac), 0);
    EXPECT_EQ(at(122s, onMac), 0.8);
}

TEST(BlankerRule, KeepsIdleTimesOnlyForTheCandidates) {
    DisplayDimming dimming;
    Situation situation = macBook(DimmingTarget::both, onIPad, ipadID);
    dimming.opacities(situation);
    // The iPad has an entry too, although pointer and focus are on it.
    ASSERT_THAT(dimming.delays, testing::SizeIs(2));

    situation.target = DimmingTarget::iPad;
    situation.now = 30s;
    dimming.opacities(situation);
    // The Mac's entry is dropped along with its candidacy; the iPad's stays but holds no start
    // time, as the iPad is in use.
    EXPECT_EQ(dimming.delays, (std::map<DisplayID, BlankingDelay>{{ipadID, {}}}));

    // Back among the candidates, the Mac's display starts from nothing.
    situation.target = DimmingTarget::both;
    // Evaluated while `now` is still 30 s, so the Mac's new start is 30 s and it dims at 90 s. Had
    // the old start survived, it would already be dimmed at 89 s.
    dimming.opacities(situation);
    situation.now = 89s;
    EXPECT_EQ(dimming.opacities(situation).at(macID), 0);
    situation.now = 90s;
    EXPECT_EQ(dimming.opacities(situation).at(macID), 0.8);
}

// The blanker on the simulated Mac, where the pointer and the keyboard focus move together.

PowerPreferences preferencesFor(DimmingTarget target) {
    // Only the target is set. The tests' timings rely on the remaining defaults amounting to 60 s,
    // a further 120 s and 80 %.
    PowerPreferences preferences;
    preferences.setDimmingTarget(target);
    return preferences;
}

bool mirror(Displays& displays, DisplayID display, DisplayID master) {
    // True only if every step succeeds: a null configuration or a refused `setMirror` ends the
    // chain before `complete` is called. The tests pass 0 as `master` to end mirroring.
    const std::unique_ptr<DisplayConfiguration> configuration = displays.beginConfiguration();
    return configuration && configuration->setMirror(display, master) &&
           configuration->complete(DisplayConfiguration::Scope::loginSession);
}

// The members are built in the order of declaration, so the loop, displays and session exist
// before the panels and the blanker receive them, and the blanker is destroyed first. Keep that
// order when adding members. They are public because the lambdas in `DoubtfulState` reach them
// from outside the class.
class IdleDisplayBlankerTest : public testing::Test {
public:
    // With the manual clock, time passes only through `advance`, which lets the tests check the
    // instants just before and at a deadline.
    MainLoop loop{MainLoop::Clock::manual};
    SimulatedDisplays displays;
    SimulatedLoginSession session;
    SimulatedOverlayPanels overlayPanels{loop, displays};
    IdleDisplayBlanker blanker{loop, displays, session, overlayPanels};
    // Read before the iPad is added, while the front of the snapshot is the Mac's own display.
    const DisplayID mac = displays.snapshot().front().id;
    const DisplayID ipad = displays.add(Kind::ipad, "A");

    /// Watches the iPad from now on, with the battery's schedule.
    void watch(DimmingTarget target) {
        blanker.configure(preferencesFor(target));
        blanker.setSidecarID(ipad);
    }

    Rect frame(DisplayID display) const { return displays.bounds(display); }
    // Gives the level a panel is heading for, not its current alpha: it is already 0.8 when a fade
    // from 0 has just begun. A display without a panel gives 0.
    double dim(DisplayID display) const { return overlayPanels.dim(display); }

    // A panel whose fade has just begun: `alpha` still holds the starting level and `fadingTo` the
    // goal. It matches only if the loop has not moved on past the fade.
    static Panel fading(Rect frame, double from, double to) {
        return {.frame = frame,
                .visible = true,
                .alpha = from,
                .fadingTo = to,
                .fadeDuration = IdleDisplayBlanker::fadeInDuration};
    }

    // A panel with no fade under way. `visible` is false for one that has faded out and is kept
    // for reuse.
    static Panel resting(Rect frame, double alpha, bool visible = true) {
        return {.frame = frame, .visible = visible, .alpha = alpha};
    }
};

TEST_F(IdleDisplayBlankerTest, DimsTheIPadAfterTheDelayAndBlacksItOutLater) {
    watch(DimmingTarget::iPad);

    // 400 ms short of the minute there is no panel at all, not even a hidden one; panels are made
    // when first needed.
    loop.advance(59600ms);
    EXPECT_THAT(overlayPanels.panels(), IsEmpty());

    loop.advance(400ms);
    EXPECT_THAT(overlayPanels.panels(), ElementsAre(fading(frame(ipad), 0, 0.8)));
    EXPECT_EQ(dim(ipad), 0.8);
    EXPECT_EQ(dim(mac), 0);

    loop.advance(IdleDisplayBlanker::fadeInDuration);
    EXPECT_THAT(overlayPanels.panels(), ElementsAre(resting(frame(ipad), 0.8)));

    // Brings the total to 180 s less 400 ms, taking off the fade and the 400 ms already spent, so
    // the next step lands exactly on the 180 s at which black is due.
    loop.advance(120s - IdleDisplayBlanker::fadeInDuration - 400ms);
    EXPECT_EQ(dim(ipad), 0.8);
    loop.advance(400ms);
    EXPECT_THAT(overlayPanels.panels(), ElementsAre(fading(frame(ipad), 0.8, 1)));
    loop.advance(IdleDisplayBlanker::fadeInDuration);
    EXPECT_THAT(overlayPanels.panels(), ElementsAre(resting(frame(ipad), 1)));
}

TEST_F(IdleDisplayBlankerTest, ThePointerClearsTheIPadByTheNextTickAndTheMacStartsItsCountdown) {
    watch(DimmingTarget::both);
    loop.advance(60s + IdleDisplayBlanker::fadeInDuration);
    ASSERT_EQ(dim(ipad), 0.8);

    displays.movePointerTo(ipad);
    // The move by itself changes nothing the test relies on; a tick has to pass for the blanker to
    // notice the pointer.
    loop.advance(IdleDisplayBlanker::tickInterval);
    EXPECT_EQ(dim(ipad), 0);
    EXPECT_THAT(overlayPanels.panels(),
                ElementsAre(Panel{.frame = frame(ipad),
                                  .visible = true,
                                  .alpha = 0.8,
                                  .fadingTo = 0,
                                  .fadeDuration = IdleDisplayBlanker::fadeOutDuration}));

    // Faded out, the panel leaves the screen and waits for the next time.
    loop.advance(IdleDisplayBlanker::fadeOutDuration);
    EXPECT_THAT(overlayPanels.panels(), ElementsAre(resting(frame(ipad), 0, false)));

    // The Mac's display has been idle since that tick.
    loop.advance(60s - IdleDisplayBlanker::fadeOutDuration - IdleDisplayBlanker::tickInterval);
    // One tick short of 60 s after the pointer was noticed on the iPad, hence the two durations
    // subtracted above.
    EXPECT_EQ(dim(mac), 0);
    loop.advance(IdleDisplayBlanker::tickInterval);
    EXPECT_EQ(dim(mac), 0.8);

    // Back on the Mac, the iPad dims again in its old panel.
    displays.movePointerTo(mac);
    // One tick to notice the return, 60 s of idling, then the fade. The iPad's panel is still
    // first in the list, ahead of the Mac's, so it was reused and not created again.
    loop.advance(60s + IdleDisplayBlanker::tickInterval + IdleDisplayBlanker::fadeInDuration);
    EXPECT_EQ(dim(mac), 0);
    EXPECT_THAT(overlayPanels.panels(),
                ElementsAre(resting(frame(ipad), 0.8), resting(frame(mac), 0, false)));
}

struct TargetCase {
    const char* name;
    DimmingTarget target;
    bool pointerOnIPad;
    double macDim;
    double ipadDim;
};

void PrintTo(const TargetCase& target, std::ostream* stream) {
    *stream << target.name;
}

// Takes the parameter through `WithParamInterface` because the fixture already derives from
// `testing::Test`; `TestWithParam` would bring in a second copy of that base.
class IdleDisplayBlankerTargets : public IdleDisplayBlankerTest,
                                  public testing::WithParamInterface<TargetCase> {};

TEST_P(IdleDisplayBlankerTargets, CoverOnlyTheTargetLeftAlone) {
    // The pointer is placed before watching starts, so the display in use never begins an idle
    // time.
    displays.movePointerTo(GetParam().pointerOnIPad ? ipad : mac);
    watch(GetParam().target);

    // Well beyond the 180 s to black, so a covered display reads 1 and not 0.8.
    loop.advance(1h);

    EXPECT_EQ(dim(mac), GetParam().macDim);
    EXPECT_EQ(dim(ipad), GetParam().ipadDim);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, IdleDisplayBlankerTargets,
    testing::Values(TargetCase{"IPadFromTheMac", DimmingTarget::iPad, false, 0, 1},
                    TargetCase{"IPadOnTheIPad", DimmingTarget::iPad, true, 0, 0},
                    TargetCase{"MacOnTheMac", DimmingTarget::mac, false, 0, 0},
                    TargetCase{"MacFromTheIPad", DimmingTarget::mac, true, 1, 0},
                    TargetCase{"BothFromTheMac", DimmingTarget::both, false, 0, 1},
                    TargetCase{"BothFromTheIPad", DimmingTarget::both, true, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IdleDisplayBlankerTest, AScheduleThatNeverDimsRunsNothing) {
    PowerPreferences preferences;
    // Zero seconds means never dim, and then the blanker does not even keep its tick timer,
    // although it has an iPad to watch.
    preferences.batterySeconds = 0;
    blanker.configure(preferences);
    blanker.setSidecarID(ipad);

    loop.advance(1h);
    EXPECT_THAT(loop.pendingTimers(), IsEmpty());
    EXPECT_THAT(overlayPanels.panels(), IsEmpty());

    // Switched on, it counts from then.
    preferences.batterySeconds = 60;
    blanker.configure(preferences);
    EXPECT_THAT(loop.pendingTimers(), ElementsAre(IdleDisplayBlanker::tickInterval));
    // The hour already passed does not count: the iPad is still clear 400 ms before a full minute
    // from the second `configure`.
    loop.advance(59600ms);
    EXPECT_EQ(dim(ipad), 0);
    loop.advance(400ms);
    EXPECT_EQ(dim(ipad), 0.8);

    // And switched off again, it takes the panel away at once.
    preferences.batterySeconds = 0;
    blanker.configure(preferences);
    // Checked without advancing the loop: the panel is removed inside `configure`, with no
    // fade-out and no wait for a tick.
    EXPECT_THAT(loop.pendingTimers(), IsEmpty());
    EXPECT_THAT(overlayPanels.panels(), IsEmpty());
}

TEST_F(IdleDisplayBlankerTest, ANewLevelOrTargetTakesEffectAtOnceAndKeepsTheIdleTime) {
    watch(DimmingTarget::iPad);
    loop.advance(60s + IdleDisplayBlanker::fadeInDuration);

    PowerPreferences preferences = preferencesFor(DimmingTarget::iPad);
    preferences.dimmingLevels = {{"battery", 50}};
    blanker.configure(preferences);
    // The new level applies without a tick, and the fade sets out from the current 0.8 instead of
    // starting over from 0.
    EXPECT_THAT(overlayPanels.panels(), ElementsAre(fading(frame(ipad), 0.8, 0.5)));

    // Black still comes three minutes after the iPad went idle.
    loop.advance(120s - IdleDisplayBlanker::fadeInDuration - IdleDisplayBlanker::tickInterval);
    // The time is now 180 s less one tick since watching began. A restarted idle time would leave
    // the iPad far from black at the next tick.
    EXPECT_EQ(dim(ipad), 0.5);
    loop.advance(IdleDisplayBlanker::tickInterval);
    EXPECT_EQ(dim(ipad), 1);

    // The Mac's display is in use, so all that the new target changes is the iPad's panel.
    preferences.setDimmingTarget(DimmingTarget::mac);
    blanker.configure(preferences);
    // The iPad is no longer a candidate, so its panel goes at once rather than fading out.
    EXPECT_THAT(overlayPanels.panels(), IsEmpty());
    EXPECT_EQ(blanker.target(), DimmingTarget::mac);
}

TEST_F(IdleDisplayBlankerTest, TheSameDisplayAgainRestartsNothingAnotherStartsAfresh) {
    watch(DimmingTarget::iPad);
    loop.advance(30s);
    blanker.setSidecarID(ipad);
    // 30 + 30 = 60 s: setting the same ID in between has not restarted the count.
    loop.advance(30s);
    EXPECT_EQ(dim(ipad), 0.8);

    const DisplayID other = displays.add(Kind::ipad, "B");
    blanker.setSidecarID(other);
    // The old iPad's panel is gone as soon as the ID changes, and the new one needs a full minute
    // of its own.
    EXPECT_THAT(overlayPanels.panels(), IsEmpty());
    loop.advance(59600ms);
    EXPECT_EQ(dim(other), 0);
    loop.advance(400ms);
    EXPECT_EQ(dim(other), 0.8);
    EXPECT_EQ(dim(ipad), 0);
}

TEST_F(IdleDisplayBlankerTest, ClearingTheDisplayHidesEveryPanelAndStops) {
    // With the pointer on a monitor, both the Mac's display and the iPad are left alone.
    const DisplayID monitor = displays.add(Kind::monitor, "M");
    displays.movePointerTo(monitor);
    watch(DimmingTarget::both);
    loop.advance(60s);
    // Makes sure there are two panels to clear, so that the empty list below means something.
    ASSERT_THAT(overlayPanels.panels(), testing::SizeIs(2));

    blanker.setSidecarID(std::nullopt);

    EXPECT_THAT(overlayPanels.panels(), IsEmpty());
    EXPECT_THAT(loop.pendingTimers(), IsEmpty());
}

TEST_F(IdleDisplayBlankerTest, ThePanelOfADisplayThatGoesAwayGoesWithIt) {
    const DisplayID monitor = displays.add(Kind::monitor, "M");
    displays.movePointerTo(ipad);
    watch(DimmingTarget::mac);
    loop.advance(60s + IdleDisplayBlanker::fadeInDuration);
    ASSERT_THAT(overlayPanels.panels(), ElementsAre(resting(frame(mac), 0.8)));

    // Without the built-in display, the monitor beside the iPad is the Mac's, and idle from now.
    displays.remove(mac);
    // This tick drops the panel of the removed display and also starts the monitor's idle time, so
    // the monitor dims 60 s after it. With two displays left and none built in, the one that is
    // not the iPad counts as the Mac's.
    loop.advance(IdleDisplayBlanker::tickInterval);
    EXPECT_THAT(overlayPanels.panels(), IsEmpty());
    loop.advance(60s);
    EXPECT_THAT(overlayPanels.panels(), ElementsAre(fading(frame(monitor), 0, 0.8)));

    displays.remove(ipad);
    // Only the monitor remains. With a single display and no iPad nothing may be covered, so its
    // panel goes as well.
    loop.advance(IdleDisplayBlanker::tickInterval);
    EXPECT_THAT(overlayPanels.panels(), IsEmpty());
}

struct DoubtfulState {
    const char* name;
    // Switches the state on with true and off with false. It takes the base fixture, whose public
    // members are all that the cases need.
    std::function<void(IdleDisplayBlankerTest&, bool)> set;
};

void PrintTo(const DoubtfulState& state, std::ostream* stream) {
    *stream << state.name;
}

class IdleDisplayBlankerDoubts : public IdleDisplayBlankerTest,
                                 public testing::WithParamInterface<DoubtfulState> {
public:
    void set(bool on) { GetParam().set(*this, on); }
};

TEST_P(IdleDisplayBlankerDoubts, HideEveryPanelAtOnceAndRestartTheIdleTime) {
    watch(DimmingTarget::iPad);
    loop.advance(60s);
    ASSERT_EQ(dim(ipad), 0.8);

    set(true);
    loop.advance(IdleDisplayBlanker::tickInterval);
    // An empty list, not a hidden or fading panel: in doubt the panels are removed outright. The
    // following hour shows that none comes back while the state lasts.
    EXPECT_THAT(overlayPanels.panels(), IsEmpty());
    loop.advance(1h);
    EXPECT_THAT(overlayPanels.panels(), IsEmpty());

    set(false);
    loop.advance(60s);
    // The idle time restarts at the tick that finds the state ended, not at the moment it ended,
    // so 60 s is not yet enough and one more tick is needed.
    EXPECT_EQ(dim(ipad), 0);
    loop.advance(IdleDisplayBlanker::tickInterval);
    EXPECT_EQ(dim(ipad), 0.8);
}

INSTANTIATE_TEST_SUITE_P(
    States, IdleDisplayBlankerDoubts,
    testing::Values(
        DoubtfulState{"IPadAsleep", [](IdleDisplayBlankerTest& test,
                                       bool on) { test.displays.setAsleep(test.ipad, on); }},
        DoubtfulState{"IPadMirrored",
                      [](IdleDisplayBlankerTest& test, bool on) {
                          // `ASSERT_TRUE` needs a function returning void, and on failure it
                          // leaves only this lambda, not the test that called it.
                          ASSERT_TRUE(mirror(test.displays, test.ipad, on ? test.mac : 0));
                      }},
        DoubtfulState{"ScreenLocked",
                      [](IdleDisplayBlankerTest& test, bool on) { test.session.setLocked(on); }},
        DoubtfulState{"NoSessionDictionary",
                      [](IdleDisplayBlankerTest& test, bool on) { test.session.setMissing(on); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
