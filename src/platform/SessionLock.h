#pragma once

#include "system/LoginSession.h"

namespace velmora {

/// Whether the login session is locked now: its screen is locked, or the session is not on the
/// console (another user has switched in). Without a session dictionary it counts as unlocked.
bool isSessionLocked(const LoginSession& session);

} // namespace velmora
