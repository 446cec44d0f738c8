#pragma once

#include <QRect>
#include <QRegion>
#include <QString>

class QPushButton;
class QWidget;

namespace velmora {

/// The corner radius of push buttons, pop-up buttons and text fields.
inline constexpr int controlCornerRadius = 5;
/// The corner radius of an open pop-up list, as of the Mac's menus.
inline constexpr int listCornerRadius = 6;

/// Gives the controls of `root` and of everything inside it the Mac's shapes and manners: push
/// buttons, pop-up buttons and their open lists, text fields and tooltips, the default button in
/// the accent colour, a pop-up with its chevrons on an accent square, a disabled control dimmed in
/// its own shape, and the focus ring around whichever of them the keyboard has reached. Colours
/// come from the palette in use, and follow it when it changes. Every window of the application
/// (the settings, each sheet and alert) is such a root.
void applyControlStyle(QWidget& root);

/// `rect` with its corners rounded by `radius`: the shape to cut a window to whose face is drawn
/// rounded, as a window is square and would show its corners.
QRegion roundedRegion(const QRect& rect, int radius);

/// `frame` moved as little as it takes to lie within `area`, as a window that opens beside a
/// control, a list or a tooltip, must stay on its screen; one larger than `area` starts at its
/// top left.
QRect movedWithin(QRect frame, const QRect& area);

/// Draws the title of `button` in red, styled or not, as a button that destroys something is.
void markAsDestructive(QPushButton& button);

} // namespace velmora
