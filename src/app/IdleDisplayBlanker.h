#pragma once

#include "app/DisplayDimming.h"
#include "model/PowerPreferences.h"
#include "support/Duration.h"
#include "support/MainLoop.h"
#include "system/Displays.h"
#include "system/LoginSession.h"
#include "system/OverlayPanels.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

/// While an iPad is a Sidecar display, covers the display that the user leaves alone with a
/// black panel that lets clicks through: dimmed after the schedule's dim delay, black after the
/// further black delay. Which displays it may cover is the dimming target. Main thread.
class IdleDisplayBlanker {
public:
    static constexpr Duration tickInterval = 400ms;
    /// Lets the system share the tick's wake-up with other timers.
    static constexpr Duration tickTolerance = 80ms;
    static constexpr Duration fadeInDuration = 800ms;
    /// Short, so that a display comes back as soon as the user turns to it.
    static constexpr Duration fadeOutDuration = 160ms;

    /// Idle, with the schedule of the default power preferences and the target `both`.
    IdleDisplayBlanker(MainLoop& loop, const Displays& displays, const LoginSession& session,
                       OverlayPanels& panels);
    IdleDisplayBlanker(const IdleDisplayBlanker&) = delete;
    IdleDisplayBlanker& operator=(const IdleDisplayBlanker&) = delete;

    /// The Sidecar display that it watches; nothing while it is idle.
    std::optional<DisplayID> sidecarID() const { return sidecarID_; }
    /// Starts again from nothing when the display differs from the one watched.
    void setSidecarID(std::optional<DisplayID> display);

    const DimmingSchedule& schedule() const { return schedule_; }
    DimmingTarget target() const { return target_; }
    /// Adopts the schedule and target of `preferences`. Idle times carry over unless dimming is
    /// switched on or off.
    void configure(const PowerPreferences& preferences);

    /// Stops, takes every panel away, and starts again when there is a display to watch and a
    /// schedule that dims.
    void restart();
    /// One evaluation, as each tick runs it.
    void update();
    /// Forgets every idle time and takes every panel off screen at once.
    void hideAllPanels();

private:
    /// A display's panel and the opacity that it was last told to reach.
    struct DimmingPanel {
        std::unique_ptr<OverlayPanel> window;
        double targetOpacity = 0;
    };

    std::vector<DisplayDimming::Screen> dimmingScreens() const;
    void dropPanelsOutside(const std::map<DisplayID, double>& opacities);
    void showOpacity(const DisplayDimming::Screen& screen, double opacity);
    void fade(DisplayID display, DimmingPanel& panel, double opacity);
    void orderOutIfFaded(DisplayID display);

    MainLoop& loop_;
    const Displays& displays_;
    const LoginSession& session_;
    OverlayPanels& overlayPanels_;

    std::optional<DisplayID> sidecarID_;
    /// Pending exactly while the blanker is active.
    Task timer_;
    DisplayDimming dimming_;
    std::map<DisplayID, DimmingPanel> panels_;
    DimmingSchedule schedule_ = PowerPreferences{}.schedule();
    DimmingTarget target_ = DimmingTarget::both;
};

} // namespace velmora
