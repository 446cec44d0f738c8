#include "system/simulated/SimulatedLoginItemService.h"

namespace velmora {
namespace {

constexpr auto serviceErrorDomain = "SMAppServiceErrorDomain";

} // namespace

std::optional<SystemError> SimulatedLoginItemService::registerItem() {
    calls_.push_back(Call::registerItem);
    switch (registerOutcome_) {
    case RegisterOutcome::enable:
        status_ = Status::enabled;
        return std::nullopt;
    case RegisterOutcome::requireApproval:
        status_ = Status::requiresApproval;
        return approvalFailure();
    case RegisterOutcome::fail:
        return registerFailure();
    }
    return std::nullopt;
}

std::optional<SystemError> SimulatedLoginItemService::unregisterItem() {
    calls_.push_back(Call::unregisterItem);
    if (unregisterFailure_) {
        return unregisterFailure_;
    }
    status_ = Status::notRegistered;
    return std::nullopt;
}

void SimulatedLoginItemService::openSystemSettingsLoginItems() {
    calls_.push_back(Call::openSystemSettingsLoginItems);
}

SystemError SimulatedLoginItemService::registerFailure() {
    return {serviceErrorDomain, 22, "Invalid argument"};
}

SystemError SimulatedLoginItemService::approvalFailure() {
    return {serviceErrorDomain, 1, "Operation not permitted"};
}

QString consoleName(LoginItemService::Status status) {
    switch (status) {
    case LoginItemService::Status::notRegistered:
        return "notRegistered";
    case LoginItemService::Status::enabled:
        return "enabled";
    case LoginItemService::Status::requiresApproval:
        return "requiresApproval";
    case LoginItemService::Status::notFound:
        return "notFound";
    }
    return "notRegistered";
}

} // namespace velmora
