/*
 * Compares the simulated displays with the last snapshot reported and posts the screen-parameters
 * notification when they differ. Settling runs the loop before each comparison, so a change made
 * in answer to one report is found in the next round; advancing time settles after each step.
 */
#include "system/simulated/SimulatedWindowServer.h"

#include "support/MainLoop.h"
#include "system/Notifications.h"
#include "system/simulated/SimulatedMac.h"

#include <algorithm>
#include <utility>

namespace velmora {
namespace {

/// About how often a running program's loop would have come round.
constexpr Duration step = 100ms;

} // namespace

SimulatedWindowServer::SimulatedWindowServer(MainLoop& loop, SimulatedMac& mac)
    : loop_(loop), mac_(mac), known_(mac.displays().snapshot()) {}

void SimulatedWindowServer::settle() {
    constexpr int maximumRounds = 16;
    loop_.settle();
    // Displays that still change after 16 reports are left until the next call.
    for (int round = 0; round < maximumRounds; ++round) {
        std::vector<SimulatedDisplay> displays = mac_.displays().snapshot();
        if (displays == known_) {
            return;
        }
        known_ = std::move(displays);
        mac_.notifications().post(Notifications::Center::process,
                                  NotificationName::didChangeScreenParameters);
        loop_.settle();
    }
}

void SimulatedWindowServer::advance(Duration duration) {
    const Duration end = loop_.now() + duration;
    while (loop_.now() < end) {
        // The last step is cut to what remains: 250ms passes as 100, 100 and 50.
        loop_.advance(std::min(end - loop_.now(), step));
        settle();
    }
}

} // namespace velmora
