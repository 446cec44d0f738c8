#pragma once

#include "model/AppStatus.h"
#include "system/StatusBar.h"

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

class QPainter;

namespace velmora {

/// The status item's tablet glyph, drawn in code, whose inner mark tells the connection state at
/// a glance.
namespace StatusIcon {

/// The glyph's look. It also colours the dot of the menu's status row.
enum class Style {
    /// The tablet's outline and its bar.
    idle,
    /// Three dots inside: something is under way.
    busy,
    /// A check mark inside.
    connected,
    /// An exclamation mark inside.
    attention,
    /// A solid orange tablet with the bar and an exclamation mark cut out: a VPN may stand in the
    /// way of the connection.
    warning,
};

/// In points; the menu bar centres it in the item.
inline constexpr QSizeF size{20, 18};
/// The menu bar of every Mac that Sidecar runs on is drawn at twice the point size.
inline constexpr double menuBarPixelRatio = 2;

/// The warning style whatever the status while `warning` is set: that is, while the menu shows
/// its VPN warning row.
Style style(const AppStatus& status, bool warning);

/// The system's orange, shared by the warning glyph and the menu rows.
const QColor& warningColor();

/// The glyph of `style` at `devicePixelRatio`. A template image in black, which the menu bar
/// tints, for every style but the warning, which keeps its orange. `description` is what
/// VoiceOver reads for the item.
StatusImage image(const QString& description, Style style,
                  double devicePixelRatio = menuBarPixelRatio);

/// Draws the glyph of `style` in `color` into the `size` box at the painter's origin, y downwards.
/// The painter's scale to device pixels decides how the marks are aligned to them.
void draw(QPainter& painter, Style style, const QColor& color);

} // namespace StatusIcon

} // namespace velmora
