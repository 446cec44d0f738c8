/*
 * Ties a button's enabled state to a stored reason and shows that reason in a floating bubble
 * after a wait. The button's enter, leave and hide events reach `setHovering` through the event
 * filter, and `setReason` goes through it too when the pointer is already there. `setHovering`
 * drops the old bubble and the running wait before it starts a new one, whose end calls
 * `showBubble`. The bubble belongs to the button's window, so it has to be taken down explicitly
 * from here.
 */
#include "ui/DisabledReason.h"

#include "ui/Environment.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {
namespace {

// Counts the text and its horizontal padding but not the shadow: text wraps at 400 - 2 * 7 = 386,
// and the widget can reach 386 + 14 + 8 = 408.
constexpr int bubbleWidthLimit = 400;
constexpr int horizontalPadding = 7;
constexpr int verticalPadding = 4;
constexpr int gapAboveButton = 6;
constexpr double bubbleRadius = 5;
// Holds the whole shadow: the widest ring reaches 3 out and is shifted 1 down, so it needs 4 below
// the body. A larger shadow would be clipped at the widget's edge.
constexpr int shadowMargin = 4;
/// The size of the Mac's tooltips.
constexpr int toolTipFontSize = 11;

/// The bubble: the reason on a thick material, casting a small shadow. Takes no clicks and no
/// focus, and is not offered to accessibility, which reads the button's hint instead.
class Bubble : public QWidget {
public:
    Bubble(const QString& text, QWidget* owner)
        : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                             Qt::NoDropShadowWindowHint) {
        setObjectName("disabledReasonBubble");
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        label_ = plainLabel(text);
        label_->setFont(systemFont(toolTipFontSize));
        label_->setWordWrap(true);
        const int margin = shadowMargin;
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(margin + horizontalPadding, margin + verticalPadding,
                                   margin + horizontalPadding, margin + verticalPadding);
        layout->addWidget(label_);
        const int textLimit = bubbleWidthLimit - 2 * horizontalPadding;
        // Measures the wrapped text, as a word-wrapping label left to itself picks its own width.
        // The height of 10000 only keeps the measurement unconstrained.
        const QRect natural = label_->fontMetrics().boundingRect(QRect(0, 0, textLimit, 10000),
                                                                 Qt::TextWordWrap, text);
        label_->setFixedWidth(std::min(textLimit, natural.width() + 1));
        adjustSize();
    }

    QLabel& label() const { return *label_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF body =
            QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
        // Black at 18 %, 3 points of blur, 1 point down.
        for (int ring = 3; ring >= 1; --ring) {
            painter.setPen(Qt::NoPen);
            // The division is an integer one and comes first: rings 3, 2 and 1 get alpha 12, 21
            // and 42. Drawn from the largest inwards, they overlap and darken towards the body.
            painter.setBrush(QColor(0, 0, 0, 14 / ring * 3));
            painter.drawRoundedRect(body.translated(0, 1).adjusted(-ring, -ring, ring, ring),
                                    bubbleRadius + ring, bubbleRadius + ring);
        }
        const QPalette& colors = palette();
        painter.setBrush(colors.color(QPalette::ToolTipBase));
        painter.setPen(QPen(separatorColor(colors), 0.5));
        painter.drawRoundedRect(body, bubbleRadius, bubbleRadius);
    }

private:
    QLabel* label_;
};

} // namespace

DisabledReason::DisabledReason(QAbstractButton& button, Anchor anchor)
    : QObject(&button), button_(&button), anchor_(anchor) {
    button.installEventFilter(this);
}

// The wait's callback holds `this`, so it must be cancelled, and the bubble would otherwise live
// on with the window.
DisabledReason::~DisabledReason() {
    delay_.cancel();
    if (bubble_) {
        delete bubble_.data();
    }
}

void DisabledReason::setReason(std::optional<QString> reason) {
    if (reason_ == reason) {
        return;
    }
    // Taken before the reason is replaced. `underMouse` covers a pointer that was already on the
    // button before its enter event could be seen here.
    const bool hadReason = reason_.has_value();
    reason_ = std::move(reason);
    if (!button_) {
        return;
    }
    button_->setEnabled(!reason_);
    button_->setAccessibleDescription(reason_.value_or(QString()));
    hideBubble();
    delay_.cancel();
    if (!reason_) {
        return;
    }
    // A new text while the pointer rests on the button shows after the same wait.
    if (hovering_ || (!hadReason && button_->underMouse())) {
        // `setHovering` ignores an unchanged value, so without this reset no new wait would start.
        hovering_ = false;
        setHovering(true);
    }
}

QWidget* DisabledReason::bubble() const {
    return bubble_ && bubble_->isVisible() ? bubble_.data() : nullptr;
}

bool DisabledReason::eventFilter(QObject* watched, QEvent* event) {
    if (watched == button_) {
        switch (event->type()) {
        case QEvent::Enter:
            setHovering(true);
            break;
        case QEvent::Leave:
        // A button hidden under the pointer counts as left, so its bubble goes with it.
        case QEvent::Hide:
            setHovering(false);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void DisabledReason::setHovering(bool hovering) {
    if (hovering_ == hovering) {
        return;
    }
    // Recorded even without a reason, so that one set later under a resting pointer starts its
    // wait.
    hovering_ = hovering;
    hideBubble();
    delay_.cancel();
    if (!hovering_ || !reason_ || !button_) {
        return;
    }
    const UiEnvironment* environment = UiEnvironment::of(button_);
    if (!environment) {
        return;
    }
    delay_ = environment->loop().after(hoverDelay, [this] { showBubble(); });
}

void DisabledReason::showBubble() {
    if (!button_ || !reason_ || !hovering_) {
        return;
    }
    hideBubble();
    auto* bubble = new Bubble(*reason_, button_->window());
    bubble->setPalette(button_->palette());
    const QPoint buttonTop = button_->mapToGlobal(QPoint(0, 0));
    const QSize size = bubble->sizeHint();
    // The shadow margin is taken back so that the visible body, not the widget, lines up with the
    // button. For a button at 100, 80 wide, and a bubble 208 wide, leading gives 96 (body from
    // 100) and trailing gives -24 (body up to 180).
    int x = anchor_ == Anchor::topLeading
                ? buttonTop.x() - shadowMargin
                : buttonTop.x() + button_->width() - size.width() + shadowMargin;
    // Leading is the right edge here, so the two formulas swap.
    if (button_->isRightToLeft()) {
        x = anchor_ == Anchor::topTrailing
                ? buttonTop.x() - shadowMargin
                : buttonTop.x() + button_->width() - size.width() + shadowMargin;
    }
    // With the button's top at 300 and a height of 30, y is 268 and the body ends at 294, 6 above
    // the button.
    const int y = buttonTop.y() - gapAboveButton - size.height() + shadowMargin;
    bubble->resize(size);
    bubble->move(x, y);
    bubble->show();
    bubble_ = bubble;
}

void DisabledReason::hideBubble() {
    if (bubble_) {
        bubble_->hide();
        // Deletion waits for the event loop, hence the hiding first; clearing the pointer lets a
        // new bubble take its place at once.
        bubble_->deleteLater();
        bubble_ = nullptr;
    }
}

} // namespace velmora
