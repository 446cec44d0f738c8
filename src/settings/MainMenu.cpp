/*
 * Builds a menu bar whose Edit items call slots by name on the widget that has the keyboard focus.
 * Each item carries its slot's signature as data, and triggering it looks up the focused widget
 * afresh and invokes the slot through its meta-object. One helper object, owned by the bar,
 * enables and disables the items when the focus moves and before the menu opens. Where the bar is
 * not native, the same object also filters the application's key presses. The application object
 * must exist before the menu is made.
 */
#include "settings/MainMenu.h"

#include "model/UIString.h"
#include "ui/Labels.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QPointer>

namespace velmora {
namespace {

/// The slot that a text widget carries the command out with, as the responder chain's selector.
struct EditCommand {
    UIString title;
    // A full signature such as "undo()", since indexOfSlot looks up signatures and not bare names.
    const char* slot;
    QKeySequence keys;
};

/// Sends `slot` to the widget with the keyboard focus, when it has such a slot.
bool canPerform(const char* slot) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus->metaObject()->indexOfSlot(slot) >= 0;
}

void perform(const char* slot) {
    QWidget* focus = QApplication::focusWidget();
    // Checked again here, because the focus can have moved since the item was last enabled.
    if (!focus || focus->metaObject()->indexOfSlot(slot) < 0) {
        return;
    }
    QByteArray name(slot);
    // Invoking takes the bare name where the lookup took the signature: "cut()" loses its last two
    // characters and becomes "cut". Only slots without parameters fit this.
    name.chop(2);
    QMetaObject::invokeMethod(focus, name.constData());
}

/// Where the menu bar is not the system's, nothing hands the menu's keys to its items: this
/// does, for a key of an enabled item, before the focused widget sees it.
class KeyEquivalents : public QObject {
public:
    KeyEquivalents(QMenu& menu, QObject* parent) : QObject(parent), menu_(&menu) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter sits on the application, so it sees the events of every object. A key press
        // reaches the window object before the widget, and only the widget's counts here.
        if (event->type() != QEvent::KeyPress || !menu_ || !watched->isWidgetType()) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QAction* item : menu_->actions()) {
            if (item->isSeparator() || !item->shortcuts().contains(pressed)) {
                continue;
            }
            // The enabled state dates from the last focus change or menu opening, so it is brought
            // up to date before it decides. A disabled item leaves the key to the widget; a
            // triggered one swallows it, so that the widget does not act on it a second time.
            refresh();
            if (!item->isEnabled()) {
                return false;
            }
            item->trigger();
            return true;
        }
        return false;
    }

public:
    void refresh() {
        for (QAction* item : menu_->actions()) {
            const QVariant slot = item->data();
            // Separators carry no data and are passed over.
            if (slot.isValid()) {
                item->setEnabled(canPerform(slot.toByteArray().constData()));
            }
        }
    }

private:
    QPointer<QMenu> menu_;
};

} // namespace

std::unique_ptr<QMenuBar> makeMainMenu() {
    auto bar = std::make_unique<QMenuBar>();
    bar->setObjectName(QStringLiteral("mainMenu"));
    QMenu* edit = bar->addMenu(buttonTitle(localized(UIString::edit)));
    edit->setObjectName(QStringLiteral("editMenu"));

    const QKeyCombination shiftZ(Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_Z);
    // On macOS, Qt reports Command as ControlModifier and Control as MetaModifier, so the second
    // undo and redo pair is the one for the Control key.
    const std::vector<std::vector<EditCommand>> groups{
        {
            {UIString::undo, "undo()", QKeySequence(Qt::ControlModifier | Qt::Key_Z)},
            {UIString::redo, "redo()", QKeySequence(shiftZ)},
            {UIString::undo, "undo()", QKeySequence(Qt::MetaModifier | Qt::Key_Z)},
            {UIString::redo, "redo()",
             QKeySequence(Qt::MetaModifier | Qt::ShiftModifier | Qt::Key_Z)},
        },
        {
            {UIString::cut, "cut()", QKeySequence(Qt::ControlModifier | Qt::Key_X)},
            {UIString::copy, "copy()", QKeySequence(Qt::ControlModifier | Qt::Key_C)},
            {UIString::paste, "paste()", QKeySequence(Qt::ControlModifier | Qt::Key_V)},
            {UIString::selectAll, "selectAll()", QKeySequence(Qt::ControlModifier | Qt::Key_A)},
        },
    };
    for (const std::vector<EditCommand>& group : groups) {
        if (!edit->isEmpty()) {
            edit->addSeparator();
        }
        for (const EditCommand& command : group) {
            QAction* item = edit->addAction(buttonTitle(localized(command.title)));
            item->setShortcut(command.keys);
            item->setShortcutContext(Qt::ApplicationShortcut);
            item->setData(QByteArray(command.slot));
            item->setEnabled(false);
            // The lambda copies the pointer to the string literal, because the command itself is
            // gone once this function returns.
            const char* slot = command.slot;
            QObject::connect(item, &QAction::triggered, item, [slot] { perform(slot); });
        }
    }

    auto* keys = new KeyEquivalents(*edit, bar.get());
    QObject::connect(qApp, &QApplication::focusChanged, keys, [keys] { keys->refresh(); });
    QObject::connect(edit, &QMenu::aboutToShow, keys, [keys] { keys->refresh(); });
    if (!bar->isNativeMenuBar()) {
        qApp->installEventFilter(keys);
    }
    // The signals tell only of later changes, so the state for the present focus is set once by
    // hand.
    keys->refresh();
    return bar;
}

} // namespace velmora
