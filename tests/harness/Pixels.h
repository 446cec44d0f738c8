#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdlib>

namespace velmora {

/// How many pixels of `area` in `image` are close to `color`: drawn in it, give or take the
/// antialiasing and the blending of its edges.
inline int pixelsNear(const QImage& image, const QRect& area, const QColor& color) {
    constexpr int tolerance = 40;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) < tolerance &&
                std::abs(pixel.green() - color.green()) < tolerance &&
                std::abs(pixel.blue() - color.blue()) < tolerance) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace velmora
