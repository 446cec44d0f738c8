#include "system/simulated/SimulatedLoginItemService.h"

#include "system/simulated/PropertyListFile.h"

#include <cstdint>
#include <utility>

namespace velmora {
namespace {

constexpr auto serviceErrorDomain = "SMAppServiceErrorDomain";

/// Where the simulated Mac keeps the user's login items: a file of the system's own, outside the
/// application's settings, so that a registration outlives the application as it does on a Mac.
constexpr auto loginItemsFile =
    "/Library/Application Support/com.apple.backgroundtaskmanagementagent/LoginItems.plist";
/// An item's status, numbered as the system numbers it.
constexpr auto statusKey = "Status";

/// The status that the system numbers so; any other number reads as not registered, as an
/// application without an entry does.
LoginItemService::Status statusNumbered(std::int64_t number) {
    using Status = LoginItemService::Status;
    for (const Status status : {Status::enabled, Status::requiresApproval, Status::notFound}) {
        if (number == static_cast<std::int64_t>(status)) {
            return status;
        }
    }
    return Status::notRegistered;
}

} // namespace

SimulatedLoginItemService::SimulatedLoginItemService(const QString& home, QString bundleIdentifier)
    : path_(home + loginItemsFile),
      bundleIdentifier_(std::move(bundleIdentifier)),
      status_(readStatus()) {}

LoginItemService::Status SimulatedLoginItemService::readStatus() const {
    const Value::Dictionary items = PropertyListFile::readDictionary(path_);
    const auto item = items.find(bundleIdentifier_);
    const Value::Dictionary* entry = item == items.end() ? nullptr : item->second.asDictionary();
    if (!entry) {
        return Status::notRegistered;
    }
    const auto found = entry->find(statusKey);
    const std::optional<std::int64_t> number =
        found == entry->end() ? std::nullopt : found->second.asInteger();
    return number ? statusNumbered(*number) : Status::notRegistered;
}

void SimulatedLoginItemService::store(Status status) {
    status_ = status;
    if (path_.isEmpty()) {
        return;
    }
    // The other applications' items stay as they are.
    Value::Dictionary items = PropertyListFile::readDictionary(path_);
    if (status == Status::notRegistered) {
        items.erase(bundleIdentifier_);
    } else {
        items[bundleIdentifier_] =
            Value::Dictionary{{statusKey, static_cast<std::int64_t>(status)}};
    }
    PropertyListFile::write(path_, items, "the login items");
}

void SimulatedLoginItemService::setStatus(Status status) {
    store(status);
}

std::optional<SystemError> SimulatedLoginItemService::registerItem() {
    calls_.push_back(Call::registerItem);
    switch (registerOutcome_) {
    case RegisterOutcome::enable:
        store(Status::enabled);
        return std::nullopt;
    case RegisterOutcome::requireApproval:
        store(Status::requiresApproval);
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
    store(Status::notRegistered);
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
