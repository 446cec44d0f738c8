/*
 * Draws, measures and explains the rows of a combo box's open list, and clips the list's window to
 * rounded corners. Painting, tooltips and width hints share one layout: `logicalTextRect` says
 * where the text goes, `shownName` cuts the name to that room, and `sizeHint` adds back the same
 * insets, so a change to one has to reach the others. Rows are laid out left to right and mirrored
 * only at the moment of drawing. Because the tooltip compares the same cut name that was painted,
 * it appears for just those names that the list shortened.
 */
#include "ui/PopUpList.h"

#include "ui/ControlStyle.h"
#include "ui/ElidedLabel.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace velmora {
namespace {

/// The highlight stands this far in from the list's sides, as a row of the status menu's does.
constexpr int highlightInset = 5;
constexpr double highlightRadius = 4;
constexpr int checkmarkSize = 10;
// The mark takes 8 to 18 from the leading edge, which leaves 6 before the text at `textInset`, 24.
constexpr int checkmarkInset = 8;
/// After the text: the highlight's inset and the room inside it.
constexpr int trailingPadding = 10;
constexpr int iconSpacing = 4;
constexpr int itemHeight = 22;
constexpr int separatorHeight = 11;
constexpr int separatorInset = 10;

// The decoration flag alone is not enough: an item may carry it with a null icon, and then no
// column is kept for one.
bool hasIcon(const QStyleOptionViewItem& item) {
    return item.features.testFlag(QStyleOptionViewItem::HasDecoration) && !item.icon.isNull();
}

/// Where an item's icon and text lie in its row, before they are mirrored for right-to-left.
QRect logicalTextRect(const QStyleOptionViewItem& item) {
    const QRect row = item.rect;
    // A row 134 wide leaves 134 - 24 - 10 = 100 for the text. With an icon 16 wide, another 16 + 4
    // goes, and 80 remain.
    QRect text(row.left() + PopUpItemDelegate::textInset, row.top(),
               row.width() - PopUpItemDelegate::textInset - trailingPadding, row.height());
    if (hasIcon(item)) {
        text.setLeft(text.left() + item.decorationSize.width() + iconSpacing);
    }
    return text;
}

bool isSeparator(const QModelIndex& index) {
    // How the toolkit marks the separators that a combo box inserts.
    return index.data(Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

/// Keeps the mask of a list's window in step with its size.
class CornerRounder : public QObject {
public:
    // The window is both parent and watched object, so the rounder lives exactly as long as the
    // window does.
    explicit CornerRounder(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            auto* window = static_cast<QWidget*>(watched);
            // A mask does not stretch with its window, so each new size needs a new one.
            window->setMask(roundedRegion(window->rect(), listCornerRadius));
        }
        // The event is only observed; the window still has to handle its own resize.
        return false;
    }
};

} // namespace

PopUpItemDelegate::PopUpItemDelegate(const QComboBox& popUp, QObject* parent)
    : QStyledItemDelegate(parent), popUp_(popUp) {}

bool PopUpItemDelegate::isCurrentChoice(const QModelIndex& index) const {
    // The parent is compared too, since a row number repeats under other parents of a tree model.
    // Without a choice `currentIndex()` is -1, which matches no item, and no row gets a checkmark.
    return index.row() == popUp_.currentIndex() && index.parent() == popUp_.rootModelIndex();
}

void PopUpItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QPalette& colors = option.palette;
    const QRect row = option.rect;
    painter->save();
    // A separator is only a line, so it is done before any text, icon or highlight is looked up.
    // This early return needs its own `restore`.
    if (isSeparator(index)) {
        painter->fillRect(QRect(row.left() + separatorInset, row.center().y(),
                                row.width() - 2 * separatorInset, 1),
                          colors.color(QPalette::Mid));
        painter->restore();
        return;
    }
    QStyleOptionViewItem item = option;
    // Fills the copy with the item's text, icon and font; `hasIcon` and `shownName` read them from
    // there.
    initStyleOption(&item, index);
    const bool enabled =
        item.state.testFlag(QStyle::State_Enabled) && index.flags().testFlag(Qt::ItemIsEnabled);
    // A menu highlights in the accent colour whether or not its window is the active one.
    const bool highlighted = enabled && item.state.testFlag(QStyle::State_Selected);
    if (highlighted) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(accentColor(colors));
        painter->drawRoundedRect(QRectF(row.adjusted(highlightInset, 0, -highlightInset, 0)),
                                 highlightRadius, highlightRadius);
    }
    // The active group is named for the text as well, so that it keeps matching the highlight when
    // the list's window is not active.
    const QColor ink = highlighted ? colors.color(QPalette::Active, QPalette::HighlightedText)
                       : enabled   ? colors.color(QPalette::Active, QPalette::Text)
                                   : colors.color(QPalette::Disabled, QPalette::Text);
    // Mirrors a rectangle within the row for right-to-left. In a row 200 wide starting at 0, the
    // checkmark at 8 to 17 moves to 182 to 191.
    const auto visual = [&](const QRect& logical) {
        return QStyle::visualRect(item.direction, row, logical);
    };
    if (isCurrentChoice(index)) {
        // `center()` rounds down, and the 1 makes up for it: in a row of 22 at 0 it gives 10, so
        // the mark starts at 10 - 5 + 1 = 6 and has 6 free above and below.
        const QRect mark(row.left() + checkmarkInset, row.center().y() - checkmarkSize / 2 + 1,
                         checkmarkSize, checkmarkSize);
        painter->drawPixmap(visual(mark),
                            symbolPixmap(QStringLiteral("checkmark"), mark.size(), ink,
                                         painter->device()->devicePixelRatioF()));
    }
    if (hasIcon(item)) {
        const QSize size = item.decorationSize;
        // The icon starts where the text would without one; `logicalTextRect` moves the text past
        // it.
        const QRect icon(row.left() + textInset, row.center().y() - size.height() / 2, size.width(),
                         size.height());
        item.icon.paint(painter, visual(icon), Qt::AlignCenter,
                        enabled ? QIcon::Normal : QIcon::Disabled);
    }
    painter->setFont(item.font);
    painter->setPen(ink);
    painter->drawText(
        visual(logicalTextRect(item)),
        int(QStyle::visualAlignment(item.direction, Qt::AlignLeft | Qt::AlignVCenter)) |
            Qt::TextSingleLine,
        shownName(item));
    painter->restore();
}

