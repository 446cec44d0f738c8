#include "system/macos/MacApplication.h"

#include "support/MainLoop.h"
#include "system/macos/AutoreleasePool.h"
#include "system/macos/FoundationObjects.h"
#include "system/macos/api/AppKit.h"

namespace velmora::macos {

QString MacApplication::processName() const {
    const AutoreleasePool pool;
    const id information = send<id()>(classNamed("NSProcessInfo"), "processInfo");
    return qString(send<id()>(information, "processName"));
}

void MacApplication::setAccessoryActivationPolicy() {
    // The answer only says whether the policy changed, and an accessory that stays one has not.
    send<BOOL(long)>(sharedApplication(),
                     "setActivationPolicy:", NSApplicationActivationPolicyAccessory);
}

void MacApplication::activate() {
    send<void(BOOL)>(sharedApplication(), "activateIgnoringOtherApps:", BOOL(true));
}

void MacApplication::terminate() {
    loop_.post([] { send<void(id)>(sharedApplication(), "terminate:", nullptr); });
}

} // namespace velmora::macos
