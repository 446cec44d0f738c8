/*
 * Lays out and paints the plain items of the status menu in the columns of the menu's own rows,
 * and leaves the rest to the base style. Polishing gives the menu its font; measuring then
 * reserves the width that drawing fills, so both must use the same insets, gaps and symbol size.
 * Drawing lets the base style paint an empty background, then adds highlight, symbol, title,
 * shortcut and submenu arrow on top. No state is kept between calls: what is painted comes from
 * the option passed in.
 */
#include "app/StatusMenuStyle.h"

#include "app/MenuRowViews.h"

#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include <algorithm>
#include <utility>

namespace velmora {
namespace {

using MenuRowMetrics::edgeInset;

/// The symbol of an item stands where the titles start, its title after it.
constexpr int symbolSize = 16;
constexpr int symbolGap = 6;
/// The least room between a title and its shortcut or submenu arrow.
constexpr int shortcutGap = 20;
/// As large as the base style draws it in an item of the menu font's height.
constexpr int arrowSize = 9;

// Measuring and drawing both ask this, so an item is either handled here in both or left to the
// base style in both. Separators and checkable items fail the test.
bool isPlainItem(const QStyleOptionMenuItem& item) {
    const bool titled = item.menuItemType == QStyleOptionMenuItem::Normal ||
                        item.menuItemType == QStyleOptionMenuItem::SubMenu;
    return titled && item.checkType == QStyleOptionMenuItem::NotCheckable;
}

} // namespace

// Text that parses to no key sequence comes back unchanged. Of a sequence with several strokes
// only the first is written. "Ctrl+Shift+Z" yields the Shift glyph, the Command glyph and then
// "Z".
QString macShortcutText(const QString& portable) {
    const QKeySequence sequence = QKeySequence::fromString(portable, QKeySequence::PortableText);
    if (sequence.isEmpty()) {
        return portable;
    }
    const QKeyCombination combination = sequence[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QString text;
    // Qt's Control is the Mac's Command key, and its Meta the Mac's Control key.
    const std::pair<Qt::KeyboardModifier, QChar> glyphs[] = {{Qt::MetaModifier, QChar(0x2303)},
                                                             {Qt::AltModifier, QChar(0x2325)},
                                                             {Qt::ShiftModifier, QChar(0x21E7)},
                                                             {Qt::ControlModifier, QChar(0x2318)}};
    for (const auto& [modifier, glyph] : glyphs) {
        if (modifiers.testFlag(modifier)) {
            text += glyph;
        }
    }
    return text + QKeySequence(combination.key()).toString(QKeySequence::PortableText);
}

void StatusMenuStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // The plain items are measured and drawn in the menu's font, which would otherwise be the
    // toolkit's default rather than the system font of the rows beside them.
    if (qobject_cast<QMenu*>(widget)) {
        widget->setFont(menuFont());
    }
}

QSize StatusMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                        const QSize& size, const QWidget* widget) const {
    const QSize base = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || !item || !isPlainItem(*item)) {
        return base;
    }
    // `size` is the title's; the menu adds the width of the shortcut column to every item.
    int width = 2 * edgeInset + size.width();
    if (!item->icon.isNull()) {
        width += symbolSize + symbolGap;
    }
    if (item->text.contains('\t')) {
        width += shortcutGap;
    } else if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        width += shortcutGap + arrowSize;
    }
    // A title 100 wide with a symbol and a shortcut needs 100 + 22 + 20 plus both insets. The base
    // width wins when it is larger, so an item never gets narrower than the base style asks.
    return {std::max(base.width(), width), base.height()};
}

void StatusMenuStyle::drawControl(ControlElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item || !isPlainItem(*item)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const bool enabled = item->state.testFlag(State_Enabled);
    // A disabled item under the pointer gets no highlight.
    const bool selected = enabled && item->state.testFlag(State_Selected);
    // The base style draws only the background; the rest stands in the columns of the rows.
    QStyleOptionMenuItem background = *item;
    background.text.clear();
    background.icon = QIcon();
    // A submenu type would let the base style add an arrow of its own.
    background.menuItemType = QStyleOptionMenuItem::Normal;
    // Otherwise the base style could paint its own highlight beneath the one drawn for the rows.
    background.state &= ~State_Selected;
    QProxyStyle::drawControl(element, &background, painter, widget);

    painter->save();
    if (selected) {
        paintRowHighlight(*painter, item->rect, item->palette.color(QPalette::Highlight));
    }
    const QRect content = item->rect.adjusted(edgeInset, 0, -edgeInset, 0);
    QRect title = content;
    if (!item->icon.isNull()) {
        const QRect symbol(content.left(), content.center().y() - symbolSize / 2, symbolSize,
                           symbolSize);
        item->icon.paint(painter, visualRect(item->direction, item->rect, symbol), Qt::AlignCenter,
                         !enabled   ? QIcon::Disabled
                         : selected ? QIcon::Active
                                    : QIcon::Normal);
        // `QRect::right()` is the last pixel inside, hence the 1: a symbol starting at x = 14 ends
        // at 29, and the title starts at 36.
        title.setLeft(symbol.right() + 1 + symbolGap);
    }

    const auto textRole = selected ? QPalette::HighlightedText : QPalette::Text;
    const qsizetype tab = item->text.indexOf('\t');
    int titleFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (!styleHint(SH_UnderlineShortcut, item, widget)) {
        titleFlags |= Qt::TextHideMnemonic;
    }
    painter->setFont(item->font);
    drawItemText(painter, visualRect(item->direction, item->rect, title),
                 visualAlignment(item->direction, Qt::Alignment(titleFlags)), item->palette,
                 enabled, tab < 0 ? item->text : item->text.left(tab), textRole);
    if (tab >= 0) {
        // `content` is inset equally on both sides, so mirroring would not move it; only the
        // alignment is turned for right-to-left menus.
        drawItemText(painter, content,
                     visualAlignment(item->direction, Qt::AlignRight | Qt::AlignVCenter) |
                         Qt::TextSingleLine,
                     item->palette, enabled, macShortcutText(item->text.mid(tab + 1)), textRole);
    }
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        drawSubmenuArrow(*item, content, selected, painter, widget);
    }
    painter->restore();
}

void StatusMenuStyle::drawSubmenuArrow(const QStyleOptionMenuItem& item, const QRect& content,
                                       bool selected, QPainter* painter,
                                       const QWidget* widget) const {
    QStyleOptionMenuItem arrow = item;
    // The arrow's last pixel falls on the right edge of `content`: with that edge at 199 it spans
    // 191 to 199. In right-to-left menus `visualRect` mirrors it to the left edge.
    arrow.rect = visualRect(item.direction, item.rect,
                            QRect(content.right() + 1 - arrowSize,
                                  content.center().y() - arrowSize / 2, arrowSize, arrowSize));
    // Selection and other flags are dropped; the highlighted colour travels in the palette
    // instead.
    arrow.state = item.state.testFlag(State_Enabled) ? State_Enabled : State_None;
    if (selected) {
        arrow.palette.setColor(QPalette::WindowText, item.palette.color(QPalette::HighlightedText));
    }
    proxy()->drawPrimitive(item.direction == Qt::RightToLeft ? PE_IndicatorArrowLeft
                                                             : PE_IndicatorArrowRight,
                           &arrow, painter, widget);
}

} // namespace velmora
