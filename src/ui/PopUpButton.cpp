#include "ui/PopUpButton.h"

#include "ui/Fonts.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QWheelEvent>

namespace velmora {

PopUpButton::PopUpButton(const QString& label, QWidget* parent) : QComboBox(parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(velmora::font(TextStyle::body));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(label);
    // Qt 6.4's style-sheet style does not count the frame of the pop-up list as a widget that it
    // styles, and so never forgets what it cached for that frame, even once the frame is gone: a
    // pane built anew at each visit would leave one entry behind for each of its buttons. With a
    // style sheet of its own the frame is styled, and its entry goes with it.
    view()->parentWidget()->setStyleSheet(QStringLiteral("QFrame {}"));
}

void PopUpButton::keyPressEvent(QKeyEvent* event) {
    const bool opens =
        event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || event->key() == Qt::Key_Space;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (opens && (modifiers == Qt::NoModifier || modifiers == Qt::AltModifier)) {
        showPopup();
        event->accept();
        return;
    }
    // The toolkit's own keys (Home, End, typing a letter) would change a closed button's
    // choice unseen; the window gets them instead, so that Return and Escape reach a sheet.
    event->ignore();
}

void PopUpButton::wheelEvent(QWheelEvent* event) {
    // Left to the scroll area around it.
    event->ignore();
}

} // namespace velmora
