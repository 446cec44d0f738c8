#include "system/macos/MacLoginItemService.h"

#include "system/macos/AutoreleasePool.h"
#include "system/macos/FoundationObjects.h"
#include "system/macos/SystemErrors.h"

namespace velmora::macos {
namespace {

id serviceClass() {
    return classNamed("SMAppService");
}

id mainAppService() {
    return send<id()>(serviceClass(), "mainAppService");
}

/// Sends one of the service's BOOL (NSError**) messages.
std::optional<SystemError> perform(const char* message) {
    const AutoreleasePool pool;
    id error = nullptr;
    if (send<BOOL(id*)>(mainAppService(), message, &error)) {
        return std::nullopt;
    }
    return error ? systemError(error) : unreportedError();
}

} // namespace

LoginItemService::Status MacLoginItemService::status() const {
    const AutoreleasePool pool;
    // SMAppServiceStatus, an NSInteger, numbers its cases as Status does.
    switch (send<long()>(mainAppService(), "status")) {
    case 0:
        return Status::notRegistered;
    case 1:
        return Status::enabled;
    case 2:
        return Status::requiresApproval;
    default:
        return Status::notFound;
    }
}

std::optional<SystemError> MacLoginItemService::registerItem() {
    return perform("registerAndReturnError:");
}

std::optional<SystemError> MacLoginItemService::unregisterItem() {
    return perform("unregisterAndReturnError:");
}

void MacLoginItemService::openSystemSettingsLoginItems() {
    send<void()>(serviceClass(), "openSystemSettingsLoginItems");
}

} // namespace velmora::macos
