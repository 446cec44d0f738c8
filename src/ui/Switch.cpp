/*
 * Draws a sliding switch on top of the toolkit's checkable button, which keeps the on and off
 * state and handles clicks and keys. `paintEvent` passes the widget's state and its centred track
 * to `paint`, which takes all that it draws from its arguments. The track's height sets the corner
 * radius, the knob and its inset, so the three sizes keep the same look.
 */
#include "ui/Switch.h"

#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velmora {
namespace {

constexpr double knobInsetRatio = 0.1;
constexpr double offTrackOpacity = 0.12;
constexpr double disabledOpacity = 0.5;

} // namespace

Switch::Switch(Size size, QWidget* parent) : QAbstractButton(parent), size_(size) {
    setCheckable(true);
    // Reached with the Tab key only; a click toggles the switch without taking the focus from
    // another control.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
}

Switch::Switch(const QString& label, Size size, QWidget* parent) : Switch(size, parent) {
    setAccessibleName(label);
}

QSize Switch::trackSize(Size size) {
    switch (size) {
    case Size::regular:
        return {38, 22};
    case Size::small:
        return {32, 18};
    case Size::mini:
        return {26, 15};
    }
    return {38, 22};
}

QSize Switch::sizeHint() const {
    return trackSize(size_);
}

void Switch::paint(QPainter& painter, const QRectF& track, bool on, bool enabled, bool rightToLeft,
                   const QPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette.color(QPalette::WindowText);
    QColor fill = on ? accentColor(palette) : withOpacity(text, offTrackOpacity);
    if (!enabled) {
        // The opacities multiply: a disabled off track ends at 0.12 * 0.5 = 0.06 of the text
        // colour's own alpha.
        fill = withOpacity(fill, disabledOpacity);
    }
    const double radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    if (!on) {
        // The Mac's off track carries a faint inner edge.
        painter.setPen(QPen(withOpacity(text, 0.06), 1));
        painter.setBrush(Qt::NoBrush);
        // Moved in by half the pen's width, so that the line lies wholly inside the track.
        painter.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    }

    // A track of 38 by 22 gives an inset of 2.2 and a knob of 17.6, which starts at 2.2 on the
    // left or at 18.2 on the right. The lower bound of 1 keeps an edge visible on very low tracks.
    const double inset = std::max(1.0, track.height() * knobInsetRatio);
    const double knob = track.height() - 2 * inset;
    // On means the right end, unless the layout runs right to left, where the ends swap.
    const bool trailing = on != rightToLeft;
    const double x = trailing ? track.right() - inset - knob : track.left() + inset;
    const QRectF knobRect(x, track.top() + inset, knob, knob);
    // A soft shadow under the knob.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, enabled ? 40 : 20));
    // Half a unit larger all round and half a unit lower, the shadow is level with the knob's top
    // and shows 1 below it.
    painter.drawEllipse(knobRect.translated(0, 0.5).adjusted(-0.5, -0.5, 0.5, 0.5));
    QColor knobColor(isDark(palette) && !on ? QColor(0xd8d8d8) : QColor(Qt::white));
    // Disabled overrides the choice above, whether the switch is on or off.
    if (!enabled) {
        knobColor = isDark(palette) ? QColor(0x9a9a9a) : QColor(0xf6f6f6);
    }
    painter.setBrush(knobColor);
    painter.drawEllipse(knobRect);
    painter.restore();
}

// Centres the track when a layout makes the widget larger than its size hint.
QRectF Switch::trackRect() const {
    const QSize track = trackSize(size_);
    return {QPointF((width() - track.width()) / 2.0, (height() - track.height()) / 2.0),
            QSizeF(track)};
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, trackRect(), isChecked(), isEnabled(), isRightToLeft(), palette());
}

} // namespace velmora
