/*
 * Paints a device's symbol in the accent colour, centred on a rounded, faintly tinted tile of
 * fixed size. The colour is read from the palette at each paint, so a palette change shows with
 * the next one.
 */
#include "settings/devices/DeviceIcon.h"

#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

namespace velmora {
namespace {

/// The system symbols are drawn a little larger than the font size that they are set in.
constexpr double symbolScale = 1.2;

} // namespace

DeviceIcon::DeviceIcon(QString symbol, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DeviceIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = accentColor(palette());
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(tile, withOpacity(accent, tintOpacity));

    // The box is 23 * 1.2 = 27.6, rounded to 28, which leaves (44 - 28) / 2 = 8 on each side of
    // the tile.
    const int box = static_cast<int>(std::lround(symbolPointSize * symbolScale));
    const QPixmap drawing = symbolPixmap(symbol_, {box, box}, accent, devicePixelRatioF());
    const QRectF target((width() - box) / 2.0, (height() - box) / 2.0, box, box);
    painter.drawPixmap(target, drawing, QRectF(drawing.rect()));
}

} // namespace velmora
