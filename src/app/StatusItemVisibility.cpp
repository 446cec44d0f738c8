/*
 * Maps the chosen visibility and the coordinator's live state to shown or hidden, keeping nothing
 * between calls.
 */
#include "app/StatusItemVisibility.h"

#include "coordinator/AutoConnectCoordinator.h"

namespace velmora {

using Visibility = MenuBarSettings::Visibility;

bool showsStatusItem(Visibility visibility, const AutoConnectCoordinator* coordinator) {
    switch (visibility) {
    case Visibility::always:
        return true;
    case Visibility::whenDetected:
        return coordinator && coordinator->isDeviceDetected();
    case Visibility::whenConnected:
        return coordinator && !coordinator->connectedDevices().empty();
    case Visibility::never:
        return false;
    }
    // Only a value outside the enumeration gets here; it counts as shown.
    return true;
}

} // namespace velmora
