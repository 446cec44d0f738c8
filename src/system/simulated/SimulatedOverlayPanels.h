#pragma once

#include "support/Duration.h"
#include "support/Geometry.h"
#include "system/Displays.h"
#include "system/OverlayPanels.h"

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class MainLoop;

/// The overlay panels of the simulated Mac. It keeps each panel's frame, visibility and alpha,
/// and the fade under way, for the console and the window to show; a fade ends on the main loop's
/// clock once its duration has passed. A panel lies on the display that holds its middle.
///
/// Main thread. Its panels may outlive it, but not the loop.
class SimulatedOverlayPanels : public OverlayPanels {
public:
    /// A panel as the window server holds it.
    struct Panel {
        Rect frame;
        bool visible = false;
        /// At this moment, part of the way through a fade.
        double alpha = 0;
        /// Where the fade under way ends, and how long it takes in all.
        std::optional<double> fadingTo;
        Duration fadeDuration{};

        bool operator==(const Panel&) const = default;
    };

    SimulatedOverlayPanels(MainLoop& loop, const Displays& displays);
    ~SimulatedOverlayPanels() override;

    std::unique_ptr<OverlayPanel> makePanel(const Rect& frame) override;

    /// The panels that exist, the oldest first.
    std::vector<Panel> panels() const;
    /// The opacity that the panel on `display` has or is fading to; 0 when none is on screen.
    double dim(DisplayID display) const;

private:
    class Window;
    struct Windows;

    MainLoop& loop_;
    const Displays& displays_;
    const std::shared_ptr<Windows> windows_;
};

} // namespace velmora
