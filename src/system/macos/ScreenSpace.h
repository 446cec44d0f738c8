#pragma once

#include "support/Geometry.h"
#include "system/macos/api/CoreGraphics.h"

#include <QRect>

#include <cmath>

namespace velmora::macos {

// AppKit places windows in screen coordinates whose origin is the bottom-left corner of the screen
// with the menu bar, y upwards. The global display space, which CoreGraphics and Qt use, has its
// origin at the top-left corner of that same screen, y downwards. Both count in points, so only y
// differs, and it turns on the height of that screen.

/// The height of the screen with the menu bar, which is the first of AppKit's screens; 0 while
/// there is none. Main thread, in an autorelease pool.
double menuBarScreenHeight();

/// A frame of the global display space in AppKit's screen coordinates.
inline CGRect toScreenCoordinates(const Rect& frame, double menuBarScreenHeight) {
    return {{frame.x, menuBarScreenHeight - frame.maxY()}, {frame.width, frame.height}};
}

/// An AppKit frame in the global display space.
inline Rect fromScreenCoordinates(const CGRect& frame, double menuBarScreenHeight) {
    return {.x = frame.origin.x,
            .y = menuBarScreenHeight - (frame.origin.y + frame.size.height),
            .width = frame.size.width,
            .height = frame.size.height};
}

/// A frame of the global display space as Qt's whole points, which hold it. A status item lies
/// on whole points.
inline QRect toQRect(const Rect& frame) {
    const auto left = static_cast<int>(std::floor(frame.minX()));
    const auto top = static_cast<int>(std::floor(frame.minY()));
    const auto right = static_cast<int>(std::ceil(frame.maxX()));
    const auto bottom = static_cast<int>(std::ceil(frame.maxY()));
    return {left, top, right - left, bottom - top};
}

} // namespace velmora::macos
