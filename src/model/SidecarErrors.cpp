/*
 * Turns the failures of the Sidecar bridge and of single requests into localized text.
 */
#include "model/SidecarErrors.h"

#include "model/UIString.h"

namespace velmora {

QString SidecarBridgeError::errorDescription() const {
    switch (kind) {
    case Kind::frameworkUnavailable:
        return localized(UIString::frameworkUnavailable);
    case Kind::missingClass:
        return localized(UIString::missingClass, {{"name", name}});
    case Kind::missingSelector:
        return localized(UIString::missingSelector, {{"name", name}});
    case Kind::signatureMismatch:
        return localized(UIString::signatureMismatch, {{"name", name}});
    case Kind::malformedResponse:
        return localized(UIString::malformedResponse, {{"name", name}});
    case Kind::managerUnavailable:
        return localized(UIString::managerUnavailable);
    case Kind::deviceNotFound:
        return localized(UIString::deviceNotFound);
    }
    // Reached only with a value outside the enum. The switch has no default, so a compiler can
    // warn when a new kind lacks its case.
    return {};
}

QString SidecarOperationError::displayMessage() const {
    // Checked first, so the hint to unlock wins even over a message from the framework.
    if (code == deviceLockedCode) {
        return localized(UIString::unlockRetry);
    }
    return message.isEmpty() ? localized(UIString::connectionFailed) : message;
}

} // namespace velmora
