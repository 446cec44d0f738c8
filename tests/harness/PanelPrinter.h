#pragma once

#include "system/simulated/SimulatedOverlayPanels.h"

#include <ostream>

namespace velmora {

/// How GoogleTest shows a simulated dimming panel in a failure.
inline void PrintTo(const SimulatedOverlayPanels::Panel& panel, std::ostream* stream) {
    const Rect& frame = panel.frame;
    *stream << '(' << frame.x << ", " << frame.y << ", " << frame.width << " x " << frame.height
            << ") " << (panel.visible ? "visible" : "hidden") << " alpha " << panel.alpha;
    if (panel.fadingTo) {
        *stream << " fading to " << *panel.fadingTo << " in " << panel.fadeDuration.count()
                << " ms";
    }
}

} // namespace velmora
