#pragma once

#include <QPalette>
#include <QRectF>

#include <optional>

class QPainter;
class QWidget;

namespace velmora {

// The Mac's focus ring: a band of the accent colour around the shape of the control that the
// keyboard has reached. It is drawn outside the control, so that a row holding the control, which
// ends where the control ends, would cut it off if the control drew it itself: the ring is a widget
// of its own, above the control in the window or in the scrolled content that holds it.

/// The outline that a control's focus ring follows, in the control's own coordinates.
struct FocusShape {
    QRectF rect;
    double radius = 0;
};

/// How far the ring reaches beyond the shape.
inline constexpr double focusRingWidth = 3;

/// The shape of `control` for its ring: push buttons, pop-up buttons, text fields, tool buttons
/// and switches have one; none for a widget that draws its own ring or shows none.
std::optional<FocusShape> focusShape(const QWidget& control);

/// Paints the ring around `shape` in the accent colour of `palette`.
void paintFocusRing(QPainter& painter, const FocusShape& shape, const QPalette& palette);

/// From now on draws the ring around the control inside `root` that has the keyboard focus, while
/// the keyboard brought the focus there or the control is a text field, which takes the focus for
/// typing however it gets it: a click on a button or a pop-up shows no ring, as on a Mac.
void drawFocusRingsInside(QWidget& root);

} // namespace velmora
