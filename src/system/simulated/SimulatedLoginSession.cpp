/*
 * Answers session queries with a dictionary built afresh from three flags; one mutex covers the
 * setters and the reader, so each answer reflects a single moment.
 */
#include "system/simulated/SimulatedLoginSession.h"

namespace velmora {

Value SimulatedLoginSession::currentDictionary() const {
    const std::lock_guard lock(mutex_);
    // No session gives an empty Value, not a dictionary; the lock and console flags keep their
    // settings meanwhile.
    if (missing_) {
        return {};
    }
    Value::Dictionary dictionary{{"kCGSSessionOnConsoleKey", onConsole_},
                                 {"kCGSSessionUserNameKey", "me"}};
    // The system adds the lock key only while the screen is locked.
    if (locked_) {
        dictionary["CGSSessionScreenIsLocked"] = true;
    }
    return dictionary;
}

void SimulatedLoginSession::setLocked(bool locked) {
    const std::lock_guard lock(mutex_);
    locked_ = locked;
}

void SimulatedLoginSession::setOnConsole(bool onConsole) {
    const std::lock_guard lock(mutex_);
    onConsole_ = onConsole;
}

void SimulatedLoginSession::setMissing(bool missing) {
    const std::lock_guard lock(mutex_);
    missing_ = missing;
}

} // namespace velmora
