/*
 * Paints a small filled circle whose colour stands for one of three tones. `setTone` only stores
 * the tone and asks for a repaint; the colour is looked up in `paintEvent`, so it follows the
 * palette in force at that moment.
 */
#include "ui/StatusDot.h"

#include "ui/Accessibility.h"
#include "ui/Palette.h"

#include <QPainter>

namespace velmora {

StatusDot::StatusDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(diameter, diameter);
    // Clicks on the dot go to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(*this);
}

void StatusDot::setTone(Tone tone) {
    if (tone_ != tone) {
        tone_ = tone;
        update();
    }
}

QColor StatusDot::color(Tone tone, const QPalette& palette) {
    switch (tone) {
    case Tone::connected:
        return systemColor(SystemColor::green, palette);
    case Tone::attached:
        return systemColor(SystemColor::orange, palette);
    case Tone::absent:
        return secondaryLabelColor(palette);
    }
    // A value outside the three tones is drawn in the same grey as `absent`.
    return secondaryLabelColor(palette);
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(tone_, palette()));
    // Centred in whatever height the row gives it, so that it sits on a line of text.
    const QRectF circle(0, (height() - diameter) / 2.0, diameter, diameter);
    painter.drawEllipse(circle);
}

} // namespace velmora
