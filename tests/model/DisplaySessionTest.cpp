/*
 * Checks, against simulated displays, how a session is read from the current screens, how applying
 * a layout turns into display configuration calls, and how a placeholder screen is added for an
 * iPad. A rig holds the displays and a manually clocked loop; tests change the displays, read a
 * session, apply a layout and let the loop settle before looking at the outcome. The displays keep
 * a log of configuration calls, and that log is the evidence for what was, or was not, touched.
 * Helpers that rearrange displays empty the log afterwards, so that it holds just the calls under
 * test.
 */
#include "model/DisplaySession.h"

#include "harness/Testing.h"
#include "system/simulated/SimulatedDisplays.h"

#include <QStringList>

#include <optional>
#include <ostream>

namespace velmora {

// GoogleTest finds this through argument-dependent lookup when it prints a failed comparison. It
// has to stand in velmora itself, since that lookup does not reach into the unnamed namespace
// below.
static void PrintTo(const Rect& rect, std::ostream* stream) {
    *stream << '(' << rect.x << ", " << rect.y << ", " << rect.width << ", " << rect.height << ')';
}

namespace {

using Kind = SimulatedDisplay::Kind;
using Screen = DisplayLayout::Screen;
using Result = std::optional<ArrangementError>;
/// What a completion reported; nothing while it has not run.
using Outcome = std::optional<Result>;

// The outer optional is filled and the inner one empty: the completion ran and reported no error.
// Built from std::nullopt instead, the outer one would be empty and mean that nothing ran.
const Outcome succeeded{std::in_place};

Outcome failedWith(ArrangementError error) {
    return Outcome(error);
}

/// The simulated displays, of which one screen may lose its number and one display its UUID.
class IncompleteDisplays : public SimulatedDisplays {
public:
    // Zero damages nothing, as the rig's displays are numbered 1 and 2.
    DisplayID withoutNumber = 0;
    DisplayID withoutUuid = 0;

    std::vector<velmora::Screen> screens() const override {
        auto screens = SimulatedDisplays::screens();
        for (auto& screen : screens) {
            if (screen.displayID == withoutNumber) {
                screen.displayID.reset();
            }
        }
        return screens;
    }

    std::optional<QString> uuid(DisplayID display) const override {
        return display == withoutUuid ? std::nullopt : SimulatedDisplays::uuid(display);
    }
};

/// A Mac with its built-in display and the iPad right of it, and a main loop on the manual clock.
struct Rig {
    // Declared before the loop, which waits for its jobs when it goes.
    IncompleteDisplays displays;
    MainLoop loop{MainLoop::Clock::manual};
    const DisplayID mac = 1;
    // Reading the UUID without a check relies on withoutUuid still being zero while the rig is
    // built, and on displays being declared earlier.
    const QString macUuid = *displays.uuid(mac);
    // The iPad becomes display 2 and starts at x = 1512, the right edge of the built-in display.
    // The expected logs and origins below depend on this number.
    DisplayID ipad = displays.add(Kind::ipad, QStringLiteral("A"));

    std::optional<DisplaySession> current(std::optional<DisplayID> sidecar) {
        return DisplaySession::current(displays, loop, sidecar);
    }

    DisplaySession session() {
        auto session = current(ipad);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used
        // here. After a failure the test goes on with an empty session instead of reading an
        // absent one.
        EXPECT_TRUE(session);
        return session.value_or(DisplaySession{});
    }

    /// The layout with the iPad below the Mac's display, centred: a new place for it.
    DisplayLayout iPadBelow() {
        // Centred means x = (1512 - 1366) / 2 = 73, and y = 982 is the bottom edge of the Mac's
        // display. The name differs from the one the displays report, which does not keep the
        // layouts from matching.
        return {{{macUuid, QStringLiteral("Built-in"), {0, 0, 1512, 982}},
                 {DisplayLayout::sidecarID, QStringLiteral("iPad"), {73, 982, 1366, 1024}}}};
    }

    /// Nothing while the completion has not run.
    Outcome apply(const DisplaySession& session, const DisplayLayout& layout) {
        Outcome result;
        // Assigning an empty error still fills the outer optional, so success can be told from a
        // completion that never ran. The callback writes to a local variable, so the loop must
        // settle before this returns.
        session.apply(layout, [&result](Result error) { result = error; });
        loop.settle();
        return result;
    }

