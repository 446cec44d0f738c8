/*
 * Each change to the login item sits between two reads of the service's status: the first decides
 * whether a call is needed, the second shows what the call achieved. Signals go out only when the
 * cached status or error differs from the new one. A stored flag, written by setEnabled, keeps the
 * launch default from being applied again.
 */
#include "platform/LoginItemController.h"

#include <utility>

namespace velmora {

LoginItemController::LoginItemController(LoginItemService& service, SettingsStorage& defaults,
                                         QObject* parent)
    : QObject(parent), service_(service), defaults_(defaults), status_(service.status()) {}

void LoginItemController::refresh() {
    const Status status = service_.status();
    if (status == status_) {
        return;
    }
    status_ = status;
    emit statusChanged();
    setLastError(std::nullopt);
}

void LoginItemController::setEnabled(bool enabled) {
    refresh();
    std::optional<SystemError> failure;
    if (enabled && !isRegistered()) {
        failure = service_.registerItem();
    } else if (!enabled && isRegistered()) {
        failure = service_.unregisterItem();
    }
    // A changed status clears the last error here, so the failure waits in a local and is stored
    // only afterwards.
    refresh();
    // A registration that waits for the user's approval has done what the program can do; only
    // a failure that leaves it unregistered keeps the default to be tried at the next launch.
    if (failure && status_ != Status::requiresApproval) {
        setLastError(failure->description);
        return;
    }
    setLastError(std::nullopt);
    // Set after a successful switch-off too, so that a later launch does not turn the item back
    // on.
    defaults_.set(true, defaultAppliedKey);
}

void LoginItemController::applyLaunchDefault(bool installedInApplications) {
    if (installedInApplications && !defaultApplied()) {
        setEnabled(true);
    }
    logger_.notice("Launch at Login enabled: %1, approval required: %2", status_ == Status::enabled,
                   status_ == Status::requiresApproval);
}

bool LoginItemController::isRegistered() const {
    return status_ == Status::enabled || status_ == Status::requiresApproval;
}

bool LoginItemController::defaultApplied() const {
    // A value that does not read as a boolean counts as not applied.
    return defaults_.object(defaultAppliedKey).asBool().value_or(false);
}

void LoginItemController::setLastError(std::optional<QString> error) {
    if (error == lastError_) {
        return;
    }
    lastError_ = std::move(error);
    emit lastErrorChanged();
}

} // namespace velmora
