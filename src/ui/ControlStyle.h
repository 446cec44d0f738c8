#pragma once

#include <QString>

class QWidget;

namespace velmora {

/// Gives the push buttons and pop-up buttons of `root` and of everything inside it, sheets
/// included, the Mac's shapes: rounded, lightly outlined, the default button in the accent colour,
/// a pop-up with its chevrons on an accent square. Colours come from the palette in use.
void applyControlStyle(QWidget& root);

} // namespace velmora
