#include "app/DisplayDimming.h"

#include <algorithm>

namespace velmora {
namespace {

using Screen = DisplayDimming::Screen;
using Situation = DisplayDimming::Situation;

constexpr double clear = 0;
constexpr double black = 1;

const Screen* findScreen(const std::vector<Screen>& screens, DisplayID display) {
    const auto found = std::ranges::find(screens, display, &Screen::displayID);
    return found == screens.end() ? nullptr : &*found;
}

/// The Mac's own display: the built-in one; without one, the display beside the iPad when there
/// are just the two, else the first screen unless that is the iPad. A desktop Mac with several
/// monitors has no better way to tell which of them the user thinks of as the Mac's.
const Screen* macDisplay(const std::vector<Screen>& screens, DisplayID sidecarID) {
    const auto builtin = std::ranges::find(screens, true, &Screen::isBuiltin);
    if (builtin != screens.end()) {
        return &*builtin;
    }
    if (screens.size() == 2) {
        const Screen& first = screens.front();
        return first.displayID != sidecarID ? &first : &screens.back();
    }
    return screens.front().displayID != sidecarID ? &screens.front() : nullptr;
}

/// Whether the displays are in a state that the rule can be sure of. When in doubt nothing is
/// covered: a panel over the only screen, or over the display the user works on, would be worse
/// than one left off.
bool isUnambiguous(const Situation& situation) {
    const Screen* sidecar = findScreen(situation.screens, situation.sidecarID);
    return situation.screens.size() >= 2 &&
           findScreen(situation.screens, situation.mainDisplayID) && sidecar && sidecar->isUsable &&
           !sidecar->isBuiltin;
}

/// The displays that the target allows to be covered, the iPad first.
std::vector<const Screen*> candidates(const Situation& situation) {
    if (!isUnambiguous(situation)) {
        return {};
    }
    const Screen* sidecar = findScreen(situation.screens, situation.sidecarID);
    const Screen* mac = macDisplay(situation.screens, situation.sidecarID);
    const bool macMayBeCovered = mac && mac->isUsable;
    switch (situation.target) {
    case DimmingTarget::iPad:
        return {sidecar};
    case DimmingTarget::both:
        return macMayBeCovered ? std::vector{sidecar, mac} : std::vector{sidecar};
    case DimmingTarget::mac:
        return macMayBeCovered ? std::vector{mac} : std::vector<const Screen*>{};
    }
    return {};
}

/// Input other than the pointer is not watched: the keyboard's display is the main one.
bool isInUse(const Screen& screen, const Situation& situation) {
    return screen.displayID == situation.mainDisplayID ||
           screen.frame.contains(situation.pointer) || situation.schedule.dimAfter <= 0;
}

double opacityAfter(double idleSeconds, const DimmingSchedule& schedule) {
    const double sinceDimPoint = idleSeconds - static_cast<double>(schedule.dimAfter);
    if (sinceDimPoint < 0) {
        return clear;
    }
    if (schedule.blackAfter > 0 && sinceDimPoint >= static_cast<double>(schedule.blackAfter)) {
        return black;
    }
    return static_cast<double>(schedule.dimLevel) / 100;
}

} // namespace

std::map<DisplayID, double> DisplayDimming::opacities(const Situation& situation) {
    std::map<DisplayID, double> result;
    for (const Screen* candidate : candidates(situation)) {
        result[candidate->displayID] = opacityOf(*candidate, situation);
    }
    std::erase_if(delays, [&](const auto& entry) { return !result.contains(entry.first); });
    return result;
}

double DisplayDimming::opacityOf(const Screen& screen, const Situation& situation) {
    BlankingDelay& delay = delays[screen.displayID];
    if (isInUse(screen, situation)) {
        delay.idleSince.reset();
        return clear;
    }
    const Duration start = delay.idleSince.value_or(situation.now);
    delay.idleSince = start;
    return opacityAfter(toSeconds(situation.now - start), situation.schedule);
}

} // namespace velmora
