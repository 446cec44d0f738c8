// Names from outside, wrapped only where they do not fit.

#include "ui/WrappedText.h"

#include "harness/DrawnText.h"
#include "harness/Testing.h"
#include "ui/Fonts.h"

namespace velmora {
namespace {

// Checks how a name is broken into lines, from one that fits on a single line to one that fills
// its last line and is cut. WrappedText is asked for its lines at a given width, and wrappedLines
// does the same without a widget. The size hint has to agree with the wrapping: text widths are
// fractional and a hint is whole, so a hint rounded down would push the last word onto a second
// line.
TEST(WrappedTextTest, ANameStaysOnOneLineAtTheWidthItAsksFor) {
    const QFont bold = withWeight(font(TextStyle::body), QFont::DemiBold);
    for (const QString& name :
         {QStringLiteral("External Power"), QStringLiteral("Power Bank"), QStringLiteral("iPad A"),
          QStringLiteral("Anker 737 Power Bank"), QStringLiteral("USB-C Power Adapter"),
          QStringLiteral("Wall"), QStringLiteral("Mac Battery")}) {
        for (const QFont& style : {font(TextStyle::body), bold, font(TextStyle::headline)}) {
            SCOPED_TRACE(name.toStdString() + " " + style.toString().toStdString());
            const WrappedText text(name, style, 3);
            EXPECT_EQ(text.lines(text.sizeHint().width()), QStringList{name});
            EXPECT_EQ(text.sizeHint().height(), text.heightForWidth(text.sizeHint().width()));
        }
    }
}

TEST(WrappedTextTest, ALongNameWrapsAtWordsThenAnywhereAndEndsInAnEllipsis) {
    // The run of W has no blank to break at and is far wider than 120, so it has to be split
    // inside. The limit of two lines then forces the cut.
    const WrappedText text(QStringLiteral("Left Desk ") + QString(60, QLatin1Char('W')),
                           font(TextStyle::body), 2);
    const int width = 120;
    const QStringList lines = text.lines(width);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("Left Desk"));
    EXPECT_TRUE(visibleText(lines[1]).endsWith(QChar(0x2026)));
    // A long name does not ask for all the width it would need on one line.
    EXPECT_LE(text.sizeHint().width(), 400);
    EXPECT_EQ(text.accessibleName(), text.text());
}

TEST(WrappedTextTest, TheLastLineIsTheRestOfTheNameCutAtItsEndInEitherDirection) {
    const QFont body = font(TextStyle::body);
    for (const QString& name :
         {QStringLiteral("The extraordinarily long-named arrangement beside the Mac on the right"),
          QStringLiteral(
              "机の右側に置いたiPadの配置、机の左側に置いたiPadの配置、机の上に置いた配置"),
          QStringLiteral("الآيباد على يمين الماك فوق المكتب الكبير في غرفة العمل بجانب النافذة"),
          QStringLiteral("האייפד מימין למק על השולחן הגדול בחדר העבודה ליד החלון הפתוח")}) {
        SCOPED_TRACE(name.toStdString());
        const QStringList lines = wrappedLines(name, body, 150, 2);
        ASSERT_EQ(lines.size(), 2);
        const auto kept = keptParts(lines[1]);
        // The second part must be empty, since only the end of the name may be missing.
        ASSERT_TRUE(kept && kept->second.isEmpty()) << "cut at its end";
        // Nothing is added or lost between the lines: only the blank at the break.
        EXPECT_TRUE(name.startsWith(lines[0]));
        // The index where the second line starts. If the first line is "The extraordinarily", its
        // size is 19 and the blank at 19 is skipped, giving 20. Japanese breaks without a blank,
        // so there the second line starts right at the first one's size.
        const qsizetype rest = lines[0].size() + (name[lines[0].size()].isSpace() ? 1 : 0);
        EXPECT_EQ(name.mid(rest, kept->first.size()), kept->first);
        // The same line is measured both ways, since the window, not the name, may set the
        // direction it is drawn in.
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            EXPECT_LT(ellipsisGap(lines[1], body, direction), 2) << "kerning aside";
        }
    }
}

} // namespace
} // namespace velmora
