#include "app/StatusMenuStyle.h"

#include "app/MenuRowViews.h"
#include "harness/Testing.h"

#include <QCursor>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <cstdlib>
#include <optional>
#include <utility>

namespace velmora {
namespace {

TEST(StatusMenuStyleTest, WritesShortcutsWithTheMacModifierGlyphsInTheMacOrder) {
    const std::pair<const char*, const char*> cases[] = {
        {"Ctrl+,", "⌘,"},
        {"Ctrl+Q", "⌘Q"},
        {"Ctrl+Shift+Z", "⇧⌘Z"},
        {"Meta+Z", "⌃Z"},
        {"Shift+Alt+Meta+Ctrl+R", "⌃⌥⇧⌘R"},
    };
    for (const auto& [portable, mac] : cases) {
        EXPECT_EQ(macShortcutText(portable), QString::fromUtf8(mac)) << portable;
    }
}

/// The first and the last column in which a row of the menu draws anything that stands out from
/// its background. The menu's frame may overlap the first and last pixels.
std::optional<std::pair<int, int>> inkColumns(const QImage& image, const QRect& row) {
    constexpr int frame = 4;
    constexpr int contrast = 96;
    const int background = qGray(image.pixel(row.left() + frame, row.center().y()));
    std::optional<std::pair<int, int>> columns;
    for (int x = row.left() + frame; x < row.right() - frame; ++x) {
        for (int y = row.top() + 2; y <= row.bottom() - 2; ++y) {
            if (std::abs(background - qGray(image.pixel(x, y))) > contrast) {
                columns = {columns ? columns->first : x - row.left(), x - row.left()};
                break;
            }
        }
    }
    return columns;
}

/// A status menu with a switch row beside plain items: one with a shortcut, one with a symbol and
/// a submenu, one with neither.
class StatusMenuItems : public testing::Test {
protected:
    StatusMenuItems() {
        menu.setStyle(&style);
        switchRow = new MenuControlRow(QStringLiteral("Connect Automatically"), new MenuSwitch,
                                       MenuRowMetrics::deviceRowMinimumWidth);
        switchRow->update(true, true);
        menu.addAction(makeRowItem(QStringLiteral("Connect Automatically"), switchRow, &menu));
        submenu = menu.addMenu(symbol(), QStringLiteral("iPad with a name as long as any"));
        submenu->addAction(QStringLiteral("Connect"));
        settings = menu.addAction(QStringLiteral("Settings…"));
        settings->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Comma));
        quit = menu.addAction(QStringLiteral("Quit"));
        QCursor::setPos(2000, 2000);
        menu.popup({0, 0});
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&menu));
        image = menu.grab().toImage();
    }

    static QIcon symbol() {
        QPixmap square(16, 16);
        square.fill(Qt::black);
        return QIcon(square);
    }

    std::pair<int, int> ink(QAction* item) const {
        const auto columns = inkColumns(image, menu.actionGeometry(item));
        EXPECT_TRUE(columns) << item->text().toStdString();
        return columns.value_or(std::pair{-1, -1});
    }

    StatusMenuStyle style;
    QMenu menu;
    MenuControlRow* switchRow;
    QMenu* submenu;
    QAction* settings;
    QAction* quit;
    QImage image;
};

TEST_F(StatusMenuItems, ArePlainItemsInTheMenuFontOfTheRowsFamily) {
    const QFontInfo items(menu.font());
    const QFontInfo rows(switchRow->label()->font());
    EXPECT_EQ(items.family(), rows.family());
    // As on the Mac, the switch and radio rows' titles are a point smaller than plain items.
    EXPECT_EQ(items.pixelSize(), QFontInfo(menuFont()).pixelSize());
    EXPECT_LT(rows.pixelSize(), items.pixelSize());
    // Measured alike whenever the menu lays its items out, so that it is as wide as they are.
    EXPECT_EQ(menu.size(), menu.sizeHint());
}

TEST_F(StatusMenuItems, StandInTheColumnsOfTheRows) {
    // Glyphs differ in their side bearings by a pixel or two.
    constexpr int bearing = 2;
    const auto [rowStart, rowEnd] = ink(switchRow->menuItem());
    EXPECT_NEAR(ink(quit).first, rowStart, bearing);
    EXPECT_NEAR(ink(settings).first, rowStart, bearing);
    EXPECT_NEAR(ink(submenu->menuAction()).first, rowStart, bearing) << "the symbol";
    EXPECT_NEAR(ink(settings).second, rowEnd, bearing) << "the shortcut";
    // The base style draws the arrow a little inside its box.
    constexpr int arrowInset = 4;
    EXPECT_NEAR(ink(submenu->menuAction()).second, rowEnd, arrowInset) << "the arrow";
}

} // namespace
} // namespace velmora
