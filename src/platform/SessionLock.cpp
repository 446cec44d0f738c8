/*
 * Reads the session dictionary once and tests the screen-lock flag before the console flag, taking
 * an absent console flag for unlocked.
 */
#include "platform/SessionLock.h"

namespace velmora {

bool isSessionLocked(const LoginSession& session) {
    const Value dictionary = session.currentDictionary();
    if (!dictionary.asDictionary()) {
        return false;
    }
    if (dictionary["CGSSessionScreenIsLocked"].asBool() == true) {
        return true;
    }
    const auto onConsole = dictionary["kCGSSessionOnConsoleKey"].asBool();
    return onConsole && !*onConsole;
}

} // namespace velmora
