/*
 * Checks the geometry of display layouts, the naming of arrangements and their JSON form. Small
 * helpers build screens and layouts in points, with y growing downwards and the main display at
 * the origin, and most tests run a table of named cases through one method. The iPad is recognised
 * by its id alone, and the flag for an estimated size decides whether a layout is compared as it
 * is or first refitted to the live iPad. The expected numbers follow from edges, centres and an
 * eight percent threshold.
 */
#include "model/DisplayLayout.h"

#include "harness/Testing.h"
#include "model/UIString.h"

#include <QLocale>
#include <QUuid>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace velmora {

// Stands in velmora itself and not in the unnamed namespace below, because GoogleTest finds a
// printer through the namespace of the type it prints. Being static keeps it local to these tests.
static void PrintTo(const Rect& rect, std::ostream* stream) {
    *stream << '(' << rect.x << ", " << rect.y << ", " << rect.width << ", " << rect.height << ')';
}

static void PrintTo(const DisplayLayout& layout, std::ostream* stream) {
    for (const auto& screen : layout.screens) {
        *stream << screen.id.toStdString() << ' ';
        PrintTo(screen.frame, stream);
        *stream << ' ';
    }
    *stream << (layout.usesEstimatedSize ? "estimated" : "measured");
}

namespace {

using Screen = DisplayLayout::Screen;

const QString builtIn = QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230");
const QString external = QStringLiteral("9A5C1E02-7B3D-4F11-8C62-0D2E4B6A8F10");
const QString& sidecar = DisplayLayout::sidecarID;

Screen screen(const QString& id, Rect frame) {
    return {id, id == sidecar ? QStringLiteral("iPad") : QStringLiteral("Display"), frame};
}

// `estimated` marks the iPad's size as a guess. Tests that pass nothing get a measured layout.
DisplayLayout layout(std::vector<Screen> screens, bool estimated = false) {
    return {std::move(screens), estimated};
}

/// A 1512 x 982 built-in display with the iPad right of it, top edges aligned.
DisplayLayout desk() {
    return layout({screen(builtIn, {0, 0, 1512, 982}), screen(sidecar, {1512, 0, 1366, 1024})});
}

Rect frameOf(const DisplayLayout& layout, const QString& id) {
    for (const auto& screen : layout.screens) {
        if (screen.id == id) {
            return screen.frame;
        }
    }
    // Fails the test but returns an empty frame, so that the caller can go on and report its other
    // expectations.
    ADD_FAILURE() << "no screen " << id.toStdString();
    return {};
}

struct ValidityCase {
    const char* name;
    DisplayLayout layout;
    bool valid;
};

TEST(DisplayLayout, IsValidOnlyForWholeJoinedLayoutsWithTheIPadAndAMainDisplay) {
    const Rect main{0, 0, 1512, 982};
    // The invalid cases break the rules for a layout: at least two screens with different ids, one
    // of them the iPad and one at the origin, whole origins, positive sizes, no overlap, and every
    // screen reachable through shared edges. A width may be fractional, though an origin may not.
    // Touching at the corner 1512, 982 shares no edge and does not join.
    const std::vector<ValidityCase> cases{
        {"side by side", desk(), true},
        {"one screen", layout({screen(sidecar, main)}), false},
        {"no iPad", layout({screen(builtIn, main), screen(external, {1512, 0, 1920, 1080})}),
         false},
        {"none at the origin",
         layout({screen(builtIn, {1, 0, 1512, 982}), screen(sidecar, {1513, 0, 1366, 1024})}),
         false},
        {"repeated id",
         layout({screen(builtIn, main), screen(sidecar, {1512, 0, 1366, 1024}),
                 screen(builtIn, {-1920, 0, 1920, 1080})}),
         false},
        {"fractional origin",
         layout({screen(builtIn, main), screen(sidecar, {1512.5, 0, 1366, 1024})}), false},
        {"fractional width",
         layout({screen(builtIn, main), screen(sidecar, {1512, 0, 1366.5, 1024})}), true},
        {"zero height", layout({screen(builtIn, main), screen(sidecar, {1512, 0, 1366, 0})}),
         false},
        {"origin beyond 32 bits",
         layout({screen(builtIn, main), screen(sidecar, {2147483648.0, 0, 1366, 1024})}), false},
        {"edge shared but one point of overlap",
         layout({screen(builtIn, main), screen(sidecar, {1511, 0, 1366, 1024})}), false},
        {"corner contact only",
         layout({screen(builtIn, main), screen(sidecar, {1512, 982, 1366, 1024})}), false},
        {"gap between", layout({screen(builtIn, main), screen(sidecar, {1513, 0, 1366, 1024})}),
         false},
        // The external display touches only the iPad, which comes after it in the list.
        {"joined through a later screen",
         layout({screen(builtIn, main), screen(external, {2878, 0, 1920, 1080}),
                 screen(sidecar, {1512, 0, 1366, 1024})}),
         true},
    };
    for (const auto& [name, layout, valid] : cases) {
        EXPECT_EQ(layout.isValid(), valid) << name;
    }
}

struct FitCase {
    const char* name;
    // The saved layout is the one asked, and `other` the one it is held against. The two do not
    // play the same part, as the flag for an estimate shows.
    DisplayLayout saved;
    std::optional<DisplayLayout> other;
    bool matches;
    bool compatible;
};

TEST(DisplayLayout, MatchesExactPlacementsAndIsCompatibleWithTheSameSizes) {
    // Differs from the desk in all that should not matter: the order of the screens, a name and
    // the flag. Screens must therefore be paired by id and not by position in the list.
    DisplayLayout renamedAndReordered = desk();
    std::swap(renamedAndReordered.screens[0], renamedAndReordered.screens[1]);
    renamedAndReordered.screens[0].name = QStringLiteral("Other name");
    renamedAndReordered.usesEstimatedSize = true;

    const DisplayLayout moved =
        layout({screen(builtIn, {0, 0, 1512, 982}), screen(sidecar, {0, 982, 1366, 1024})});
    // A quarter of a point is enough to break an exact match, so positions are compared without
    // tolerance, while the sizes still agree.
    const DisplayLayout nudged =
        layout({screen(builtIn, {0, 0, 1512, 982}), screen(sidecar, {1512.25, 0, 1366, 1024})});
    // The iPad moves along with the wider display and still touches it, so only the changed size
    // of the Mac display can tell the two apart.
    const DisplayLayout resized =
        layout({screen(builtIn, {0, 0, 1728, 1117}), screen(sidecar, {1728, 0, 1366, 1024})});
    const DisplayLayout otherDisplay =
        layout({screen(external, {0, 0, 1512, 982}), screen(sidecar, {1512, 0, 1366, 1024})});
    DisplayLayout withThird = desk();
    withThird.screens.push_back(screen(external, {-1920, 0, 1920, 1080}));

    // Only the saved layout's own flag counts: an estimate on that side fits nothing, not even
    // equal screens, while the same flag on the other side changes nothing.
    const std::vector<FitCase> cases{
        {"itself", desk(), desk(), true, true},
        {"other order, names and flag", desk(), renamedAndReordered, true, true},
        {"iPad elsewhere", desk(), moved, false, true},
        {"a quarter point off", desk(), nudged, false, true},
        {"resolution changed", desk(), resized, false, false},
        {"another display", desk(), otherDisplay, false, false},
        {"one display more", desk(), withThird, false, false},
        {"saved one estimated", layout(desk().screens, true), desk(), false, false},
        {"nothing to compare", desk(), std::nullopt, false, false},
    };
    for (const auto& [name, saved, other, matches, compatible] : cases) {
        EXPECT_EQ(saved.matches(other), matches) << name;
        EXPECT_EQ(saved.isCompatible(other), compatible) << name;
    }
}

struct AdaptCase {
    const char* name;
    Rect estimate;
    /// The refitted frame, whose size is the live iPad's.
    Rect expected;
    /// The main display alone when empty.
    std::vector<Screen> macs;
};

TEST(DisplayLayout, AdaptedRefitsTheEstimateBesideTheFirstNeighbourThatFits) {
    // Right of the main display, below a short display that sits right of it at the top.
    const std::vector<Screen> stepped{screen(builtIn, {0, 0, 1000, 800}),
                                      screen(external, {1000, 0, 500, 300})};
    // The gap or alignment along the shared edge is carried over to the new size. Centred on the
    // right, the estimate has y (982 - 768) / 2 = 107, and the live iPad gets (982 - 1024) / 2 =
    // -21. With a height of 1023 the centre is -20.5, which also becomes -21. With bottoms
    // aligned, 982 - 1024 gives -42.
    const std::vector<AdaptCase> cases{
        {"right, tops aligned", {1512, 0, 1024, 768}, {1512, 0, 1366, 1024}},
        {"right, centred", {1512, 107, 1024, 768}, {1512, -21, 1366, 1024}},
        {"right, centred, half away from zero", {1512, 107, 1024, 768}, {1512, -21, 1366, 1023}},
        {"left, bottoms aligned", {-1024, 214, 1024, 768}, {-1366, -42, 1366, 1024}},
        {"below, centred", {244, 982, 1024, 768}, {73, 982, 1366, 1024}},
        {"above, right edges aligned", {488, -768, 1024, 768}, {146, -1024, 1366, 1024}},
        {"first neighbour would overlap the second",
         {1000, 300, 1024, 768},
         {1000, 300, 1366, 1024},
         stepped},
    };
    for (const auto& [name, estimate, expected, neighbours] : cases) {
        const std::vector<Screen> macs =
            neighbours.empty() ? std::vector{screen(builtIn, {0, 0, 1512, 982})} : neighbours;
        std::vector<Screen> saved = macs;
        saved.push_back(screen(sidecar, estimate));
        std::vector<Screen> live = macs;
        // The live iPad stands far off at 5000, so a result that copied its place instead of only
        // its size could not pass.
        live.push_back(screen(sidecar, {5000, 0, expected.width, expected.height}));

        const auto adapted = layout(saved, true).adapted(layout(live));

        // Stops here when there is no result, since the lines below dereference it.
        ASSERT_TRUE(adapted) << name;
        EXPECT_EQ(frameOf(*adapted, sidecar), expected) << name;
        EXPECT_FALSE(adapted->usesEstimatedSize) << name;
        EXPECT_EQ(adapted->screens.size(), saved.size()) << name;
        // Only the iPad may be moved: the first Mac display has to keep its frame, or the origin
        // would shift.
        EXPECT_EQ(frameOf(*adapted, macs[0].id), macs[0].frame) << name;
    }
}

TEST(DisplayLayout, AdaptedIsAbsentWithoutAnEstimateOrFittingLiveDisplays) {
    // A good estimate, from which each expectation below takes one condition away: the flag, the
    // live iPad, the saved iPad, and the unchanged size of the Mac display.
    const DisplayLayout estimated =
        layout({screen(builtIn, {0, 0, 1512, 982}), screen(sidecar, {1512, 0, 1024, 768})}, true);
    const DisplayLayout live = desk();

    EXPECT_EQ(layout(estimated.screens, false).adapted(live), std::nullopt) << "measured";
    EXPECT_EQ(estimated.adapted(layout({live.screens[0]})), std::nullopt) << "no live iPad";
    EXPECT_EQ(layout({estimated.screens[0]}, true).adapted(live), std::nullopt) << "no iPad";
    const DisplayLayout resized =
        layout({screen(builtIn, {0, 0, 1728, 1117}), screen(sidecar, {1728, 0, 1366, 1024})});
    EXPECT_EQ(estimated.adapted(resized), std::nullopt) << "Mac display resized";
}

struct NameCase {
    const char* name;
    std::vector<Screen> screens;
    std::optional<UIString> expected;
};

TEST(DisplayLayout, SuggestedNameTellsTheSideOfTheLongestSharedEdge) {
    const Rect main{0, 0, 1512, 982};
    // The iPad is 500 points below the first display and 700 points left of the main one.
    const Screen upperLeft = screen(external, {-1524, -500, 1000, 782});
    // Along the main display the shared edge runs from y 282 to 982, which is 700 points, against
    // 500 points from x -1024 to -524 under the other. The longer one decides, so the name is
    // "left" and not "below".
    const Screen leftOfMain = screen(sidecar, {-1024, 282, 1024, 768});
    // The iPad is as long below the main display as right of the other one.
    const Screen square = screen(builtIn, {0, 0, 768, 768});
    const Screen beside = screen(external, {-1000, 768, 1000, 768});
    // The edge shared with the square display runs from x 0 to 768, the one shared with the other
    // from y 768 to 1536. Both are 768 points long.
    const Screen tied = screen(sidecar, {0, 768, 1024, 768});
    // The three screens of the longest-edge case come in both orders, to show that the length
    // decides and not the position in the list. In a tie the display listed first wins, so
    // swapping the two turns "below" into "right". A mere corner yields no name.
    const std::vector<NameCase> cases{
        {"right", desk().screens, UIString::arrangementRight},
        {"left",
         {screen(builtIn, main), screen(sidecar, {-1024, 0, 1024, 768})},
         UIString::arrangementLeft},
        {"above",
         {screen(builtIn, main), screen(sidecar, {0, -768, 1024, 768})},
         UIString::arrangementAbove},
        {"below",
         {screen(builtIn, main), screen(sidecar, {0, 982, 1024, 768})},
         UIString::arrangementBelow},
        {"longest edge first",
         {upperLeft, screen(builtIn, main), leftOfMain},
         UIString::arrangementLeft},
        {"longest edge last",
         {screen(builtIn, main), upperLeft, leftOfMain},
         UIString::arrangementLeft},
        {"tie, earlier below", {square, beside, tied}, UIString::arrangementBelow},
        {"tie, earlier right", {beside, square, tied}, UIString::arrangementRight},
        {"corner only",
         {screen(builtIn, main), screen(sidecar, {1512, 982, 1024, 768})},
         std::nullopt},
        {"no iPad", {screen(builtIn, main), screen(external, {1512, 0, 1024, 768})}, std::nullopt},
    };
    for (const auto& [name, screens, expected] : cases) {
        const auto suggestion = layout(screens).suggestedName();
        // The suggestion is the localized text itself and not its key, so the expected key is
        // translated first; no key stands for no suggestion.
        EXPECT_EQ(suggestion, expected ? std::optional(localized(*expected)) : std::nullopt)
            << name;
    }
}

struct SnapCase {
    // A span of `length` that starts at `value` is placed against the span from `lower` to
    // `upper`, and `expected` is its new start.
    double value, length, lower, upper;
    double expected;
};

TEST(DisplayLayout, SnapCoordinateAlignsWithinEightPercentAndElseKeepsAnOverlap) {
    // The threshold is 8 percent of the shorter span. For a length of 100 against 0 to 1000 that
    // is 8, and the starts that align are 0, 450 and 900. A value near none of them is held
    // between 0 - 100 + 8 = -92 and 1000 - 8 = 992, so that the spans still overlap by the
    // threshold. In the last case the shorter span is the 100 points of the display, hence 100 - 8
    // = 92.
    const std::vector<SnapCase> cases{
        {8, 100, 0, 1000, 0},        // start-aligned within the threshold of 8
        {8.5, 100, 0, 1000, 9},      // just beyond it, rounded half away from zero
        {455, 100, 0, 1000, 450},    // centred
        {905, 100, 0, 1000, 900},    // end-aligned
        {-500, 100, 0, 1000, -92},   // kept overlapping by 8 at the start
        {5000, 100, 0, 1000, 992},   // and at the end
        {450, 101, 0, 1000, 450},    // centre 449.5 rounded up
        {-550, 101, -1000, 0, -551}, // centre -550.5 rounded away from zero
        {2.5, 90, 0, 100, 0},        // equally near start and centre: start
        {7.5, 90, 0, 100, 5},        // equally near centre and end: centre
        {300, 1000, 0, 100, 92},     // the threshold follows the shorter span
    };
    for (const auto& [value, length, lower, upper, expected] : cases) {
        EXPECT_EQ(DisplayLayout::snapCoordinate(value, length, lower, upper), expected)
            << value << " of " << length << " against " << lower << "..." << upper;
    }
}

// Both screens are 1024 points high, unlike those of the desk, so top, centre and bottom alignment
// all mean the same y of 0.
DisplayLayout besideMain() {
    return layout({screen(builtIn, {0, 0, 1512, 1024}), screen(sidecar, {1512, 0, 1366, 1024})});
}

TEST(DisplayLayout, MoveScreenSnapsADraggedIPadBesideADisplay) {
    DisplayLayout nudged = besideMain();
    // The point is a distance to move by and not a new position. Three points to the right open a
    // gap, which the snap closes again.
    nudged.moveScreen(sidecar, {3, 0});
    EXPECT_EQ(nudged, besideMain());

    DisplayLayout flung = besideMain();
    flung.moveScreen(sidecar, {5000, 5000});
    // Flung to 6512, 5000, the iPad returns to the right edge at x 1512. Its y is held at 1024
    // less 8 percent of 1024, 942.08, which rounds to 942 and leaves a strip of shared edge.
    EXPECT_EQ(frameOf(flung, sidecar), (Rect{1512, 942, 1366, 1024}));
    EXPECT_TRUE(flung.isValid());

    DisplayLayout lowered = besideMain();
    lowered.moveScreen(sidecar, {-1400, 1100});
    // The drag leads to 112, 1100, just under the display. The right edges align at 1512 - 1366 =
    // 146, which is 34 away, while the centre at 73 is 39 away and the start at 0 lies beyond the
    // threshold of about 109.
    EXPECT_EQ(frameOf(lowered, sidecar), (Rect{146, 1024, 1366, 1024})) << "snapped to the end";
}

TEST(DisplayLayout, MoveScreenKeepsTheMainDisplayAtTheOrigin) {
    DisplayLayout dragged = besideMain();
    dragged.moveScreen(builtIn, {0, 2000});

    EXPECT_EQ(frameOf(dragged, builtIn), (Rect{0, 0, 1512, 1024}));
    // The main display snaps below the iPad, to y 1024, and its x becomes 109, the least overlap
    // of 8 percent of 1366. Everything is then shifted to bring it back to the origin: 1512 - 109
    // = 1403 and 0 - 1024 = -1024. The drag therefore shows as a move of the iPad.
    EXPECT_EQ(frameOf(dragged, sidecar), (Rect{1403, -1024, 1366, 1024}));
    EXPECT_TRUE(dragged.isValid());
}

TEST(DisplayLayout, MoveScreenLeavesTheLayoutAloneWhenItCannotMove) {
    // Two Mac displays far apart, which no place for the iPad can join.
    const DisplayLayout apart =
        layout({screen(builtIn, {0, 0, 100, 100}), screen(external, {1000, 1000, 100, 100}),
                screen(sidecar, {100, 0, 50, 50})});
    // Starts at x 1 instead of 0, so no screen counts as the main display and there is nothing to
    // keep at the origin.
    const DisplayLayout noMain =
        layout({screen(builtIn, {1, 0, 1512, 982}), screen(sidecar, {1513, 0, 1366, 1024})});
    const std::vector<std::pair<const char*, DisplayLayout>> cases{
        {"no valid place", apart}, {"no main display", noMain}, {"no screens", layout({})}};
    for (const auto& [name, unmoved] : cases) {
        DisplayLayout moved = unmoved;
        moved.moveScreen(sidecar, {40, 40});
        // The whole layout is compared, so a move that fails halfway must not leave a screen
        // shifted.
        EXPECT_EQ(moved, unmoved) << name;
    }
    DisplayLayout unknown = besideMain();
    unknown.moveScreen(external, {40, 40});
    EXPECT_EQ(unknown, besideMain()) << "unknown screen";
}

// Every arrangement made here has the same layout, so only the name and the id can make a
// difference.
DisplayArrangement named(const char* name, QUuid id = QUuid::createUuid()) {
    return {id, QString::fromUtf8(name), desk()};
}

TEST(DisplayArrangement, HasDuplicateNameComparesTheTrimmedNameWithoutCase) {
    const QUuid edited = QUuid::createUuid();
    // Only the typed name is trimmed: "Desk" is no duplicate of the stored "Desk " with its blank.
    // A stored arrangement with the id of the edited one is passed over, as it is the same
    // arrangement. Accents count, but capitals with accents still match their small letters.
    const struct {
        const char* typed;
        std::vector<DisplayArrangement> others;
        bool duplicate;
    } cases[]{
        {"  desk \n", {named("Sofa"), named("DESK")}, true},
        {"Desk", {named("Desk", edited)}, false},
        {"Desk", {named("Desk ")}, false},
        {"Cafe", {named("Café")}, false},
        {"ÉCRAN", {named("écran")}, true},
        {"Desk", {}, false},
        // Different names that look alike: only letter case is ignored.
        {"Ｄｅｓｋ", {named("Desk")}, false},
        {"Desk ²", {named("Desk 2")}, false},
        {"ﬁle", {named("file")}, false},
        {"Desk", {named("De\u00ADsk")}, false},
        {"Desk", {named("De\u200Bsk")}, false},
    };
    for (const auto& [typed, others, duplicate] : cases) {
        EXPECT_EQ(named(typed, edited).hasDuplicateName(others), duplicate) << typed;
    }
}

TEST(DisplayArrangement, HasDuplicateNameFollowsTheLetterCaseOfTheUsersLanguage) {
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    if (turkish.toLower(QStringLiteral("I")) != QStringLiteral("ı")) {
        GTEST_SKIP() << "this Qt maps letter case the same in every language";
    }
    const QLocale english;
    // The comparison reads the default locale, so both results are taken while Turkish is set and
    // checked only after English is back. The printed texts and later tests then do not depend on
    // it.
    QLocale::setDefault(turkish);
    const bool dotless = named("DIŞ").hasDuplicateName(std::vector{named("dış")});
    const bool dotted = named("DIŞ").hasDuplicateName(std::vector{named("diş")});
    QLocale::setDefault(english);
    EXPECT_TRUE(dotless);
    EXPECT_FALSE(dotted) << "a Turkish I is the capital of ı, not of i";
    EXPECT_TRUE(named("DIŞ").hasDuplicateName(std::vector{named("diş")})) << "in English it is";
}

TEST(ArrangementError, DescribesEachCaseWithItsText) {
    EXPECT_EQ(errorDescription(ArrangementError::incompatible),
              localized(UIString::arrangementIncompatible));
    EXPECT_EQ(errorDescription(ArrangementError::failed), localized(UIString::arrangementFailed));
}

// Given in small letters, whereas the JSON has capitals. A QUuid holds the value and not the
// spelling, so both compare as equal.
const QUuid arrangementID{QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427")};

TEST(DisplayArrangementJson, WritesKeysInOrderWithAnUpperCaseId) {
    DisplayArrangement arrangement{arrangementID, QStringLiteral("Desk"), desk()};
    // One fractional width shows that fractions are kept, while the whole numbers beside it are
    // written without a decimal point.
    arrangement.layout.screens[1].frame.width = 1366.5;

    // The text is compared as a whole, which fixes the order of the keys as well as their values.
    // A frame is two pairs, the origin and then the size.
    EXPECT_EQ(serializeJson(toJson(arrangement)).toStdString(),
              R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":"Desk","layout":{"screens":[)"
              R"({"id":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Display",)"
              R"("frame":[[0,0],[1512,982]]},)"
              R"({"id":"sidecar","name":"iPad","frame":[[1512,0],[1366.5,1024]]}],)"
              R"("usesEstimatedSize":false}})");
    EXPECT_EQ(arrangementFromJson(toJson(arrangement)), arrangement);
}

TEST(DisplayArrangementJson, ReadsEitherCaseAnyKeyOrderAndAMissingFlag) {
    // Unknown keys are skipped both in the arrangement and in the layout, so a file with
    // additional entries stays readable. 0.0 and 0 are the same number here.
    const auto json = parseJson(R"({"layout":{"extra":1,"screens":[
        {"frame":[[0.0,0],[1512,982]],"name":"Built-in","id":"A"},
        {"id":"sidecar","name":"iPad","frame":[[1512,0],[1024,768]]}]},
        "name":"Desk","id":"1b4e28ba-2fa1-11d2-883f-0016d3cca427","note":"ignored"})");
    ASSERT_TRUE(json);

    const auto read = arrangementFromJson(*json);

    ASSERT_TRUE(read);
    EXPECT_EQ(read->id, arrangementID);
    EXPECT_EQ(read->name, QStringLiteral("Desk"));
    EXPECT_EQ(read->layout,
              layout({{QStringLiteral("A"), QStringLiteral("Built-in"), {0, 0, 1512, 982}},
                      {sidecar, QStringLiteral("iPad"), {1512, 0, 1024, 768}}}));
}

