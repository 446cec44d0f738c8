/*
 * Checks how a draft of an arrangement keeps its name, its layout and its validation message in
 * step. A draft is built from the arrangement being edited and the saved ones, and then changed
 * through rename and changeLayout. While usesSuggestedName holds, a new layout brings a new name
 * with it; once the user has typed another name, the layout no longer touches it.
 */
#include "model/ArrangementDraft.h"

#include "harness/Testing.h"

namespace velmora {
namespace {

using Screen = DisplayLayout::Screen;

const QString mac = QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230");

DisplayLayout iPadAt(Rect frame) {
    return {{{mac, QStringLiteral("Built-in"), {0, 0, 1512, 982}},
             {DisplayLayout::sidecarID, QStringLiteral("iPad"), frame}}};
}

// Both iPads touch the Mac display along an edge: x 1512 is its right edge and y 982 its bottom
// one. The two layouts therefore suggest different names.
const DisplayLayout rightOfMac = iPadAt({1512, 0, 1366, 1024});
const DisplayLayout belowMac = iPadAt({0, 982, 1366, 1024});

// The default id is a new one on each call, so two arrangements made here count as different ones
// unless the test passes the same id to both.
DisplayArrangement arrangement(const QString& name, const DisplayLayout& layout = rightOfMac,
                               QUuid id = QUuid::createUuid()) {
    return {id, name, layout};
}

TEST(ArrangementDraft, ANewArrangementTakesTheSuggestedNameUnlessItIsTaken) {
    const QString right = localized(UIString::arrangementRight);

    const ArrangementDraft fresh(arrangement({}), {arrangement(QStringLiteral("Desk"))});
    EXPECT_EQ(fresh.arrangement.name, right);
    EXPECT_TRUE(fresh.usesSuggestedName);
    EXPECT_EQ(fresh.validationMessage(), std::nullopt);

    // A name is taken even when it differs in letter case. The draft then stays empty instead of
    // inventing a variant, and still follows the suggestion, so that a later layout can fill the
    // name in.
    const ArrangementDraft clashing(arrangement({}), {arrangement(right.toUpper())});
    EXPECT_EQ(clashing.arrangement.name, QString());
    EXPECT_TRUE(clashing.usesSuggestedName);
    EXPECT_EQ(clashing.validationMessage(), UIString::enterLayoutName);

    // A layout without screens has no side to suggest, which leaves the name empty as well.
    const ArrangementDraft unnamed(arrangement({}, DisplayLayout{}), {});
    EXPECT_EQ(unnamed.arrangement.name, QString());
    EXPECT_TRUE(unnamed.usesSuggestedName);
}

TEST(ArrangementDraft, ASavedNameFollowsTheSuggestionOnlyWhenItIsExactlyIt) {
    const QString right = localized(UIString::arrangementRight);
    const struct {
        QString name;
        bool follows;
    } cases[]{{right, true}, {right.toUpper(), false}, {right + ' ', false}, {"Desk", false}};
    for (const auto& [name, follows] : cases) {
        const ArrangementDraft draft(arrangement(name), {});
        EXPECT_EQ(draft.usesSuggestedName, follows) << name.toStdString();
        EXPECT_EQ(draft.arrangement.name, name);
    }
}

TEST(ArrangementDraft, ValidationMessageAsksForAName) {
    const QUuid edited = QUuid::createUuid();
    // The first saved arrangement has the id of the one being edited, so "Desk" does not clash
    // with itself, whereas "  sOFA " clashes with "Sofa" once trimmed and compared without case.
    const std::vector<DisplayArrangement> saved{
        arrangement(QStringLiteral("Desk"), rightOfMac, edited),
        arrangement(QStringLiteral("Sofa"))};
    const struct {
        const char* typed;
        std::optional<UIString> message;
    } cases[]{
        {"", UIString::enterLayoutName},
        {" \t\n ", UIString::enterLayoutName},
        {"  sOFA ", UIString::arrangementDuplicate},
        {"Desk", std::nullopt},
        {"Kitchen", std::nullopt},
    };
    for (const auto& [typed, message] : cases) {
        ArrangementDraft draft(arrangement(QStringLiteral("Desk"), rightOfMac, edited), saved);
        draft.rename(QString::fromUtf8(typed));
        EXPECT_EQ(draft.validationMessage(), message) << '"' << typed << '"';
    }
}

TEST(ArrangementDraft, AFollowingNameChangesWithTheLayoutUntilTheUserTypesOne) {
    const QString below = localized(UIString::arrangementBelow);
    ArrangementDraft draft(arrangement({}), {arrangement(QStringLiteral("Other"))});

    // An interface may report an edit that leaves the text as it was. That must not end the
    // following.
    draft.rename(draft.arrangement.name);
    ASSERT_TRUE(draft.usesSuggestedName) << "retyping the same name changes nothing";
    draft.changeLayout(belowMac);
    EXPECT_EQ(draft.arrangement.name, below);
    EXPECT_EQ(draft.arrangement.layout, belowMac);

    draft.rename(QStringLiteral("Couch"));
    draft.changeLayout(rightOfMac);
    EXPECT_FALSE(draft.usesSuggestedName);
    EXPECT_EQ(draft.arrangement.name, QStringLiteral("Couch"));
}

TEST(ArrangementDraft, AFollowingNameEmptiesWhenTheNewSuggestionIsTaken) {
    const QString below = localized(UIString::arrangementBelow);
    ArrangementDraft draft(arrangement({}), {arrangement(below, belowMac)});

    draft.changeLayout(belowMac);

    EXPECT_EQ(draft.arrangement.name, QString());
    EXPECT_TRUE(draft.usesSuggestedName);
}

} // namespace
} // namespace velmora
