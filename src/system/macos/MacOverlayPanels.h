#pragma once

#include "system/OverlayPanels.h"

namespace velmora {
class MainLoop;
}

namespace velmora::macos {

/// Borderless, non-activating panels at the screen saver's level, black and click-through, on
/// every space and beside full-screen windows. Their fades run in AppKit's animation context.
class MacOverlayPanels : public OverlayPanels {
public:
    /// The loop outlives the panels.
    explicit MacOverlayPanels(MainLoop& loop) : loop_(loop) {}

    std::unique_ptr<OverlayPanel> makePanel(const Rect& frame) override;

private:
    MainLoop& loop_;
};

} // namespace velmora::macos
