#include "ui/PopUpButton.h"

#include "ui/ControlStyle.h"
#include "ui/ElidedLabel.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/PopUpList.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace velmora {
namespace {

/// Between an item's icon and its text, as the toolkit draws the pair.
constexpr int iconSpacing = 4;

} // namespace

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
    setItemDelegate(new PopUpItemDelegate(*this, this));
    roundListCorners(*this);
}

QString PopUpButton::shownText() const {
    QStyleOptionComboBox option;
    QComboBox::initStyleOption(&option);
    return fitted(option.currentText, option);
}

QString PopUpButton::fitted(const QString& text, const QStyleOptionComboBox& option) const {
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    int room = field.width();
    if (!option.currentIcon.isNull()) {
        room -= option.iconSize.width() + iconSpacing;
    }
    // The toolkit draws the choice clipped to its field, which would cut its last letter in half.
    return elidedName(text, font(), room, Cut::end);
}

void PopUpButton::showPopup() {
    QComboBox::showPopup();
    // The toolkit widens the list to its longest name, bounded by the screen under the list's
    // corner, which need not be the button's.
    QScreen* screen = QGuiApplication::screenAt(mapToGlobal(rect().center()));
    QWidget* list = view()->window();
    if (!screen || !list->isVisible()) {
        return;
    }
    const QRect room = screen->availableGeometry();
    QRect frame = list->geometry();
    // The toolkit's width leaves out some of what lies around the items, such as the list's frame.
    const int around = list->width() - view()->viewport()->width();
    frame.setWidth(
        std::min(std::max(frame.width(), view()->sizeHintForColumn(0) + around), room.width()));
    frame.setHeight(std::min(frame.height(), room.height()));
    frame = movedWithin(frame, room);
    if (frame != list->geometry()) {
        list->setGeometry(frame);
    }
}

void PopUpButton::initStyleOption(QStyleOptionComboBox* option) const {
    QComboBox::initStyleOption(option);
    if (!option->editable) {
        option->currentText = fitted(option->currentText, *option);
    }
}

bool PopUpButton::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return QComboBox::event(event);
    }
    const QString full = currentText();
    if (shownText() == full) {
        return QComboBox::event(event);
    }
    // The help tag would hide the choice that it is about: both, the choice first.
    QString tip = full;
    if (const QString help = accessibleDescription(); !help.isEmpty()) {
        tip += QLatin1Char('\n') + help;
    }
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), plainToolTip(tip), this);
    return true;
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
