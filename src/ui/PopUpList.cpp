#include "ui/PopUpList.h"

#include "ui/ControlStyle.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace velmora {
namespace {

/// The highlight stands this far in from the list's sides, as a row of the status menu's does.
constexpr int highlightInset = 5;
constexpr double highlightRadius = 4;
constexpr int checkmarkSize = 10;
constexpr int checkmarkInset = 10;
/// After the text: the highlight's inset and the room inside it.
constexpr int trailingPadding = 10;
constexpr int iconSpacing = 4;
constexpr int itemHeight = 22;
constexpr int separatorHeight = 11;
constexpr int separatorInset = 10;

bool isSeparator(const QModelIndex& index) {
    // How the toolkit marks the separators that a combo box inserts.
    return index.data(Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

/// Keeps the mask of a list's window in step with its size.
class CornerRounder : public QObject {
public:
    explicit CornerRounder(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            auto* window = static_cast<QWidget*>(watched);
            window->setMask(roundedRegion(window->rect(), listCornerRadius));
        }
        return false;
    }
};

} // namespace

PopUpItemDelegate::PopUpItemDelegate(const QComboBox& popUp, QObject* parent)
    : QStyledItemDelegate(parent), popUp_(popUp) {}

bool PopUpItemDelegate::isCurrentChoice(const QModelIndex& index) const {
    return index.row() == popUp_.currentIndex() && index.parent() == popUp_.rootModelIndex();
}

void PopUpItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QPalette& colors = option.palette;
    const QRect row = option.rect;
    painter->save();
    if (isSeparator(index)) {
        painter->fillRect(QRect(row.left() + separatorInset, row.center().y(),
                                row.width() - 2 * separatorInset, 1),
                          colors.color(QPalette::Mid));
        painter->restore();
        return;
    }
    QStyleOptionViewItem item = option;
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
    const QColor ink = highlighted ? colors.color(QPalette::Active, QPalette::HighlightedText)
                       : enabled   ? colors.color(QPalette::Active, QPalette::Text)
                                   : colors.color(QPalette::Disabled, QPalette::Text);
    const auto visual = [&](const QRect& logical) {
        return QStyle::visualRect(item.direction, row, logical);
    };
    if (isCurrentChoice(index)) {
        const QRect mark(row.left() + checkmarkInset, row.center().y() - checkmarkSize / 2 + 1,
                         checkmarkSize, checkmarkSize);
        painter->drawPixmap(visual(mark),
                            symbolPixmap(QStringLiteral("checkmark"), mark.size(), ink,
                                         painter->device()->devicePixelRatioF()));
    }
    QRect text(row.left() + textInset, row.top(), row.width() - textInset - trailingPadding,
               row.height());
    if (item.features.testFlag(QStyleOptionViewItem::HasDecoration) && !item.icon.isNull()) {
        const QSize size = item.decorationSize;
        const QRect icon(text.left(), row.center().y() - size.height() / 2, size.width(),
                         size.height());
        item.icon.paint(painter, visual(icon), Qt::AlignCenter,
                        enabled ? QIcon::Normal : QIcon::Disabled);
        text.setLeft(icon.right() + 1 + iconSpacing);
    }
    painter->setFont(item.font);
    painter->setPen(ink);
    const QString shown =
        item.fontMetrics.elidedText(item.text, item.textElideMode, std::max(text.width(), 0));
    painter->drawText(
        visual(text),
        int(QStyle::visualAlignment(item.direction, Qt::AlignLeft | Qt::AlignVCenter)) |
            Qt::TextSingleLine,
        shown);
    painter->restore();
}

QSize PopUpItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    if (isSeparator(index)) {
        return {2 * separatorInset, separatorHeight};
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    int width = textInset + oneLineWidth(item.text, item.font) + trailingPadding;
    if (item.features.testFlag(QStyleOptionViewItem::HasDecoration) && !item.icon.isNull()) {
        width += item.decorationSize.width() + iconSpacing;
    }
    return {width, std::max(itemHeight, item.fontMetrics.height() + 4)};
}

void roundListCorners(QComboBox& popUp) {
    new CornerRounder(*popUp.view()->parentWidget());
}

} // namespace velmora
