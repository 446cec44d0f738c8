/*
 * Draws the sidebar's rows and turns clicks and arrow keys into changes of the shared selection. A
 * row does not check itself when clicked: the click sets the selection's pane, the selection
 * signals the change, and the list then sets each row's checked state from it. The selection thus
 * stays the one source of what is marked, whoever changes it. Listing new panes replaces all the
 * rows and marks them afresh.
 */
#include "settings/SettingsPaneList.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {
namespace {

constexpr int listInset = 10;
constexpr int rowTextInset = 6;
constexpr double selectionRadius = 6;
constexpr double tileShadowOpacity = 0.16;

QFont titleFont(bool selected) {
    return systemFont(systemFontSize, selected ? QFont::DemiBold : QFont::Normal);
}

} // namespace

SettingsPaneRow::SettingsPaneRow(SettingsPaneKind pane, QWidget* parent)
    : QAbstractButton(parent), pane_(pane) {
    // Without this, setChecked would have no effect and no row would show as selected.
    setCheckable(true);
    // A clicked row leaves the keyboard focus where it is, so the arrow keys keep going to the
    // list that handles them.
    setFocusPolicy(Qt::NoFocus);
    setText(paneTitle(pane));
    setAccessibleName(paneTitle(pane));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setObjectName(QStringLiteral("paneRow"));
}

QSize SettingsPaneRow::sizeHint() const {
    // Measured in the selected weight, so that the hint does not change with the selection.
    // Everything but the title takes 2 + 12 + 20 + 7 = 41 points, so a title 80 wide asks for 121.
    const QFontMetrics metrics(titleFont(true));
    return {horizontalInset * 2 + rowTextInset * 2 + tileSize + tileSpacing +
                metrics.horizontalAdvance(text()),
            std::max(minimumRowHeight, metrics.height())};
}

void SettingsPaneRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    const QRectF row = QRectF(rect()).adjusted(horizontalInset, 1, -horizontalInset, -1);
    const bool selected = isChecked();
    const bool keyWindow = isActiveWindow();
    if (selected) {
        // The accent colour marks the selection only in the active window; elsewhere it is a tint
        // of the text colour at a tenth of its opacity.
        const QColor fill =
            keyWindow ? accentColor(colors) : withOpacity(colors.color(QPalette::WindowText), 0.1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(row, selectionRadius, selectionRadius);
    }

    // The tile: a white symbol on the pane's colour, in a rounded square with a faint shadow.
    const bool rightToLeft = isRightToLeft();
    // A painter does not mirror by itself, so both directions are worked out here. From left to
    // right the tile spans 7 to 27 and the text starts at 34.
    const double tileX =
        rightToLeft ? row.right() - rowTextInset - tileSize : row.left() + rowTextInset;
    const QRectF tile(tileX, row.center().y() - tileSize / 2.0, tileSize, tileSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, static_cast<int>(255 * tileShadowOpacity)));
    painter.drawRoundedRect(tile.translated(0, 1), tileRadius, tileRadius);
    painter.setBrush(systemGradient(paneTileColor(pane_), colors, tile));
    painter.drawRoundedRect(tile, tileRadius, tileRadius);
    const QPixmap symbol =
        symbolPixmap(paneSymbol(pane_), {symbolSize, symbolSize}, Qt::white, devicePixelRatioF());
    painter.drawPixmap(
        QPointF(tile.center().x() - symbolSize / 2.0, tile.center().y() - symbolSize / 2.0),
        symbol);

    const QFont font = titleFont(selected);
    painter.setFont(font);
    const QColor textColor =
        selected && keyWindow ? colors.color(QPalette::HighlightedText) : labelColor(colors);
    painter.setPen(textColor);
    const double textX = rightToLeft ? row.left() + rowTextInset : tile.right() + tileSpacing;
    // In a widget 200 wide the row is 198, which leaves 198 - 12 - 20 - 7 = 159 for the title. The
    // same width serves both directions, since only the side of the tile changes.
    const QRectF textBox(textX, row.top(), row.width() - rowTextInset * 2 - tileSize - tileSpacing,
                         row.height());
    // Elided with the font it is drawn in, as a title may fit in the normal weight and not in
    // semibold.
    const QString shown =
        QFontMetrics(font).elidedText(text(), Qt::ElideRight, static_cast<int>(textBox.width()));
    painter.drawText(textBox,
                     Qt::AlignVCenter | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
                         Qt::TextSingleLine,
                     shown);
}

SettingsPaneList::SettingsPaneList(SettingsSelection& selection, QWidget* parent)
    : QWidget(parent), selection_(selection), layout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("paneList"));
    setFocusPolicy(Qt::StrongFocus);
    layout_->setContentsMargins(listInset, listInset, listInset, listInset);
    layout_->setSpacing(0);
    // The stretch stays last, because setPanes inserts its rows from index 0 on; it keeps them
    // together at the top.
    layout_->addStretch(1);
    connect(&selection_, &SettingsSelection::paneChanged, this, &SettingsPaneList::markSelection);
}

void SettingsPaneList::setPanes(const std::vector<SettingsPaneKind>& panes) {
    for (SettingsPaneRow* row : rows_) {
        // Deletion waits for the event loop, so the old row leaves the layout and the screen right
        // away.
        layout_->removeWidget(row);
        row->hide();
        // A row may be replaced from inside its own click.
        row->deleteLater();
    }
    rows_.clear();
    int index = 0;
    for (const SettingsPaneKind pane : panes) {
        auto* row = new SettingsPaneRow(pane, this);
        connect(row, &QAbstractButton::clicked, this, [this, pane] { selection_.setPane(pane); });
        layout_->insertWidget(index++, row);
        rows_.push_back(row);
    }
    markSelection();
}

SettingsPaneRow* SettingsPaneList::row(SettingsPaneKind pane) const {
    for (SettingsPaneRow* row : rows_) {
        if (row->pane() == pane) {
            return row;
        }
    }
    return nullptr;
}

void SettingsPaneList::markSelection() {
    for (SettingsPaneRow* row : rows_) {
        // This emits no click, so marking a row does not lead back into setPane.
        row->setChecked(row->pane() == selection_.pane());
        row->update();
    }
}

void SettingsPaneList::keyPressEvent(QKeyEvent* event) {
    const int step = event->key() == Qt::Key_Down ? 1 : event->key() == Qt::Key_Up ? -1 : 0;
    // The base class gets every other key. An empty list must stop here too, as the clamp below
    // needs an upper bound of at least 0.
    if (step == 0 || rows_.empty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const auto current = std::find_if(rows_.begin(), rows_.end(), [this](SettingsPaneRow* row) {
        return row->pane() == selection_.pane();
    });
    // A selected pane that is not listed counts as the first row. At the ends the clamp holds the
    // index: with five rows, Down on index 4 gives 5, then 4 again, and setPane ignores the pane
    // it already has.
    const int index = current == rows_.end() ? 0 : static_cast<int>(current - rows_.begin());
    const int next = std::clamp(index + step, 0, static_cast<int>(rows_.size()) - 1);
    selection_.setPane(rows_[static_cast<std::size_t>(next)]->pane());
}

} // namespace velmora
