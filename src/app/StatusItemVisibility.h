#pragma once

#include "model/MenuBarSettings.h"

namespace velmora {

class AutoConnectCoordinator;

/// Whether the status item is shown under `visibility` now. Without a coordinator nothing is
/// detected or connected, so only `always` shows it.
bool showsStatusItem(MenuBarSettings::Visibility visibility,
                     const AutoConnectCoordinator* coordinator);

} // namespace velmora
