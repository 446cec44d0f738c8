#pragma once

#include <QStyledItemDelegate>

class QComboBox;

namespace velmora {

/// Draws the items of a pop-up button's open list as the Mac's menus do: the item under the
/// pointer or the keyboard on a rounded square of the accent colour with its text in white, a
/// checkmark before the current choice, and a thin line for a separator. A name too long for the
/// list is cut in the middle, as a Mac's menu cuts it, and given in full by its tooltip.
class PopUpItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit PopUpItemDelegate(const QComboBox& popUp, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    /// Where the text of an item starts, from the list's leading edge: the checkmark's column lies
    /// before it.
    static constexpr int textInset = 24;

private:
    bool isCurrentChoice(const QModelIndex& index) const;
    /// The item's name as the list draws it in `item`, which `initStyleOption` filled.
    static QString shownName(const QStyleOptionViewItem& item);

    const QComboBox& popUp_;
};

/// Gives the window of `popUp`'s open list the rounded corners that its style sheet draws: a
/// window is square, and would show its corners beyond the rounded border.
void roundListCorners(QComboBox& popUp);

} // namespace velmora
