#include "settings/DimmingInForce.h"

namespace velmora {

DimmingInForce dimmingInForce(const PowerPreferences& preferences) {
    const DimmingSchedule schedule = preferences.schedule();
    DimmingInForce inForce{.role = preferences.effectiveRole()};
    // The blanker takes a delay below one second for never, which a hand-edited store can hold.
    if (schedule.dimAfter < 1) {
        return inForce;
    }
    inForce.dimAfter = schedule.dimAfter;
    if (schedule.blackAfter >= 1) {
        inForce.blackAfter = schedule.blackAfter;
    }
    return inForce;
}

} // namespace velmora
