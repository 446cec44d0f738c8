#include "app/StatusMenuStyle.h"

#include "app/MenuRowViews.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

namespace velmora {
namespace {

bool isPlainItem(const QStyleOptionMenuItem& item) {
    const bool titled = item.menuItemType == QStyleOptionMenuItem::Normal ||
                        item.menuItemType == QStyleOptionMenuItem::SubMenu;
    return titled && item.checkType == QStyleOptionMenuItem::NotCheckable && item.icon.isNull();
}

} // namespace

void StatusMenuStyle::drawControl(ControlElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item || !isPlainItem(*item)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The base style draws the background, the highlight, the shortcut after the tab and the
    // submenu arrow; only the title moves.
    const qsizetype tab = item->text.indexOf('\t');
    QStyleOptionMenuItem withoutTitle = *item;
    withoutTitle.text = tab < 0 ? QString() : item->text.mid(tab);
    QProxyStyle::drawControl(element, &withoutTitle, painter, widget);

    const bool enabled = item->state.testFlag(State_Enabled);
    const bool selected = enabled && item->state.testFlag(State_Selected);
    int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (!styleHint(SH_UnderlineShortcut, item, widget)) {
        flags |= Qt::TextHideMnemonic;
    }
    using MenuRowMetrics::edgeInset;
    painter->save();
    painter->setFont(item->font);
    drawItemText(painter, item->rect.adjusted(edgeInset, 0, -edgeInset, 0), flags, item->palette,
                 enabled, tab < 0 ? item->text : item->text.left(tab),
                 selected ? QPalette::HighlightedText : QPalette::Text);
    painter->restore();
}

} // namespace velmora