TEST(DisplayArrangementJson, RejectsMalformedObjects) {
    // A good screen, placed before a broken one in a case below, to show that a single unreadable
    // screen rejects the arrangement instead of being left out.
    const std::string screen = R"({"id":"sidecar","name":"iPad","frame":[[1512,0],[1024,768]]})";
    const auto arrangement = [](const std::string& layout) {
        return R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":"Desk","layout":)" + layout +
               "}";
    };
    // The flag may be missing, null or a boolean, but 1 and "yes" are not taken for true. An empty
    // list of screens can be read, since reading does not ask whether the layout is valid. The id
    // must come without braces, although QUuid itself would accept them.
    const std::vector<std::pair<std::string, bool>> cases{
        {arrangement(R"({"screens":[]})"), true},
        {arrangement(R"({"screens":[],"usesEstimatedSize":null})"), true},
        {arrangement(R"({"screens":[],"usesEstimatedSize":true})"), true},
        {arrangement(R"({"screens":[],"usesEstimatedSize":"yes"})"), false},
        {arrangement(R"({"screens":[],"usesEstimatedSize":1})"), false},
        {arrangement(R"({})"), false},
        {arrangement(R"({"screens":{}})"), false},
        {arrangement(R"({"screens":[)" + screen + R"(,{"id":"A","name":"B"}]})"), false},
        {arrangement(R"({"screens":[{"id":"A","name":"B","frame":{"x":0,"y":0,"width":1,)"
                     R"("height":1}}]})"),
         false},
        {arrangement(R"({"screens":[{"id":"A","name":"B","frame":[[0,0],[1,1,1]]}]})"), false},
        {arrangement(R"({"screens":[{"id":"A","name":"B","frame":[[0,"0"],[1,1]]}]})"), false},
        {arrangement(R"({"screens":[{"id":1,"name":"B","frame":[[0,0],[1,1]]}]})"), false},
        {arrangement("[]"), false},
        {R"({"id":"{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}","name":"D","layout":{"screens":[]}})",
         false},
        {R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","layout":{"screens":[]}})", false},
        {R"({"name":"Desk","layout":{"screens":[]}})", false},
    };
    for (const auto& [text, readable] : cases) {
        const auto json = parseJson(QByteArray::fromStdString(text));
        // Every text has to be sound JSON, so that a rejection below comes from reading the
        // arrangement and not from the parser.
        ASSERT_TRUE(json) << text;
        EXPECT_EQ(arrangementFromJson(*json).has_value(), readable) << text;
    }
}

} // namespace
} // namespace velmora