    void mirror(DisplayID display, DisplayID master) {
        auto configuration = displays.beginConfiguration();
        // A failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_TRUE(configuration->setMirror(display, master));
        ASSERT_TRUE(configuration->complete(DisplayConfiguration::Scope::loginSession));
        displays.takeConfigurationLog();
    }

    void moveTo(DisplayID display, std::int32_t x, std::int32_t y) {
        auto configuration = displays.beginConfiguration();
        ASSERT_TRUE(configuration->setOrigin(display, x, y));
        ASSERT_TRUE(configuration->complete(DisplayConfiguration::Scope::loginSession));
        displays.takeConfigurationLog();
    }
};

class DisplaySessionTest : public testing::Test, protected Rig {};

TEST_F(DisplaySessionTest, CurrentDescribesTheScreensInTheirOrderWithTheIPadAsSidecar) {
    const auto session = current(ipad);

    ASSERT_TRUE(session);
    const std::vector<Screen> expected{
        {macUuid, QStringLiteral("Built-in Retina Display"), {0, 0, 1512, 982}},
        {DisplayLayout::sidecarID, QStringLiteral("iPad"), {1512, 0, 1366, 1024}}};
    EXPECT_EQ(session->layout, (DisplayLayout{expected, false}));
    EXPECT_EQ(session->displayIDs,
              (std::map<QString, DisplayID>{{macUuid, mac}, {DisplayLayout::sidecarID, ipad}}));
    EXPECT_TRUE(session->applyOrigins);
    EXPECT_TRUE(displays.configurationLog().isEmpty());
}

TEST_F(DisplaySessionTest, CurrentNamesNoScreenSidecarWithoutTheIPadsDisplayID) {
    // One case has no iPad number at all, the other a number that no display has. The iPad is then
    // listed under its own UUID, and a layout without a sidecar screen is not valid.
    for (const std::optional<DisplayID> sidecar :
         {std::optional<DisplayID>(), std::optional(99U)}) {
        const auto session = current(sidecar);
        ASSERT_TRUE(session);
        EXPECT_EQ(session->layout.screens[1].id, *displays.uuid(ipad));
        EXPECT_FALSE(session->layout.isValid());
    }
}

TEST(DisplaySession, CurrentIsAbsentWhenAScreenCannotBeDescribed) {
    const struct {
        const char* name;
        std::function<void(Rig&)> damage;
    } cases[]{
        {"iPad mirrors the Mac", [](Rig& rig) { rig.mirror(rig.ipad, rig.mac); }},
        {"Mac mirrors the iPad", [](Rig& rig) { rig.mirror(rig.mac, rig.ipad); }},
        {"asleep", [](Rig& rig) { rig.displays.setAsleep(rig.ipad, true); }},
        {"no number", [](Rig& rig) { rig.displays.withoutNumber = rig.ipad; }},
        {"no UUID, not the iPad", [](Rig& rig) { rig.displays.withoutUuid = rig.mac; }},
    };
    for (const auto& [name, damage] : cases) {
        // The damage stays in the displays, so each case needs a rig of its own; this is why the
        // test does without the fixture.
        Rig rig;
        damage(rig);
        EXPECT_EQ(rig.current(rig.ipad).has_value(), false) << name;
    }
    Rig rig;
    // The iPad is identified by the fixed sidecar ID, so its UUID is not needed. The Mac's display
    // has no such substitute.
    rig.displays.withoutUuid = rig.ipad;
    EXPECT_TRUE(rig.current(rig.ipad)) << "the iPad's own display needs no UUID";
}

TEST_F(DisplaySessionTest, CurrentOfNoScreensIsAnEmptySession) {
    displays.remove(ipad);
    displays.remove(mac);

    const auto session = current(std::nullopt);

    // Having no screens is a describable state, unlike the damaged ones above: the session is
    // present but empty.
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->layout.screens.empty());
    EXPECT_TRUE(session->displayIDs.empty());
    EXPECT_TRUE(session->applyOrigins);
}

TEST_F(DisplaySessionTest, ApplyPlacesAllDisplaysInOneConfigurationForTheLoginSession) {
    const DisplaySession before = session();
    Outcome result;
    before.apply(iPadBelow(), [&result](Result error) { result = error; });
    // The completion must not run inside apply; it arrives once the loop has settled.
    EXPECT_EQ(result, std::nullopt) << "the main thread is not kept waiting";

    loop.settle();

    EXPECT_EQ(result, succeeded);
    // The Mac's display is given its origin too, although it stays at 0, 0.
    EXPECT_EQ(
        displays.configurationLog(),
        (QStringList{"begin", "setOrigin 1 0 0", "setOrigin 2 73 982", "complete loginSession"}));
    // The second session is read afresh, so this compares the wanted layout with where the
    // displays really ended up.
    EXPECT_TRUE(iPadBelow().matches(session().layout));
}

TEST_F(DisplaySessionTest, ApplyingWhatIsThereAlreadyConfiguresNothing) {
    EXPECT_EQ(apply(session(), session().layout), succeeded);
    EXPECT_TRUE(displays.configurationLog().isEmpty());
}

TEST_F(DisplaySessionTest, ApplyRefusesLayoutsThatDoNotFitTheseDisplays) {
    DisplayLayout estimated = iPadBelow();
    estimated.usesEstimatedSize = true;
    DisplayLayout resized = iPadBelow();
    // Both frames change together so that the screens still touch at y = 1117. What no longer fits
    // is the size, 1728 by 1117 against the display's 1512 by 982.
    resized.screens[0].frame = {0, 0, 1728, 1117};
    resized.screens[1].frame = {0, 1117, 1366, 1024};
    DisplayLayout invalid = iPadBelow();
    // Half a point is enough to make the layout invalid; the same layout with x = 73 is accepted.
    invalid.screens[1].frame.x = 73.5;
    DisplayLayout otherMac = iPadBelow();
    otherMac.screens[0].id = QStringLiteral("00000000-0000-0000-0000-000000000001");
    DisplaySession forgetful = session();
    // The layout itself is fine here, but the session can no longer turn the sidecar ID into a
    // display number.
    forgetful.displayIDs.erase(DisplayLayout::sidecarID);

    const struct {
        const char* name;
        DisplaySession session;
        DisplayLayout layout;
    } cases[]{
        {"estimated", session(), estimated},
        {"resolution changed", session(), resized},
        {"invalid", session(), invalid},
        {"another display", session(), otherMac},
        {"screen unknown to the session", forgetful, iPadBelow()},
    };
    for (const auto& [name, session, layout] : cases) {
        EXPECT_EQ(apply(session, layout), failedWith(ArrangementError::incompatible)) << name;
    }
    // Every refusal comes before a configuration is begun, so there is nothing to cancel.
    EXPECT_TRUE(displays.configurationLog().isEmpty());
}

TEST_F(DisplaySessionTest, ARefusedStepFailsTheConfigurationAndCancelsItBeforeCompleting) {
    // The faults select a step in two ways: failOriginCall counts calls, while failOriginOf names
    // a display. A refused origin is followed by a cancel; a refused begin or complete is not.
    const struct {
        const char* name;
        ConfigurationFaults faults;
        QStringList log;
    } cases[]{
        {"begin", {.refuseBegin = true}, {"begin failed"}},
        {"first origin", {.failOriginCall = 1}, {"begin", "setOrigin 1 0 0 failed", "cancel"}},
        {"second origin",
         {.failOriginOf = 2},
         {"begin", "setOrigin 1 0 0", "setOrigin 2 73 982 failed", "cancel"}},
        {"complete",
         {.failComplete = true},
         {"begin", "setOrigin 1 0 0", "setOrigin 2 73 982", "complete loginSession failed"}},
    };
    for (const auto& [name, faults, log] : cases) {
        displays.setConfigurationFaults(faults);
        EXPECT_EQ(apply(session(), iPadBelow()), failedWith(ArrangementError::failed)) << name;
        EXPECT_EQ(displays.takeConfigurationLog(), log) << name;
        // Nothing may have moved. The next case relies on this too, since applying a layout that
        // is already in place would configure nothing and log nothing.
        EXPECT_EQ(displays.bounds(ipad), (Rect{1512, 0, 1366, 1024})) << name;
    }
}

TEST_F(DisplaySessionTest, ApplyHandsTheOriginsToAReplacedOperationAndPassesOnItsFailure) {
    DisplaySession replaced = session();
    std::optional<DisplayOrigins> asked;
    // The replacement completes at once and with an error that the displays did not cause, so the
    // outcome can only have come from here. By this point screen IDs have become display numbers.
    replaced.applyOrigins = [&asked](const DisplayOrigins& origins,
                                     ArrangementCompletion completion) {
        asked = origins;
        completion(ArrangementError::incompatible);
    };

    EXPECT_EQ(apply(replaced, iPadBelow()), failedWith(ArrangementError::incompatible));
    EXPECT_EQ(asked, (DisplayOrigins{{mac, {0, 0}}, {ipad, {73, 982}}}));
    EXPECT_TRUE(displays.configurationLog().isEmpty());
}

TEST_F(DisplaySessionTest, EstimatedPutsThePlaceholderRightOfTheRightmostMacDisplay) {
    displays.remove(ipad);
    const DisplayID monitor = displays.add(Kind::monitor, QStringLiteral("M"));
    // The monitor is 1920 wide and starts at 1512, so the placeholder begins at 1512 + 1920 =
    // 3432.
    const Rect placeholder{3432, 0, 1024, 768};

    const auto withoutIPad =
        DisplayLayout::estimated(displays, QStringLiteral("Anna's iPad"), std::nullopt);
    ASSERT_TRUE(withoutIPad);
    EXPECT_TRUE(withoutIPad->usesEstimatedSize);
    ASSERT_EQ(withoutIPad->screens.size(), 3U);
    EXPECT_EQ(withoutIPad->screens[2],
              (Screen{DisplayLayout::sidecarID, QStringLiteral("Anna's iPad"), placeholder}));

    const DisplayID connected = displays.add(Kind::ipad, QStringLiteral("A"));
    EXPECT_EQ(DisplayLayout::estimated(displays, QStringLiteral("Anna's iPad"), connected),
              withoutIPad)
        << "the iPad's own screen is left out";

    // The monitor below the Mac's display and further right than it.
    moveTo(monitor, 200, 982);
    const auto below = DisplayLayout::estimated(displays, QStringLiteral("iPad"), connected);
    ASSERT_TRUE(below);
    // The monitor's right edge is now 200 + 1920 = 2120, beyond the Mac's 1512. The placeholder
    // also takes the top of the display it stands beside, here 982.
    EXPECT_EQ(below->screens.back().frame, (Rect{2120, 982, 1024, 768}));
}

TEST_F(DisplaySessionTest, EstimatedIsAbsentWithoutAValidLayoutToExtend) {
    mirror(ipad, mac);
    EXPECT_EQ(DisplayLayout::estimated(displays, QStringLiteral("iPad"), ipad), std::nullopt);

    // Mac displays that touch only at a corner.
    const std::vector<Screen> cornered{{macUuid, {}, {0, 0, 1512, 982}},
                                       {QStringLiteral("B"), {}, {-1920, 982, 1920, 1080}}};
    // The second display ends at x = -1920 + 1920 = 0 and starts at y = 982, so the two share the
    // single point (0, 982) and no edge.
    EXPECT_EQ(DisplayLayout::appendingSidecarPlaceholder(cornered, QStringLiteral("iPad")),
              std::nullopt);
    EXPECT_EQ(DisplayLayout::appendingSidecarPlaceholder({}, QStringLiteral("iPad")), std::nullopt);
}

TEST(DisplayLayoutPlaceholder, StandsBesideTheFirstOfEquallyFarRightDisplays) {
    const std::vector<Screen> stacked{{QStringLiteral("A"), {}, {0, 0, 1000, 500}},
                                      {QStringLiteral("B"), {}, {0, 500, 1000, 500}}};

    const auto layout = DisplayLayout::appendingSidecarPlaceholder(stacked, QStringLiteral("iPad"));

    ASSERT_TRUE(layout);
    // Both displays end at x = 1000. The first one wins the tie, which gives y = 0 rather than
    // 500.
    EXPECT_EQ(layout->screens.back().frame, (Rect{1000, 0, 1024, 768}));
}

} // namespace
} // namespace velmora
