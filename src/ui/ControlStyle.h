#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace velmora {

/// The corner radius of push buttons, pop-up buttons and text fields.
inline constexpr int controlCornerRadius = 5;

/// Gives the controls of `root` and of everything inside it, sheets included, the Mac's shapes:
/// push buttons, pop-up buttons and text fields, rounded and lightly outlined, the default button
/// in the accent colour, a pop-up with its chevrons on an accent square, a disabled control dimmed
/// in its own shape. Colours come from the palette in use, and follow it when it changes.
void applyControlStyle(QWidget& root);

/// Draws the title of `button` in red, styled or not, as a button that destroys something is.
void markAsDestructive(QPushButton& button);

} // namespace velmora
