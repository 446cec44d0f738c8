/*
 * Lays a tint of the accent colour behind a block's content and fades it out when it is switched
 * off. `setActive` shows the tint at once or starts two tasks on the main loop, a repeating one
 * and a final one, which both call `step`. `step` works out the opacity from the time elapsed, so
 * late or dropped frames do not lengthen the fade. An event filter on the block keeps the tint at
 * its size and at the back.
 */
#include "ui/SettingsHighlight.h"

#include "ui/Environment.h"
#include "ui/Palette.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace velmora {
namespace {

/// The system's ease-out curve.
const QEasingCurve& easeOut() {
    static const QEasingCurve curve = [] {
        QEasingCurve made(QEasingCurve::BezierSpline);
        made.addCubicBezierSegment({0, 0}, {0.58, 1}, {1, 1});
        return made;
    }();
    return curve;
}

} // namespace

SettingsHighlight::SettingsHighlight(QWidget& block) : QWidget(&block) {
    setObjectName("settingsHighlight");
    // The tint covers the whole block, so clicks have to pass through it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(block.rect());
    lower();
    block.installEventFilter(this);
    show();
}

void SettingsHighlight::setActive(bool active) {
    // A repeated call must not restart a fade that is already running.
    if (active_ == active) {
        return;
    }
    active_ = active;
    // Whatever is left of an earlier fade ends first; otherwise its next step would dim a tint
    // that has just been switched on again.
    frames_.cancel();
    end_.cancel();
    fadeLoop_ = nullptr;
    if (active_) {
        setOpacity(activeOpacity);
        return;
    }
    const UiEnvironment* environment = UiEnvironment::of(this);
    if (!environment || environment->reducesMotion() || opacity_ <= 0) {
        setOpacity(0);
        return;
    }
    fadeLoop_ = &environment->loop();
    fadeStart_ = fadeLoop_->now();
    frames_ = fadeLoop_->every(frameInterval, 0ms, [this] { step(); });
    // The last frame falls exactly on the end of the fade.
    end_ = fadeLoop_->after(fadeOutDuration, [this] { step(); });
}

void SettingsHighlight::step() {
    if (!fadeLoop_) {
        return;
    }
    const double progress =
        std::clamp(toSeconds(fadeLoop_->now() - fadeStart_) / toSeconds(fadeOutDuration), 0.0, 1.0);
    // The fade is quick at first: at 250 of 500 ms the curve has reached about 0.68, which leaves
    // an opacity of about 0.057 of the initial 0.18.
    setOpacity(activeOpacity * (1 - easeOut().valueForProgress(progress)));
    // Whichever task gets here first ends the fade and cancels both, so no further step is due.
    if (progress >= 1) {
        setOpacity(0);
        fadeLoop_ = nullptr;
        frames_.cancel();
        end_.cancel();
    }
}

void SettingsHighlight::setOpacity(double opacity) {
    if (opacity_ != opacity) {
        opacity_ = opacity;
        update();
    }
}

bool SettingsHighlight::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    if (watched == parent() && event->type() == QEvent::ChildAdded) {
        // New content of the block stays in front.
        lower();
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsHighlight::paintEvent(QPaintEvent*) {
    if (opacity_ <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(accentColor(palette()), opacity_));
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}

} // namespace velmora
