#pragma once

#include "system/LoginItemService.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace velmora {

/// The simulated Mac's login items, as far as they concern the application. It answers register
/// and unregister calls as it is told, and records every call. As on a Mac, the registration
/// outlives the program: it is kept in a file of the system's in the user's Library, which holds
/// the status of each application's item under its bundle identifier.
class SimulatedLoginItemService : public LoginItemService {
public:
    /// How register calls turn out from now on.
    enum class RegisterOutcome {
        enable,
        /// The user turned the item off in the system settings: the call fails, and the item
        /// waits for their approval.
        requireApproval,
        /// The call fails with the failure set, and nothing changes.
        fail,
    };
    enum class Call { registerItem, unregisterItem, openSystemSettingsLoginItems };

    /// Login items that last as long as this object, for a test that needs no disk.
    SimulatedLoginItemService() = default;
    /// The login item of `bundleIdentifier` among those of the user whose home is `home`. A
    /// missing or damaged file reads as not registered.
    SimulatedLoginItemService(const QString& home, QString bundleIdentifier);

    /// The file that keeps the registrations; empty when they are kept in memory only.
    const QString& path() const { return path_; }

    Status status() const override { return status_; }
    std::optional<SystemError> registerItem() override;
    std::optional<SystemError> unregisterItem() override;
    void openSystemSettingsLoginItems() override;

    /// As the user or the system changes it behind the application's back.
    void setStatus(Status status);
    void setRegisterOutcome(RegisterOutcome outcome) { registerOutcome_ = outcome; }
    /// From now on every unregister call fails with `error`, until it is given nothing.
    void setUnregisterFailure(std::optional<SystemError> error) {
        unregisterFailure_ = std::move(error);
    }

    /// What a failing register call reports.
    static SystemError registerFailure();
    /// What a register call reports when the item waits for approval.
    static SystemError approvalFailure();

    /// Every call so far, in order.
    const std::vector<Call>& calls() const { return calls_; }

private:
    Status readStatus() const;
    void store(Status status);

    QString path_;
    QString bundleIdentifier_;
    Status status_ = Status::notRegistered;
    RegisterOutcome registerOutcome_ = RegisterOutcome::enable;
    std::optional<SystemError> unregisterFailure_;
    std::vector<Call> calls_;
};

/// The status as the console's `state` names it: "notRegistered", "enabled", "requiresApproval"
/// or "notFound".
QString consoleName(LoginItemService::Status status);

} // namespace velmora
