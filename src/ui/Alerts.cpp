#include "ui/Alerts.h"

#include "model/UIString.h"
#include "ui/ControlStyle.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <map>
#include <memory>

namespace velmora {
namespace {

QMessageBox::ButtonRole messageBoxRole(AlertButton::Role role) {
    switch (role) {
    case AlertButton::Role::normal:
        return QMessageBox::AcceptRole;
    case AlertButton::Role::destructive:
        return QMessageBox::DestructiveRole;
    case AlertButton::Role::cancel:
        return QMessageBox::RejectRole;
    }
    return QMessageBox::AcceptRole;
}

/// The longest run of characters without a break that a line of an alert holds.
constexpr int longestRun = 24;
constexpr QChar breakOpportunity(0x200B);

/// `text` with an invisible break opportunity inside every run of characters too long for a line
/// of an alert, whose labels wrap only between words: a long name from outside would otherwise
/// run off its edge.
QString breakable(const QString& text) {
    QString broken;
    broken.reserve(text.size());
    int run = 0;
    for (const QChar character : text) {
        run = character.isSpace() ? 0 : run + 1;
        if (run > longestRun) {
            broken += breakOpportunity;
            run = 1;
        }
        broken += character;
    }
    return broken;
}

/// An alert is never narrower than a Mac's, whatever its texts: a short title without a message
/// would otherwise make a box no wider than its two buttons.
constexpr int minimumAlertWidth = 260;
/// Around the texts and buttons of an alert, on every side, as around those of a sheet.
constexpr int alertPadding = 20;

/// A message box that keeps the minimum width and even margins. The box fits itself to its texts
/// whenever it is shown or laid out again, fixing its size each time; this widens it afterwards.
class AlertBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    /// The same room on the left as on the right: the box keeps room before its texts for an
    /// icon, which an alert of ours does not have.
    void keepEvenMargins() {
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (!grid) {
            return;
        }
        for (int i = 0; i < grid->count(); ++i) {
            QSpacerItem* spacer = grid->itemAt(i)->spacerItem();
            const QSize size = spacer ? spacer->sizeHint() : QSize();
            if (spacer && size.width() > 0 && size.height() <= 1) {
                spacer->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
            }
        }
        // Nor the gap between that room and the texts.
        grid->setHorizontalSpacing(0);
        setContentsMargins(0, 0, 0, 0);
        grid->setContentsMargins(alertPadding, alertPadding, alertPadding, alertPadding);
        for (QLabel* label : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            const QMargins margins = label->contentsMargins();
            label->setContentsMargins(0, margins.top(), 0, margins.bottom());
        }
        // Width beyond what the texts ask for, as an alert never narrower than a Mac's has, goes
        // to the texts rather than before them.
        if (auto* title = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            int row = 0;
            int column = 0;
            int rowSpan = 0;
            int columnSpan = 0;
            const int index = grid->indexOf(title);
            if (index >= 0) {
                grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
                grid->setColumnStretch(column, 1);
            }
        }
        grid->invalidate();
    }

protected:
    void showEvent(QShowEvent* event) override {
        keepEvenMargins();
        QMessageBox::showEvent(event);
        keepMinimumWidth();
    }

    bool event(QEvent* event) override {
        const bool handled = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest) {
            keepMinimumWidth();
        }
        return handled;
    }

    void changeEvent(QEvent* event) override {
        QMessageBox::changeEvent(event);
        // The box lets its style choose how its texts take clicks, every time the style changes.
        if (event->type() == QEvent::StyleChange) {
            showAsPlainText(*this);
        }
        keepMinimumWidth();
    }

private:
    void keepMinimumWidth() {
        if (!isVisible() || width() >= minimumAlertWidth || !layout()) {
            return;
        }
        // A title that wrapped may take fewer lines at the greater width.
        const int height = layout()->hasHeightForWidth()
                               ? layout()->totalHeightForWidth(minimumAlertWidth)
                               : layout()->totalMinimumSize().height();
        setFixedSize(minimumAlertWidth, height);
    }
};

} // namespace

