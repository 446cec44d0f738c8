// The symbols that the menu and the settings name, and labels and buttons that show names from
// outside exactly as they are.

#include "harness/Testing.h"
#include "ui/Labels.h"
#include "ui/Symbols.h"

#include <QAbstractButton>

namespace velmora {
namespace {

/// How many pixels of `pixmap` are not transparent, and whether all of them are of `color`.
std::pair<int, bool> inked(const QPixmap& pixmap, const QColor& color) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    bool allOfColor = true;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0) {
                continue;
            }
            ++count;
            allOfColor = allOfColor && pixel.red() == color.red() &&
                         pixel.green() == color.green() && pixel.blue() == color.blue();
        }
    }
    return {count, allOfColor};
}

TEST(SymbolsTest, EverySymbolThatIsNamedIsDrawnInItsTint) {
    for (const char* name : {"gear",
                             "ipad.landscape",
                             "rectangle.on.rectangle",
                             "sun.max.fill",
                             "info.circle",
                             "arrow.clockwise",
                             "battery.75",
                             "battery.100.bolt",
                             "powerplug.fill",
                             "bolt.fill",
                             "laptopcomputer",
                             "pencil",
                             "plus",
                             "plus.circle",
                             "trash",
                             "cable.connector",
                             "1.circle.fill",
                             "2.circle.fill",
                             "3.circle.fill",
                             "display.2",
                             "doc.on.doc",
                             "checkmark",
                             "chevron.right",
                             "checkmark.circle.fill",
                             "exclamationmark.triangle.fill"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(hasSymbol(name));
        const auto [count, allOfColor] = inked(symbolPixmap(name, {15, 15}, Qt::red), Qt::red);
        EXPECT_GT(count, 20);
        EXPECT_TRUE(allOfColor);
    }
}

TEST(SymbolsTest, AKnockedOutMarkLeavesAHoleAndAnUnknownNameDrawsNothing) {
    // The digit of a filled circle is cut out of it, not painted over it: at 80 pixels across,
    // the disc alone would ink about 4070 of them.
    const double disc = 3.14159 * 36 * 36;
    EXPECT_LT(inked(symbolPixmap("1.circle.fill", {20, 20}, Qt::black, 4), Qt::black).first,
              disc * 0.95);
    EXPECT_FALSE(hasSymbol("no.such.symbol"));
    EXPECT_EQ(inked(symbolPixmap("no.such.symbol", {15, 15}, Qt::black), Qt::black).first, 0);
}

TEST(LabelsTest, NamesFromOutsideStayPlainText) {
    const QString name = "<b>Tom & Jerry</b>";
    for (QLabel* label : {plainLabel(name), heading(name), settingTitle(name), note(name)}) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), name);
        EXPECT_FALSE(label->openExternalLinks());
        delete label;
    }
    QAbstractButton* button = pushButton(name);
    EXPECT_EQ(button->text(), "<b>Tom && Jerry</b>");
    EXPECT_EQ(button->accessibleName(), name);
    delete button;

    QWidget widget;
    setHelp(widget, "a < b\n& c");
    EXPECT_EQ(widget.toolTip(), "<qt>a &lt; b<br>&amp; c</qt>");
    EXPECT_EQ(widget.accessibleDescription(), "a < b\n& c");
    setHelp(widget, "");
    EXPECT_EQ(widget.toolTip(), "");
}

} // namespace
} // namespace velmora
