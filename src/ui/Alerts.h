#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <concepts>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

// Alerts and sheets of a pane. Each is driven by one optional value of the pane: it is shown
// exactly while the value is set, and closing it in any way clears the value. Both are modal to
// their window only and never run an event loop of their own, so the rest of the application
// keeps running while one is up.

/// One button of an alert.
struct AlertButton {
    enum class Role {
        normal,
        /// Drawn in red; never the default, so that Return does not destroy anything.
        destructive,
        /// Answers Escape.
        cancel,
    };

    QString title;
    Role role = Role::normal;
    /// Runs before the alert closes; none for a button that only closes it.
    std::function<void()> action;
};

struct AlertContent {
    /// Plain text, as are the message and the button titles.
    QString title;
    QString message;
    /// In order; with none, a single OK button.
    std::vector<AlertButton> buttons;
};

/// Makes every text of `box` plain, once its title and informative text are set.
void showAsPlainText(QMessageBox& box);

/// An alert over the window of `parent`, or of none, not yet shown, in the control style, never
/// narrower than a Mac's alert, with a message or without, its texts as far from the left edge as
/// from the right. Return presses the first normal button, else the cancel button; Escape presses
/// the cancel button, else closes the alert. A long word in the title, such as a name from
/// outside, wraps inside the alert.
QMessageBox* makeAlert(QWidget* parent, const AlertContent& content);

/// An alert of the application's own, with no window to stand over: unlike every other alert it is
/// modal to the whole application and returns only once it has been dismissed.
void runAlert(const AlertContent& content);
/// Such an alert with one OK button.
void runWarning(const QString& title, const QString& message);

/// An empty sheet over the window of `parent`, not yet shown, in the control style whatever its
/// parent: Escape rejects it and Return presses its default button.
QDialog* makeSheet(QWidget* parent);

namespace alerts_detail {

/// Shows one dialog at a time and reports when it has closed by itself.
class Presenter {
public:
    Presenter() = default;
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;
    ~Presenter() { dismiss(); }

    QDialog* dialog() const { return dialog_; }
    /// Takes `dialog`, shows it and calls `onClosed` once it has finished, unless dismissed first.
    void present(QDialog* dialog, std::function<void()> onClosed);
    /// Closes the dialog without calling back.
    void dismiss();

private:
    QPointer<QDialog> dialog_;
    QMetaObject::Connection finished_;
};

} // namespace alerts_detail

/// The alert or sheet driven by one optional value. `build` makes the dialog for a value.
template <typename Value>
class Presentation {
public:
    using Build = std::function<QDialog*(const Value& value, QWidget* parent)>;

    Presentation(QWidget& owner, Build build) : owner_(&owner), build_(std::move(build)) {}
    Presentation(const Presentation&) = delete;
    Presentation& operator=(const Presentation&) = delete;

    const std::optional<Value>& value() const { return value_; }
    bool isPresented() const { return presenter_.dialog() != nullptr; }
    QDialog* dialog() const { return presenter_.dialog(); }

    /// Shows the dialog for `value`, in place of one for another value; none closes it.
    void set(std::optional<Value> value) {
        if constexpr (std::equality_comparable<Value>) {
            if (value && value_ && *value == *value_ && isPresented()) {
                return;
            }
        }
        presenter_.dismiss();
        value_ = std::move(value);
        if (!value_ || !owner_) {
            return;
        }
        presenter_.present(build_(*value_, owner_), [this] {
            value_.reset();
            if (onDismiss) {
                onDismiss();
            }
        });
    }
    void clear() { set(std::nullopt); }

    /// Runs after closing the dialog has cleared the value.
    std::function<void()> onDismiss;

private:
    QPointer<QWidget> owner_;
    Build build_;
    std::optional<Value> value_;
    alerts_detail::Presenter presenter_;
};

} // namespace velmora
