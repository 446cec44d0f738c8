#include "ui/Alerts.h"

#include "model/UIString.h"
#include "ui/ControlStyle.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"

#include <QEvent>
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

/// A message box that keeps the minimum width. The box fits itself to its texts whenever it is
/// shown or laid out again, fixing its size each time; this widens it afterwards.
class AlertBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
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

void runWarning(const QString& title, const QString& message) {
    const std::unique_ptr<QMessageBox> box(
        makeAlert(nullptr, {.title = title, .message = message}));
    box->setWindowFlag(Qt::Sheet, false);
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
}

QDialog* makeSheet(QWidget* parent) {
    auto* sheet = new QDialog(parent);
    sheet->setWindowFlag(Qt::Sheet);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setFont(font(TextStyle::body));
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
