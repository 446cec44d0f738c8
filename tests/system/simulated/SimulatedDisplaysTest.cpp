/*
 * Checks the simulated displays against worked coordinates: where new displays land, which one is
 * main, what the pointer and mirror sets do, and how a configuration behaves from begin to
 * complete. Changes to the arrangement mostly go through moveDisplays() or mirror(), which open a
 * configuration, record the changes and complete it. Results are read back as frames, as described
 * screens, as whole snapshots, or as the log that the displays keep of each configuration step.
 * That log accumulates until it is taken, so a test that compares it exactly has to account for
 * every step before.
 */
#include "system/simulated/SimulatedDisplays.h"

#include "harness/Testing.h"
#include "support/Text.h"
#include "system/FourCharCode.h"

#include <ostream>
#include <set>
#include <thread>

namespace velmora {

// GoogleTest finds a printer by argument-dependent lookup, so it has to stand in the namespace of
// Rect. Moved into the unnamed namespace below it would not be found, and failures would print a
// Rect in GoogleTest's default form.
void PrintTo(const Rect& rect, std::ostream* stream) {
    *stream << '(' << rect.x << ", " << rect.y << ", " << rect.width << " x " << rect.height << ')';
}

namespace {

using Kind = SimulatedDisplay::Kind;
using Scope = DisplayConfiguration::Scope;
using testing::ElementsAre;
using testing::IsEmpty;

// The expected texts below spell this ID out as 1, as in "setMirror 1 %1" and "setOrigin 1 0 0",
// so they have to change with it.
constexpr DisplayID builtin = 1;

// Keeps the order of the snapshot, which the comparisons rely on: after a completed move the main
// display comes first, whichever was added first.
std::vector<Rect> frames(const SimulatedDisplays& displays) {
    std::vector<Rect> frames;
    for (const SimulatedDisplay& display : displays.snapshot()) {
        frames.push_back(display.frame);
    }
    return frames;
}

/// Each screen as "ID name".
std::vector<QString> describe(const std::vector<Screen>& screens) {
    std::vector<QString> described;
    for (const Screen& screen : screens) {
        // A screen without a display ID is written with 0, the value that add() and
        // mirrorsDisplay() give for no display.
        described.push_back(
            QString("%1 %2").arg(screen.displayID.value_or(0)).arg(screen.localizedName));
    }
    return described;
}

/// What the program does to move displays: every origin in one configuration, cancelled at the
/// first refusal.
bool moveDisplays(Displays& displays, const std::vector<std::pair<DisplayID, Point>>& origins) {
    // A refused begin gives no configuration, so there is nothing to cancel and the log holds
    // "begin failed" alone.
    const std::unique_ptr<DisplayConfiguration> configuration = displays.beginConfiguration();
    if (!configuration) {
        return false;
    }
    for (const auto& [display, origin] : origins) {
        // Returning at the first refusal leaves the later origins untried: with the first of two
        // refused, the log goes straight from that failure to "cancel".
        if (!configuration->setOrigin(display, std::int32_t(origin.x), std::int32_t(origin.y))) {
            configuration->cancel();
            return false;
        }
    }
    return configuration->complete(Scope::loginSession);
}

// A master of 0 takes the display out of its set. A refused step is cancelled, as in
// moveDisplays(), so that no half-made change is completed.
bool mirror(Displays& displays, DisplayID display, DisplayID master) {
    const std::unique_ptr<DisplayConfiguration> configuration = displays.beginConfiguration();
    if (!configuration->setMirror(display, master)) {
        configuration->cancel();
        return false;
    }
    return configuration->complete(Scope::loginSession);
}

/// The MacBook with an iPad beside it.
class SimulatedDisplaysTest : public testing::Test {
protected:
    SimulatedDisplays displays;
    // Members are initialised in the order of their declaration, so displays has to stay above the
    // iPad that is added to it. The iPad starts at (1512, 0), against the right edge of the
    // built-in display.
    const DisplayID ipad = displays.add(Kind::ipad, "A", "iPad A");
};

TEST(SimulatedDisplays, StartsAsAMacBook) {
    const SimulatedDisplays displays;

    EXPECT_EQ(displays.bounds(builtin), (Rect{0, 0, 1512, 982}));
    EXPECT_TRUE(displays.isMain(builtin));
    EXPECT_TRUE(displays.isBuiltin(builtin));
    EXPECT_TRUE(displays.isActive(builtin));
    EXPECT_FALSE(displays.isInMirrorSet(builtin));
    EXPECT_EQ(displays.onlineDisplays(32), std::vector{builtin});
    EXPECT_THAT(describe(displays.screens()), ElementsAre("1 Built-in Retina Display"));
    EXPECT_EQ(displays.mainScreen()->displayID, builtin);
    // The pointer starts in the middle of the built-in display: 1512 / 2 = 756 and 982 / 2 = 491.
    EXPECT_EQ(displays.pointerLocation(), (Point{756, 491}));

    // An ID that no display has is answered with false, nullopt, an empty rectangle or 0, so
    // callers can ask about a display that has gone.
    constexpr DisplayID unknown = 9;
    EXPECT_FALSE(displays.isActive(unknown));
    EXPECT_FALSE(displays.isMain(unknown));
    EXPECT_EQ(displays.uuid(unknown), std::nullopt);
    EXPECT_EQ(displays.bounds(unknown), Rect{});
    EXPECT_EQ(displays.modelNumber(unknown), 0u);
}

TEST(SimulatedDisplays, NewDisplaysLineUpRightOfTheRightmostWithTopsAligned) {
    SimulatedDisplays displays;
    const DisplayID monitor = displays.add(Kind::monitor, "1");
    const DisplayID ipad = displays.add(Kind::ipad, "A", "iPad A");

    // Each x is the right edge of the display before: 1512 for the monitor, and 1512 + 1920 = 3432
    // for the iPad.
    EXPECT_THAT(frames(displays), ElementsAre(Rect{0, 0, 1512, 982}, Rect{1512, 0, 1920, 1080},
                                              Rect{3432, 0, 1366, 1024}));
    EXPECT_EQ(displays.modelNumber(ipad), fourCharCode("iPad"));
    EXPECT_FALSE(displays.isBuiltin(monitor));
    EXPECT_FALSE(displays.isMain(ipad));
    EXPECT_THAT(describe(displays.screens()),
                ElementsAre("1 Built-in Retina Display", QString("%1 Monitor").arg(monitor),
                            QString("%1 iPad A").arg(ipad)));
    // The argument caps the answer: three displays are online here, and the first two are given.
    EXPECT_EQ(displays.onlineDisplays(2), (std::vector{builtin, monitor}));
    EXPECT_EQ(displays.add(Kind::ipad, "A"), 0u) << "the same iPad twice";

    // Tops align with the rightmost display, wherever it stands.
    ASSERT_TRUE(moveDisplays(displays, {{ipad, {-1366, 200}}, {monitor, {0, 982}}}));
    // The moved iPad ends at x = 0, the built-in display at 1512 and the first monitor at 1920, so
    // the new one starts at x = 1920 and takes that monitor's top, 982.
    EXPECT_EQ(displays.bounds(displays.add(Kind::monitor, "2")), (Rect{1920, 982, 1920, 1080}));
}

// The second set gets other displays first, so its iPad "A" is added third instead of first. An
// equal UUID therefore shows that neither the order nor the number of displays enters into it.
TEST(SimulatedDisplays, UuidsAreCanonicalAndTheSameAtEveryRun) {
    SimulatedDisplays first;
    SimulatedDisplays second;
    const DisplayID ipad = first.add(Kind::ipad, "A");
    second.add(Kind::monitor, "A");
    second.add(Kind::ipad, "B");
    const DisplayID again = second.add(Kind::ipad, "A");

    const QString uuid = first.uuid(ipad).value();
    EXPECT_EQ(second.uuid(again), uuid);
    EXPECT_EQ(first.uuid(builtin), second.uuid(builtin));
    // Parsing and writing the UUID again gives the same text only if it was in the canonical form
    // from the start.
    EXPECT_EQ(uuidText(parseUuid(uuid).value()), uuid);
    std::set<QString> distinct;
    for (const SimulatedDisplay& display : second.snapshot()) {
        distinct.insert(display.uuid);
    }
    // The four are the built-in display, monitor "A", iPad "B" and iPad "A". Two share a serial
    // and two share a kind, so a UUID made from either alone would give fewer.
    EXPECT_EQ(distinct.size(), 4u) << "kind and serial both count";
}

TEST_F(SimulatedDisplaysTest, ARemovedDisplayLeavesNoGapAndPassesOnTheMainRole) {
    const DisplayID monitor = displays.add(Kind::monitor, "1");
    // The pointer is put on the display that is removed last but one, so that its removal has to
    // find the pointer a new place.
    ASSERT_TRUE(displays.movePointerTo(builtin));

    ASSERT_TRUE(displays.remove(ipad));
    // The monitor stood at 1512 + 1366 = 2878 and moves left by the width of the iPad.
    EXPECT_EQ(displays.bounds(monitor), (Rect{1512, 0, 1920, 1080}));

    ASSERT_TRUE(displays.remove(builtin));
    EXPECT_EQ(displays.bounds(monitor), (Rect{0, 0, 1920, 1080}));
    EXPECT_TRUE(displays.isMain(monitor));
    // The pointer's display is gone, so it goes to the middle of the new main one: 1920 / 2 = 960
    // and 1080 / 2 = 540.
    EXPECT_EQ(displays.pointerLocation(), (Point{960, 540}));

    ASSERT_TRUE(displays.remove(monitor));
    EXPECT_THAT(displays.screens(), IsEmpty());
    EXPECT_EQ(displays.mainScreen(), std::nullopt);
    EXPECT_FALSE(displays.remove(monitor));
}

TEST_F(SimulatedDisplaysTest, ThePointerCarriesTheKeyboardFocusAndMovesWithItsDisplay) {
    ASSERT_TRUE(displays.movePointerTo(ipad));
    EXPECT_EQ(displays.mainScreen()->displayID, ipad);
    // The middle of the iPad is 1366 / 2 = 683 from its left edge and 1024 / 2 = 512 from its top.
    EXPECT_EQ(displays.pointerLocation(), (Point{1512 + 683, 512}));
    EXPECT_TRUE(displays.isMain(builtin)) << "the main display stays where the menu bar is";

    ASSERT_TRUE(moveDisplays(displays, {{ipad, {-1366, 0}}}));
    // The pointer keeps its place within the display: -1366 + 683 = -683.
    EXPECT_EQ(displays.pointerLocation(), (Point{-683, 512}));
}

TEST_F(SimulatedDisplaysTest, AnAsleepDisplayIsNotActive) {
    ASSERT_TRUE(displays.setAsleep(ipad, true));
    EXPECT_TRUE(displays.isAsleep(ipad));
    EXPECT_FALSE(displays.isActive(ipad));
    EXPECT_TRUE(displays.isActive(builtin));
}

TEST_F(SimulatedDisplaysTest, AConfigurationTakesEffectOnlyWhenCompleted) {
    const std::unique_ptr<DisplayConfiguration> configuration = displays.beginConfiguration();
    // The origin is only recorded here; the bounds stay those of the old arrangement until
    // complete().
    ASSERT_TRUE(configuration->setOrigin(ipad, -1366, 100));
    EXPECT_EQ(displays.bounds(ipad), (Rect{1512, 0, 1366, 1024}));

    // The background job the program runs it in.
    bool completed = false;
    // Joining at once makes the write to completed visible to this thread before it is read, and
    // keeps the displays from being used by two threads together.
    std::thread([&] { completed = configuration->complete(Scope::loginSession); }).join();

    EXPECT_TRUE(completed);
    EXPECT_EQ(displays.bounds(ipad), (Rect{-1366, 100, 1366, 1024}));
    EXPECT_EQ(displays.bounds(builtin), (Rect{0, 0, 1512, 982}));
    EXPECT_THAT(
        displays.takeConfigurationLog(),
        ElementsAre("begin", QString("setOrigin %1 -1366 100").arg(ipad), "complete loginSession"));
    // takeConfigurationLog() empties the log as it returns it, while configurationLog() only reads
    // it.
    EXPECT_THAT(displays.configurationLog(), IsEmpty());
}

TEST_F(SimulatedDisplaysTest, TheSpaceIsShiftedSoThatTheMainDisplayIsAtTheOrigin) {
    struct Case {
        const char* name;
        std::vector<std::pair<DisplayID, Point>> origins;
        DisplayID main;
        // With no display placed at the origin, the main one stays main and everything shifts by
        // its offset. In the first case that is (100, 50), so the iPad goes from (1612, 0) to
        // (1512, -50); in the last it is (0, 1024), so the iPad at (1512, 0) goes to (1512,
        // -1024). A display placed at the origin becomes the main one, and nothing shifts.
        std::vector<Rect> frames; // the main display first
    };
    const Case cases[] = {
        {"everything moved",
         {{builtin, {100, 50}}, {ipad, {1612, 0}}},
         builtin,
         {{0, 0, 1512, 982}, {1512, -50, 1366, 1024}}},
        {"the iPad placed at the origin",
         {{ipad, {0, 0}}, {builtin, {1366, 0}}},
         ipad,
         {{0, 0, 1366, 1024}, {1366, 0, 1512, 982}}},
        {"the main display moved away from it",
         {{builtin, {0, 1024}}},
         builtin,
         {{0, 0, 1512, 982}, {1512, -1024, 1366, 1024}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Every case starts from the same arrangement. The second one leaves the iPad as the main
        // display, and placing the built-in display at the origin gives it the role back.
        ASSERT_TRUE(moveDisplays(displays, {{builtin, {0, 0}}, {ipad, {1512, 0}}}));

        ASSERT_TRUE(moveDisplays(displays, test.origins));

        EXPECT_TRUE(displays.isMain(test.main));
        EXPECT_EQ(displays.screens().front().displayID, test.main);
        EXPECT_EQ(frames(displays), test.frames);
    }
}

TEST_F(SimulatedDisplaysTest, ACancelledOrAbandonedConfigurationChangesNothing) {
    const std::vector<SimulatedDisplay> before = displays.snapshot();
    {
        const std::unique_ptr<DisplayConfiguration> configuration = displays.beginConfiguration();
        ASSERT_TRUE(configuration->setOrigin(ipad, 0, 0));
        ASSERT_TRUE(configuration->setMirror(builtin, ipad));
        configuration->cancel();
        // Cancelling ends a configuration, so completing it afterwards fails, and the attempt is
        // logged all the same.
        EXPECT_FALSE(configuration->complete(Scope::loginSession));
    }
    {
        const std::unique_ptr<DisplayConfiguration> configuration = displays.beginConfiguration();
        // Leaving the scope with neither complete() nor cancel() drops the configuration, which
        // logs "abandoned" and applies nothing.
        ASSERT_TRUE(configuration->setOrigin(ipad, 0, 0));
    }

    EXPECT_EQ(displays.snapshot(), before);
    EXPECT_THAT(displays.configurationLog(),
                ElementsAre("begin", QString("setOrigin %1 0 0").arg(ipad),
                            QString("setMirror 1 %1").arg(ipad), "cancel",
                            "complete loginSession failed", "begin",
                            QString("setOrigin %1 0 0").arg(ipad), "abandoned"));
}

TEST_F(SimulatedDisplaysTest, EachStepFailsOnDemandAndIsRecorded) {
    const QString ipadOrigin = QString("setOrigin %1 -1366 0").arg(ipad);
    struct Case {
        const char* name;
        // failOriginCall counts the calls of setOrigin from 1, while failOriginOf picks a display.
        // As the iPad is moved first, call 2 and the built-in display meet in the same step and
        // give the same log.
        ConfigurationFaults faults;
        QStringList log;
    };
    const Case cases[] = {
        {"none", {}, {"begin", ipadOrigin, "setOrigin 1 0 0", "complete loginSession"}},
        {"begin", {.refuseBegin = true}, {"begin failed"}},
        {"second origin",
         {.failOriginCall = 2},
         {"begin", ipadOrigin, "setOrigin 1 0 0 failed", "cancel"}},
        {"origin of the iPad", {.failOriginOf = ipad}, {"begin", ipadOrigin + " failed", "cancel"}},
        {"origin of another display",
         {.failOriginOf = builtin},
         {"begin", ipadOrigin, "setOrigin 1 0 0 failed", "cancel"}},
        {"complete",
         {.failComplete = true},
         {"begin", ipadOrigin, "setOrigin 1 0 0", "complete loginSession failed"}},
    };
    const std::vector<Rect> before = frames(displays);
    const std::vector<Rect> moved = {{0, 0, 1512, 982}, {-1366, 0, 1366, 1024}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A case expects success exactly when its log ends with a completion that did not fail, so
        // the table needs no column for it.
        const bool faultless = test.log.back() == "complete loginSession";
        displays.setConfigurationFaults(test.faults);

        EXPECT_EQ(moveDisplays(displays, {{ipad, {-1366, 0}}, {builtin, {0, 0}}}), faultless);

        EXPECT_EQ(displays.takeConfigurationLog(), test.log);
        // When the second origin or the completion fails, the iPad's accepted origin must not take
        // effect either: it is all or nothing.
        EXPECT_EQ(frames(displays), faultless ? moved : before);
        // The faults are cleared first, or they would hit the move that puts the iPad back. The
        // log of that move is then taken away, so that the next case compares its own steps only.
        displays.setConfigurationFaults({});
        ASSERT_TRUE(moveDisplays(displays, {{ipad, {1512, 0}}}));
        displays.takeConfigurationLog();
    }
}

TEST_F(SimulatedDisplaysTest, AMirrorSetIsOneScreenWithOneOrigin) {
    ASSERT_TRUE(mirror(displays, ipad, builtin));

    EXPECT_TRUE(displays.isInMirrorSet(ipad));
    EXPECT_TRUE(displays.isInMirrorSet(builtin));
    EXPECT_EQ(displays.mirrorsDisplay(ipad), builtin);
    EXPECT_EQ(displays.mirrorsDisplay(builtin), 0u);
    // A mirror takes the origin of the display it mirrors but keeps its own size.
    EXPECT_EQ(displays.bounds(ipad), (Rect{0, 0, 1366, 1024}));
    EXPECT_FALSE(displays.isMain(ipad));
    EXPECT_THAT(describe(displays.screens()), ElementsAre("1 Built-in Retina Display"));
    EXPECT_EQ(displays.onlineDisplays(32), (std::vector{builtin, ipad}));
    ASSERT_TRUE(displays.movePointerTo(ipad));
    // A mirror has no screen of its own, so a pointer on it gives the focus to the screen of the
    // set's head.
    EXPECT_EQ(displays.mainScreen()->displayID, builtin);

    // Mirroring no display ends the set, and the mirror takes its own place again.
    ASSERT_TRUE(mirror(displays, ipad, 0));
    EXPECT_FALSE(displays.isInMirrorSet(builtin));
    EXPECT_EQ(displays.bounds(ipad), (Rect{1512, 0, 1366, 1024}));

    // The other way round the iPad heads the set, and so the set stays the main one.
    ASSERT_TRUE(mirror(displays, builtin, ipad));
    EXPECT_TRUE(displays.isMain(ipad));
    EXPECT_EQ(displays.bounds(builtin), (Rect{0, 0, 1512, 982}));
    EXPECT_EQ(displays.bounds(ipad), (Rect{0, 0, 1366, 1024}));
    EXPECT_THAT(describe(displays.screens()), ElementsAre(QString("%1 iPad A").arg(ipad)));

    // Unplugged, the head of a set leaves its mirror on its own.
    ASSERT_TRUE(displays.remove(ipad));
    EXPECT_FALSE(displays.isInMirrorSet(builtin));
    EXPECT_TRUE(displays.isMain(builtin));
}

TEST_F(SimulatedDisplaysTest, RefusesWhatAMacCannotDo) {
    const std::vector<SimulatedDisplay> before = displays.snapshot();
    constexpr DisplayID unknown = 99;
    displays.setConfigurationFaults({.failMirrorOf = ipad});
    EXPECT_FALSE(mirror(displays, ipad, builtin)) << "refused on demand";
    displays.setConfigurationFaults({});
    EXPECT_FALSE(mirror(displays, ipad, ipad)) << "itself";
    EXPECT_FALSE(mirror(displays, ipad, unknown)) << "an unknown master";
    EXPECT_FALSE(moveDisplays(displays, {{unknown, {0, 0}}})) << "an unknown display";
    {
        const std::unique_ptr<DisplayConfiguration> circle = displays.beginConfiguration();
        // Each half of the circle is a valid request by itself, so both are accepted and only
        // complete(), which sees them together, can refuse.
        ASSERT_TRUE(circle->setMirror(ipad, builtin));
        ASSERT_TRUE(circle->setMirror(builtin, ipad));
        EXPECT_FALSE(circle->complete(Scope::loginSession)) << "a set that mirrors itself";
    }
    EXPECT_EQ(displays.snapshot(), before);

    const DisplayID monitor = displays.add(Kind::monitor, "1");
    const std::unique_ptr<DisplayConfiguration> late = displays.beginConfiguration();
    ASSERT_TRUE(late->setOrigin(monitor, 0, 982));
    // The monitor was there when its origin was recorded, so complete() has to look for the
    // displays again. Its failure ends the configuration, which is why the next setOrigin() fails
    // even for the iPad, which is still there.
    ASSERT_TRUE(displays.remove(monitor));
    EXPECT_FALSE(late->complete(Scope::permanent)) << "a display gone meanwhile";
    EXPECT_FALSE(late->setOrigin(ipad, 0, 982)) << "after the end";
    EXPECT_EQ(displays.snapshot(), before);
    // The log also holds the steps that succeeded, so only the refusals of interest are looked
    // for. In "setMirror %1 %1 failed" a single arg() fills both places, as QString replaces every
    // occurrence of the lowest marker.
    EXPECT_THAT(displays.configurationLog(),
                testing::IsSupersetOf({QString("setMirror %1 %1 failed").arg(ipad),
                                       QString("setOrigin 99 0 0 failed"),
                                       QString("complete permanent failed"),
                                       QString("setOrigin %1 0 982 failed").arg(ipad)}));
}

} // namespace
} // namespace velmora
