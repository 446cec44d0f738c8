#include "app/IdleDisplayBlanker.h"

namespace velmora {
namespace {

bool dims(const DimmingSchedule& schedule) {
    return schedule.dimAfter > 0;
}

/// The display of the screen with the keyboard focus.
std::optional<DisplayID> mainDisplay(const Displays& displays) {
    const std::optional<Screen> main = displays.mainScreen();
    return main ? main->displayID : std::nullopt;
}

/// Without a session dictionary there is no telling whether the screen is locked. A lock key
/// that is not a boolean does not count.
bool mayBeLocked(const LoginSession& session) {
    const Value dictionary = session.currentDictionary();
    return !dictionary.asDictionary() || dictionary["CGSSessionScreenIsLocked"].asBool() == true;
}

} // namespace

IdleDisplayBlanker::IdleDisplayBlanker(MainLoop& loop, const Displays& displays,
                                       const LoginSession& session, OverlayPanels& panels)
    : loop_(loop), displays_(displays), session_(session), overlayPanels_(panels) {}

void IdleDisplayBlanker::setSidecarID(std::optional<DisplayID> display) {
    if (display == sidecarID_) {
        return;
    }
    sidecarID_ = display;
    restart();
}

void IdleDisplayBlanker::configure(const PowerPreferences& preferences) {
    const DimmingSchedule schedule = preferences.schedule();
    const DimmingTarget target = preferences.dimmingTarget();
    if (schedule == schedule_ && target == target_) {
        return;
    }
    const bool dimmedBefore = dims(schedule_);
    schedule_ = schedule;
    target_ = target;
    if (dims(schedule_) != dimmedBefore) {
        restart();
        return;
    }
    if (timer_.isPending()) {
        update();
    }
}

void IdleDisplayBlanker::restart() {
    timer_.cancel();
    hideAllPanels();
    if (!sidecarID_ || !dims(schedule_)) {
        return;
    }
    timer_ = loop_.every(tickInterval, tickTolerance, [this] { update(); });
    update();
}

void IdleDisplayBlanker::hideAllPanels() {
    dimming_.delays.clear();
    // A panel leaves the screen, without a fade, when it is dropped.
    panels_.clear();
}

void IdleDisplayBlanker::update() {
    // Nothing is covered on a locked screen, or without knowing which display the user works on.
    const std::optional<DisplayID> main = mainDisplay(displays_);
    if (!sidecarID_ || !main || mayBeLocked(session_)) {
        hideAllPanels();
        return;
    }
    const std::vector<DisplayDimming::Screen> screens = dimmingScreens();
    const std::map<DisplayID, double> opacities = dimming_.opacities({
        .screens = screens,
        .sidecarID = *sidecarID_,
        .target = target_,
        .mainDisplayID = *main,
        .schedule = schedule_,
        .pointer = displays_.pointerLocation(),
        .now = loop_.now(),
    });
    dropPanelsOutside(opacities);
    for (const DisplayDimming::Screen& screen : screens) {
        if (const auto found = opacities.find(screen.displayID); found != opacities.end()) {
            showOpacity(screen, found->second);
        }
    }
}

std::vector<DisplayDimming::Screen> IdleDisplayBlanker::dimmingScreens() const {
    std::vector<DisplayDimming::Screen> screens;
    for (const Screen& screen : displays_.screens()) {
        if (!screen.displayID) {
            continue;
        }
        const DisplayID display = *screen.displayID;
        screens.push_back({
            .displayID = display,
            .frame = displays_.bounds(display),
            .isBuiltin = displays_.isBuiltin(display),
            .isUsable = displays_.isActive(display) && !displays_.isInMirrorSet(display) &&
                        !displays_.isAsleep(display),
        });
    }
    return screens;
}

void IdleDisplayBlanker::dropPanelsOutside(const std::map<DisplayID, double>& opacities) {
    std::erase_if(panels_, [&](const auto& entry) { return !opacities.contains(entry.first); });
}

void IdleDisplayBlanker::showOpacity(const DisplayDimming::Screen& screen, double opacity) {
    auto found = panels_.find(screen.displayID);
    if (found == panels_.end()) {
        // A display that stays clear needs no panel yet.
        if (opacity <= 0) {
            return;
        }
        found =
            panels_.emplace(screen.displayID, DimmingPanel{overlayPanels_.makePanel(screen.frame)})
                .first;
    }
    DimmingPanel& panel = found->second;
    // Most ticks change nothing, and a fade restarted at every tick would never end.
    if (panel.targetOpacity == opacity) {
        return;
    }
    panel.targetOpacity = opacity;
    if (opacity > 0 && !panel.window->isVisible()) {
        panel.window->orderFront();
    }
    fade(screen.displayID, panel, opacity);
}

void IdleDisplayBlanker::fade(DisplayID display, DimmingPanel& panel, double opacity) {
    const Duration duration = opacity == 0 ? fadeOutDuration : fadeInDuration;
    // The panel, and with it this completion, goes before the blanker does.
    panel.window->animateAlpha(opacity, duration, [this, display] { orderOutIfFaded(display); });
}

void IdleDisplayBlanker::orderOutIfFaded(DisplayID display) {
    const auto found = panels_.find(display);
    if (found == panels_.end()) {
        return;
    }
    // Kept off screen for the next time its display goes idle. A panel told to darken again since
    // this fade began stays on screen.
    const DimmingPanel& panel = found->second;
    if (panel.targetOpacity == 0 && panel.window->alpha() == 0) {
        panel.window->orderOut();
    }
}

} // namespace velmora
