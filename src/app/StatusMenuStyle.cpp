#include "app/StatusMenuStyle.h"

#include "app/MenuRowViews.h"

#include <QKeySequence>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include <utility>

namespace velmora {
namespace {

bool isPlainItem(const QStyleOptionMenuItem& item) {
    const bool titled = item.menuItemType == QStyleOptionMenuItem::Normal ||
                        item.menuItemType == QStyleOptionMenuItem::SubMenu;
    return titled && item.checkType == QStyleOptionMenuItem::NotCheckable && item.icon.isNull();
}

} // namespace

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
    withoutTitle.text = tab < 0 ? QString() : '\t' + macShortcutText(item->text.mid(tab + 1));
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
