/*
 * Maps each power role to a symbol and a tile colour, and paints the two together as a fixed
 * square widget. `paintEvent` goes through the same two functions that other views can call, so a
 * role changed there changes everywhere at once. The colour is resolved against the widget's
 * palette at each paint, while the symbol is white in both appearances.
 */
#include "ui/PowerRoleTile.h"

#include "ui/Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora {

QString powerRoleSymbol(PowerRole role) {
    switch (role) {
    case PowerRole::battery:
        return QStringLiteral("battery.75");
    case PowerRole::powerBank:
        return QStringLiteral("battery.100.bolt");
    case PowerRole::wall:
        return QStringLiteral("powerplug.fill");
    }
    // A value that matches no case looks like the battery; `powerRoleTileColor` falls back to the
    // same role, so symbol and colour still agree.
    return QStringLiteral("battery.75");
}

SystemColor powerRoleTileColor(PowerRole role) {
    switch (role) {
    case PowerRole::battery:
        return SystemColor::green;
    case PowerRole::powerBank:
        return SystemColor::orange;
    case PowerRole::wall:
        return SystemColor::blue;
    }
    return SystemColor::green;
}

PowerRoleTile::PowerRoleTile(PowerRole role, int size, int symbolSize, double cornerRadius,
                             QWidget* parent)
    : QWidget(parent),
      role_(role),
      size_(size),
      symbolSize_(symbolSize),
      cornerRadius_(cornerRadius) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(size, size);
}

void PowerRoleTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(0, 0, size_, size_);
    QPainterPath shape;
    shape.addRoundedRect(tile, cornerRadius_, cornerRadius_);
    painter.fillPath(shape, systemGradient(powerRoleTileColor(role_), palette(), tile));
    const QSize symbol(symbolSize_, symbolSize_);
    // Asked for at the screen's pixel ratio, so that the symbol stays sharp on a dense display.
    const QPixmap drawing =
        symbolPixmap(powerRoleSymbol(role_), symbol, Qt::white, devicePixelRatioF());
    // Divided as a floating-point number to stay centred: a symbol of 13 on a tile of 20 starts at
    // 3.5.
    const QPointF corner((size_ - symbolSize_) / 2.0, (size_ - symbolSize_) / 2.0);
    // The source is the pixmap's full pixel rectangle, which may be larger than the logical square
    // that it fills.
    painter.drawPixmap(QRectF(corner, QSizeF(symbol)), drawing, QRectF(drawing.rect()));
}

} // namespace velmora
