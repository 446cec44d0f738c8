#include "ui/PopUpButton.h"

#include "ui/ElidedLabel.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <utility>

namespace velmora {
namespace {

/// Between an item's icon and its text, as the toolkit draws the pair.
constexpr int iconSpacing = 4;

/// The button's items, with one of them under another name: the one being drawn cut short.
class RenamedItem : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    /// `index` of the source model as it reads under `name`.
    QModelIndex renamed(const QModelIndex& index, const QString& name) {
        if (sourceModel() != index.model()) {
            setSourceModel(const_cast<QAbstractItemModel*>(index.model()));
        }
        renamed_ = index;
        name_ = name;
        return mapFromSource(index);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole && mapToSource(index) == renamed_) {
            return name_;
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    QPersistentModelIndex renamed_;
    QString name_;
};

/// The open list's items as the toolkit's own delegate for the style draws them, but with a name
/// too long for the list cut in the middle, rather than clipped at the list's edge, and given in
/// full by its tooltip.
class ListItems : public QAbstractItemDelegate {
public:
    /// `room` tells how wide the name of an item may be in the list as it is.
    using Room = std::function<int(const QModelIndex& index)>;

    ListItems(QWidget& button, QAbstractItemDelegate* drawn, Room room)
        : QAbstractItemDelegate(&button), button_(button), drawn_(drawn), room_(std::move(room)) {
        drawn_->setParent(this);
    }

    /// The item's name as the list draws it.
    QString shown(const QModelIndex& index) const {
        return elidedName(index.data(Qt::DisplayRole).toString(), button_.font(), room_(index),
                          Cut::middle);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QString name = shown(index);
        if (name == index.data(Qt::DisplayRole).toString()) {
            drawn_->paint(painter, option, index);
            return;
        }
        drawn_->paint(painter, option, renamed_.renamed(index, name));
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return drawn_->sizeHint(option, index);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        return drawn_->editorEvent(event, model, option, index);
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        const QString name = index.data(Qt::DisplayRole).toString();
        if (event->type() != QEvent::ToolTip || !index.isValid() || shown(index) == name) {
            return drawn_->helpEvent(event, view, option, index);
        }
        QToolTip::showText(event->globalPos(), plainToolTip(name), view->viewport(), option.rect);
        return true;
    }

private:
    const QWidget& button_;
    QAbstractItemDelegate* drawn_;
    Room room_;
    mutable RenamedItem renamed_;
};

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
    // Set on the view itself, which keeps the delegate that it replaces: this one draws with it.
    view()->setItemDelegate(new ListItems(
        *this, itemDelegate(), [this](const QModelIndex& index) { return nameRoomInList(index); }));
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

int PopUpButton::nameRoomInList(const QModelIndex& index) const {
    // The toolkit widens the list until its longest name has the room that the button would give
    // it, so that room, in the list as wide as it is now, is what every name has.
    QStyleOptionComboBox option;
    QComboBox::initStyleOption(&option);
    constexpr int probe = 100;
    const int around =
        style()->sizeFromContents(QStyle::CT_ComboBox, &option, {probe, 0}, this).width() - probe;
    int room = view()->window()->width() - around;
    if (!itemIcon(index.row()).isNull()) {
        room -= iconSize().width() + iconSpacing;
    }
    return room;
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
    frame.setWidth(std::min(frame.width(), room.width()));
    frame.setHeight(std::min(frame.height(), room.height()));
    frame.moveLeft(std::clamp(frame.left(), room.left(), room.right() + 1 - frame.width()));
    frame.moveTop(std::clamp(frame.top(), room.top(), room.bottom() + 1 - frame.height()));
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
