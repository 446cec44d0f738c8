#pragma once

#include <QComboBox>
#include <QString>

class QStyleOptionComboBox;

namespace velmora {

/// A pop-up choice that behaves as the Mac's pop-up buttons do: its label hidden (it is the
/// accessible name), at the width of its longest item, opened by a click, Space or an arrow key.
/// An arrow key never changes the choice of a closed button and the scroll wheel never does, so
/// that scrolling a pane over it or moving the focus past it changes no setting. A choice too long
/// for the button's width is cut at its end, and its tooltip then gives it in full, followed by
/// the button's help tag (`setHelp`) when it has one.
///
/// The open list is as wide as its longest name, but stays on the screen that the button is on; a
/// name still too long for it is cut in the middle, as a Mac's menu cuts it, and given in full by
/// its tooltip.
class PopUpButton : public QComboBox {
    Q_OBJECT

public:
    explicit PopUpButton(const QString& label, QWidget* parent = nullptr);

    /// The current choice as the button draws it: whole when it fits, else cut at its end as
    /// `elidedName` cuts.
    QString shownText() const;

    void showPopup() override;

protected:
    void initStyleOption(QStyleOptionComboBox* option) const override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    /// `text` cut to the room that the style leaves for it in `option`.
    QString fitted(const QString& text, const QStyleOptionComboBox& option) const;
    /// How wide the name of the item at `index` may be in the open list.
    int nameRoomInList(const QModelIndex& index) const;
};

} // namespace velmora
