#pragma once

#include "model/PowerPreferences.h"
#include "support/Duration.h"
#include "support/Geometry.h"
#include "system/Displays.h"

#include <map>
#include <optional>
#include <vector>

namespace velmora {

/// How long a display has been left alone.
struct BlankingDelay {
    /// When the display was first seen idle; nothing while it is in use.
    std::optional<Duration> idleSince;

    bool operator==(const BlankingDelay&) const = default;
};

/// The idle time of each display that may be covered, and the rule that turns it into the opacity
/// of the display's panel. A plain value that asks the system nothing, so that the rule can be
/// tried on its own.
struct DisplayDimming {
    /// A screen as one evaluation sees it.
    struct Screen {
        DisplayID displayID = 0;
        Rect frame;
        bool isBuiltin = false;
        /// Active, awake and in no mirror set.
        bool isUsable = false;

        bool operator==(const Screen&) const = default;
    };

    /// All that one evaluation looks at.
    struct Situation {
        /// In the window system's order.
        std::vector<Screen> screens;
        DisplayID sidecarID = 0;
        DimmingTarget target = DimmingTarget::both;
        /// The display of the screen that has the keyboard focus.
        DisplayID mainDisplayID = 0;
        DimmingSchedule schedule;
        Point pointer;
        /// Time since a fixed moment, such as the system's start.
        Duration now{};
    };

    /// The opacity, from 0 for clear to 1 for black, of the panel of every display that may be
    /// covered now. Starts and ends idle times on the way, and forgets those of the displays that
    /// may not be covered.
    std::map<DisplayID, double> opacities(const Situation& situation);

    /// The idle time of each display that was a candidate in the last evaluation.
    std::map<DisplayID, BlankingDelay> delays;

    bool operator==(const DisplayDimming&) const = default;

private:
    double opacityOf(const Screen& screen, const Situation& situation);
};

} // namespace velmora
