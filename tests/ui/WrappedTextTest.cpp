// Names from outside, wrapped only where they do not fit.

#include "ui/WrappedText.h"

#include "harness/Testing.h"
#include "ui/Fonts.h"

namespace velmora {
namespace {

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
    const WrappedText text(QStringLiteral("Left Desk ") + QString(60, QLatin1Char('W')),
                           font(TextStyle::body), 2);
    const int width = 120;
    const QStringList lines = text.lines(width);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("Left Desk"));
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    EXPECT_LE(text.sizeHint().width(), 400);
    EXPECT_EQ(text.accessibleName(), text.text());
}

} // namespace
} // namespace velmora
