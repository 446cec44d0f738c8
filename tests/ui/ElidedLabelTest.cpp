// Names cut short to one line, in every script and either direction of writing.

#include "ui/ElidedLabel.h"

#include "harness/DrawnText.h"
#include "harness/Testing.h"
#include "ui/Fonts.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <optional>
#include <string>

namespace velmora {
namespace {

// Cuts sample names in several scripts with elidedName and with a live ElidedLabel, and checks
// what is left of them. The width given is half of what each name needs, so every sample must be
// cut whatever font draws it. The string shown is then split by keptParts into the text before and
// after its ellipsis, both compared with the full name, while ellipsisGap measures how near the
// ellipsis stands to the cut. The label must agree with elidedName for the same font and width.
QString decomposed(const QString& text) {
    return text.normalized(QString::NormalizationForm_D);
}

/// Names of every kind of writing that a name may come in.
struct Script {
    const char* what;
    QString name;
};
// Cutting between any two UTF-16 units would break some of these. A decomposed "ố" is a letter
// followed by two marks, and one joined family is eleven units that draw as a single character, so
// its ten copies leave few places to cut.
const Script scripts[]{
    {"Latin", QStringLiteral("Beside the Mac on the right-hand side of the desk")},
    {"Japanese", QStringLiteral("机の右側に置いた配置と机の左側に置いた配置と机の上に置いた配置")},
    {"Arabic", QStringLiteral("الآيباد على يمين الماك فوق المكتب الكبير في غرفة العمل")},
    {"Hebrew", QStringLiteral("האייפד מימין למק על השולחן הגדול בחדר העבודה")},
    {"Latin, then Arabic", QStringLiteral("iPad محمد علي حسن الطويل من مكتب الهندسة")},
    {"Arabic, then Latin", QStringLiteral("آيباد iPad Pro 12.9-inch on the right of the Mac")},
    {"decomposed Vietnamese", decomposed(QStringLiteral("Bố trí iPad bên phải của màn hình lớn"))},
    {"joined emoji", QStringLiteral("👩‍👩‍👧‍👦").repeated(10)},
};

/// Half the width of `name`: room for a few whole characters on either side of a cut, whatever
/// font draws them.
double halfOf(const QString& name, const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(name) / 2;
}

/// Kerning may draw an ellipsis a point into the letter before it.
constexpr double touching = 2;

/// The directions a line of a name runs in: a window's either way, and a label's, which follows
/// the name's first letter.
Qt::LayoutDirection lineDirection(std::optional<Qt::LayoutDirection> window, const QString& name) {
    return window.value_or(name.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
}

// Positions count UTF-16 units. Both 0 and the text's length are boundaries, so an empty part
// passes.
bool atCharacterBoundary(const QString& text, qsizetype position) {
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(int(position));
    return characters.isAtBoundary();
}

TEST(ElidedNameTest, ACutNameKeepsWholeCharactersAndItsEllipsisStandsAtTheCut) {
    const QFont body = font(TextStyle::body);
    for (const auto& [what, name] : scripts) {
        for (const Cut cut : {Cut::end, Cut::middle}) {
            const QString shown = elidedName(name, body, halfOf(name, body), cut);
            SCOPED_TRACE(std::string(what) +
                         (cut == Cut::end ? ", cut at its end: " : ", cut in its middle: ") +
                         shown.toStdString());
            const auto kept = keptParts(shown);
            // The parts are dereferenced next, so a name that was not cut has to end the test
            // here.
            ASSERT_TRUE(kept) << "cut";
            const auto& [start, end] = *kept;
            EXPECT_FALSE(start.isEmpty());
            EXPECT_TRUE(name.startsWith(start));
            EXPECT_TRUE(atCharacterBoundary(name, start.size()));
            // With a cut at the end there is nothing after the ellipsis, and the two checks of
            // `end` below then hold trivially; they matter for the cut in the middle.
            EXPECT_EQ(end.isEmpty(), cut == Cut::end);
            EXPECT_TRUE(name.endsWith(end));
            EXPECT_TRUE(atCharacterBoundary(name, name.size() - end.size()));
            // The empty option stands for a label's line, whose direction comes from the shown
            // text itself.
            for (const auto window :
                 {std::optional(Qt::LeftToRight), std::optional(Qt::RightToLeft),
                  std::optional<Qt::LayoutDirection>()}) {
                const Qt::LayoutDirection direction = lineDirection(window, shown);
                SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
                EXPECT_LT(ellipsisGap(shown, body, direction), touching);
            }
        }
    }
}

TEST(ElidedNameTest, ANameThatFitsIsShownWholeOnOneLine) {
    const QFont body = font(TextStyle::body);
    for (const auto& [what, name] : scripts) {
        SCOPED_TRACE(what);
        EXPECT_EQ(elidedName(name, body, 10'000, Cut::end), name);
    }
    // Tabs and line breaks become blanks even when nothing has to be cut.
    EXPECT_EQ(elidedName(QStringLiteral("Left\tof the\nMac"), body, 10'000, Cut::middle),
              QStringLiteral("Left of the Mac"));
}

TEST(ElidedLabelTest, ACutNameIsGivenWholeByTheTooltipAndToAssistiveTechnologies) {
    for (const auto& [what, name] : scripts) {
        SCOPED_TRACE(what);
        ElidedLabel label;
        label.setFullText(name);
        // A widget's width is a whole number, so the half is truncated once and used both for the
        // label and for the elidedName call it is compared with.
        const int room = int(halfOf(name, label.font()));
        label.resize(room, label.sizeHint().height());
        label.show();
        EXPECT_EQ(label.text(), elidedName(name, label.font(), room, Cut::end));
        EXPECT_LT(ellipsisGap(label.text(), label.font(), lineDirection({}, label.text())),
                  touching)
            << "a label's line runs the way its text starts";
        EXPECT_FALSE(label.toolTip().isEmpty());
        EXPECT_EQ(label.accessibleName(), name);

        // Growing the label after a cut shows that it still holds the full name and takes its
        // tooltip away again.
        label.resize(label.sizeHint());
        EXPECT_EQ(label.text(), name);
        EXPECT_TRUE(label.toolTip().isEmpty());
    }
}

} // namespace
} // namespace velmora
