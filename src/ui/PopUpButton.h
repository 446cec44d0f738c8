#pragma once

#include <QComboBox>
#include <QString>

namespace velmora {

/// A pop-up choice that behaves as the Mac's pop-up buttons do: its label hidden (it is the
/// accessible name), at the width of its longest item, opened by a click, Space or an arrow key.
/// An arrow key never changes the choice of a closed button and the scroll wheel never does, so
/// that scrolling a pane over it or moving the focus past it changes no setting.
class PopUpButton : public QComboBox {
    Q_OBJECT

public:
    explicit PopUpButton(const QString& label, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace velmora
