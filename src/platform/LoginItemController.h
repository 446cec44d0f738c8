#pragma once

#include "support/Logger.h"
#include "system/LoginItemService.h"
#include "system/SettingsStorage.h"

#include <QObject>
#include <QString>

#include <optional>

namespace velmora {

/// Keeps the application as the user's login item: registers or unregisters it on request, shows
/// the status and the last failure to the General pane, and remembers in the user defaults that
/// the first-run default has been applied. It sees a change made in the system settings only at
/// its next refresh. Main thread.
class LoginItemController : public QObject {
    Q_OBJECT

public:
    using Status = LoginItemService::Status;

    /// Bool in the user defaults: launch at login has once been turned on, or was found on.
    static inline const QString defaultAppliedKey = QStringLiteral("launchAtLoginDefaultApplied");

    /// Reads the status once.
    LoginItemController(LoginItemService& service, SettingsStorage& defaults,
                        QObject* parent = nullptr);

    LoginItemService& service() const { return service_; }
    SettingsStorage& defaults() const { return defaults_; }

    /// As last read from the service.
    Status status() const { return status_; }
    /// Why the last change failed; nothing after a success or a change of status.
    const std::optional<QString>& lastError() const { return lastError_; }

    /// Reads the status again. A new status clears the last error.
    void refresh();
    /// Registers or unregisters the item unless it already is so. Pending approval counts as
    /// registered, and is no failure: the status tells the user what to do.
    void setEnabled(bool enabled);

    /// At every start: the first time that the application runs from an Applications folder, turns
    /// launch at login on; then logs the item's status.
    void applyLaunchDefault(bool installedInApplications);

signals:
    void statusChanged();
    void lastErrorChanged();

private:
    bool isRegistered() const;
    bool defaultApplied() const;
    void setLastError(std::optional<QString> error);

    LoginItemService& service_;
    SettingsStorage& defaults_;
    Status status_;
    std::optional<QString> lastError_;
    const Logger logger_{"Application"};
};

} // namespace velmora
