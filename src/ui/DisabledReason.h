#pragma once

#include "support/Duration.h"
#include "support/MainLoop.h"

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QLabel;

namespace velmora {

/// Tells why a button is disabled. While a reason is set the button is disabled, carries the
/// reason as its accessibility hint, and shows it in a bubble above itself once the pointer has
/// rested on it for a moment; leaving the button hides the bubble at once. The wait runs on the
/// main loop's clock of the window's `UiEnvironment`; without one no bubble shows.
class DisabledReason : public QObject {
    Q_OBJECT

public:
    static constexpr Duration hoverDelay = 200ms;
    /// The corner of the button that the bubble stands on; it grows upwards from there.
    enum class Anchor { topLeading, topTrailing };

    DisabledReason(QAbstractButton& button, Anchor anchor);
    ~DisabledReason() override;

    const std::optional<QString>& reason() const { return reason_; }
    /// None enables the button again.
    void setReason(std::optional<QString> reason);
    /// The bubble, while it is shown.
    QWidget* bubble() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHovering(bool hovering);
    void showBubble();
    void hideBubble();

    QPointer<QAbstractButton> button_;
    const Anchor anchor_;
    std::optional<QString> reason_;
    bool hovering_ = false;
    Task delay_;
    QPointer<QWidget> bubble_;
};

} // namespace velmora
