#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPalette>
#include <QRectF>

namespace velmora {

// The system's named colours, each in its light and its dark form. Which form applies follows
// from the palette that a widget draws with, so that one widget serves both appearances.

enum class Appearance { light, dark };

/// The colours that the Mac names and the settings use for tiles and marks.
enum class SystemColor { gray, blue, indigo, green, orange, red };

/// Dark palettes have a dark window.
bool isDark(const QPalette& palette);
Appearance appearance(const QPalette& palette);

QColor systemColor(SystemColor color, const QPalette& palette);
/// The user's accent colour: the palette's highlight.
QColor accentColor(const QPalette& palette);
/// The text colours: primary, secondary and tertiary labels.
QColor labelColor(const QPalette& palette);
QColor secondaryLabelColor(const QPalette& palette);
QColor tertiaryLabelColor(const QPalette& palette);
/// The thin lines between blocks and around group boxes.
QColor separatorColor(const QPalette& palette);
QColor windowBackgroundColor(const QPalette& palette);
/// The sidebar's material, a shade apart from the window background.
QColor sidebarBackgroundColor(const QPalette& palette);
/// The fill and outline of a group box on the window background.
QColor groupBoxFillColor(const QPalette& palette);
QColor groupBoxBorderColor(const QPalette& palette);
/// A faint fill behind previews and wells.
QColor quaternaryFillColor(const QPalette& palette);
/// `color` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor color, double opacity);

/// The system's gradient of `color` over `rect`: a touch lighter at the top.
QLinearGradient systemGradient(SystemColor color, const QPalette& palette, const QRectF& rect);

/// A whole palette in the Mac's colours for one appearance, with the system blue as accent, for
/// drawing a view in a chosen appearance; on a Mac the system's own palette applies.
QPalette standardPalette(Appearance appearance);

} // namespace velmora