QSize PopUpItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    if (isSeparator(index)) {
        // Just the two insets, so that a separator never sets the width of the list.
        return {2 * separatorInset, separatorHeight};
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // Measured from the whole name, not the cut one, so that a list given this width cuts nothing.
    int width = textInset + oneLineWidth(item.text, item.font) + trailingPadding;
    if (hasIcon(item)) {
        width += item.decorationSize.width() + iconSpacing;
    }
    // A larger font makes the row grow: a font height of 17 stays at 22, one of 20 gives 24.
    return {width, std::max(itemHeight, item.fontMetrics.height() + 4)};
}

QString PopUpItemDelegate::shownName(const QStyleOptionViewItem& item) {
    // A row narrower than its insets would give a negative width, such as 30 - 34 = -4, hence the
    // lower bound of 0.
    return elidedName(item.text, item.font, std::max(logicalTextRect(item).width(), 0),
                      Cut::middle);
}

bool PopUpItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    QStyleOptionViewItem item = option;
    if (index.isValid()) {
        initStyleOption(&item, index);
    }
    // The list asks with the item's whole width, but draws every item across its own width.
    item.rect.setWidth(view->viewport()->width());
    // The order matters: `shownName` is asked only for a valid index, whose text has been filled
    // in above. A name that fits is left to the toolkit, which shows the item's own tooltip if the
    // model has one.
    if (event->type() != QEvent::ToolTip || !index.isValid() || shownName(item) == item.text) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    // The rectangle is in the viewport's coordinates, and the tip goes away once the pointer
    // leaves it.
    QToolTip::showText(event->globalPos(), plainToolTip(item.text), view->viewport(), option.rect);
    return true;
}

void roundListCorners(QComboBox& popUp) {
    new CornerRounder(*popUp.view()->parentWidget());
}

} // namespace velmora
