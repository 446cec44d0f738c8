#include "settings/dimming/PopUpButton.h"

#include "ui/Fonts.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace velmora {

PopUpButton::PopUpButton(const QString& label, QWidget* parent) : QComboBox(parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(velmora::font(TextStyle::body));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(label);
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