void showAsPlainText(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    // The box gives its format to the label of the title only; the label of the informative text
    // keeps reading its text as HTML.
    for (QLabel* label : box.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        label->setOpenExternalLinks(false);
    }
}

QMessageBox* makeAlert(QWidget* parent, const AlertContent& content) {
    auto* box = new AlertBox(parent);
    applyControlStyle(*box);
    box->setIcon(QMessageBox::NoIcon);
    box->setWindowModality(Qt::WindowModal);
    box->setWindowFlag(Qt::Sheet);
    box->setText(breakable(content.title));
    box->setInformativeText(content.message);
    showAsPlainText(*box);
    if (auto* title = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        title->setFont(font(TextStyle::headline));
    }
    if (auto* message = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        message->setFont(font(TextStyle::callout));
    }

    std::vector<AlertButton> buttons = content.buttons;
    if (buttons.empty()) {
        buttons.push_back({localized(UIString::ok), AlertButton::Role::cancel, nullptr});
    }
    std::map<QAbstractButton*, std::function<void()>> actions;
    QPushButton* firstNormal = nullptr;
    QPushButton* cancel = nullptr;
    for (const AlertButton& button : buttons) {
        QPushButton* made = box->addButton(buttonTitle(button.title), messageBoxRole(button.role));
        made->setAccessibleName(button.title);
        actions[made] = button.action;
        if (button.role == AlertButton::Role::normal && !firstNormal) {
            firstNormal = made;
        }
        if (button.role == AlertButton::Role::cancel && !cancel) {
            cancel = made;
        }
        if (button.role == AlertButton::Role::destructive) {
            markAsDestructive(*made);
        }
    }
    QPushButton* defaultButton = firstNormal ? firstNormal : cancel;
    for (auto& [button, action] : actions) {
        static_cast<QPushButton*>(button)->setAutoDefault(button == defaultButton);
    }
    if (defaultButton) {
        box->setDefaultButton(defaultButton);
    }
    if (cancel) {
        box->setEscapeButton(cancel);
    }
    box->keepEvenMargins();
    // Before the box closes itself, so that the action sees the value that showed the alert.
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [actions = std::move(actions)](QAbstractButton* clicked) {
                         const auto found = actions.find(clicked);
                         if (found != actions.end() && found->second) {
                             found->second();
                         }
                     });
    return box;
}

void runAlert(const AlertContent& content) {
    const std::unique_ptr<QMessageBox> box(makeAlert(nullptr, content));
    box->setWindowFlag(Qt::Sheet, false);
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
}

void runWarning(const QString& title, const QString& message) {
    runAlert({.title = title, .message = message});
}

QDialog* makeSheet(QWidget* parent) {
    auto* sheet = new QDialog(parent);
    sheet->setWindowFlag(Qt::Sheet);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setFont(font(TextStyle::body));
    applyControlStyle(*sheet);
    return sheet;
}

namespace alerts_detail {

void Presenter::present(QDialog* dialog, std::function<void()> onClosed) {
    dismiss();
    if (!dialog) {
        return;
    }
    dialog_ = dialog;
    finished_ = QObject::connect(dialog, &QDialog::finished, dialog,
                                 [this, dialog, onClosed = std::move(onClosed)] {
                                     QObject::disconnect(finished_);
                                     dialog_ = nullptr;
                                     // Still inside the dialog's own signal.
                                     dialog->deleteLater();
                                     if (onClosed) {
                                         onClosed();
                                     }
                                 });
    dialog->open();
}

void Presenter::dismiss() {
    QObject::disconnect(finished_);
    if (QDialog* dialog = dialog_) {
        dialog_ = nullptr;
        dialog->hide();
        dialog->deleteLater();
    }
}

} // namespace alerts_detail

} // namespace velmora
