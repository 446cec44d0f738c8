/*
 * Draws a ring of spokes whose darkest one moves on by one place each frame. Showing the widget
 * starts a repeating task on the environment's loop that advances the phase and asks for a
 * repaint; hiding it cancels the task but keeps the phase, so the next showing goes on from there.
 */
#include "ui/ActivityIndicator.h"

#include "ui/Environment.h"
#include "ui/Palette.h"

#include <QPainter>

namespace velmora {
namespace {

constexpr double spokeWidthRatio = 0.09;
/// Where a spoke starts and ends, as parts of the radius.
constexpr double spokeInnerRatio = 0.5;
constexpr double spokeOuterRatio = 0.9;
constexpr double darkestSpoke = 0.8;
constexpr double faintestSpoke = 0.18;

} // namespace

ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ActivityIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const UiEnvironment* environment = UiEnvironment::of(this);
    // A further show event while the task runs must not restart it.
    if (!environment || frames_.isPending()) {
        return;
    }
    // Twelve frames of 83ms make a turn in about a second.
    frames_ = environment->loop().every(frameInterval, frameInterval, [this] {
        phase_ = (phase_ + 1) % spokes;
        update();
    });
}

void ActivityIndicator::hideEvent(QHideEvent* event) {
    frames_.cancel();
    QWidget::hideEvent(event);
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor base = labelColor(palette());
    const double radius = side / 2.0;
    QPen pen(base, side * spokeWidthRatio, Qt::SolidLine, Qt::RoundCap);
    painter.translate(radius, radius);
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // The spoke at the phase is the darkest; those behind it fade.
        const int behind = (phase_ - spoke + spokes) % spokes;
        // Runs from 1 at the phase to 0.18 at 11 places behind, which the factor below brings to
        // 0.8 and 0.144. At phase 2, spoke 5 is (2 - 5 + 12) % 12 = 9 behind.
        const double opacity = 1.0 - (1.0 - faintestSpoke) * behind / (spokes - 1);
        pen.setColor(withOpacity(base, opacity * darkestSpoke));
        painter.setPen(pen);
        // Each spoke is drawn pointing up, from 4 to 7.2 above the centre; the rotation after it
        // turns the next one 30 degrees clockwise.
        painter.drawLine(QPointF(0, -radius * spokeInnerRatio),
                         QPointF(0, -radius * spokeOuterRatio));
        painter.rotate(360.0 / spokes);
    }
}

} // namespace velmora
