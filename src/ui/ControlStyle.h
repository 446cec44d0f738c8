#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace velmora {

/// Gives the push buttons and pop-up buttons of `root` and of everything inside it, sheets
/// included, the Mac's shapes: rounded, lightly outlined, the default button in the accent colour,
/// a pop-up with its chevrons on an accent square. Colours come from the palette in use.
void applyControlStyle(QWidget& root);

/// Draws the title of `button` in red, styled or not, as a button that destroys something is.
void markAsDestructive(QPushButton& button);

} // namespace velmora
