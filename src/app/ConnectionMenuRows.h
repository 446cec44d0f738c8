#pragma once

#include "app/DeviceMenu.h"
#include "app/MenuRowViews.h"
#include "coordinator/AutoConnectCoordinator.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QWidgetAction>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class PowerModeMenu;

/// The rows of the status menu that report and steer the connection: the status line, the pair
/// row, the VPN warning and a device menu for each paired iPad. At most one iPad, the inline
/// one, shows its commands directly in the menu; the others have submenus. It also composes the
/// status description that the status item shows as its tooltip. Main thread.
class ConnectionMenuRows : public QObject {
    Q_OBJECT

public:
    ConnectionMenuRows(AutoConnectCoordinator& coordinator, MenuRequests requests,
                       QObject* parent = nullptr);
    ~ConnectionMenuRows() override;

    /// The status line: the status row, or the plain retry item while a device is paused. When
    /// one replaces the other, it takes the other's place in the menu.
    QAction* status() const { return pausedRetry_ ? retryItem_ : statusItem_; }
    QAction* pairIPad() const { return pairIPad_; }
    QWidgetAction* warning() const { return warning_; }
    ConnectionStatusRow& statusRow() const { return *statusRow_; }
    QAction* deviceSeparator() const { return deviceSeparator_; }
    QAction* otherDevicesSeparator() const { return otherDevicesSeparator_; }
    QAction* otherDevicesHeader() const { return otherDevicesHeader_; }
    const std::optional<QString>& inlineDeviceID() const { return inlineDeviceID_; }
    std::vector<DeviceMenu*> deviceMenus() const;
    /// The status lines, joined with line feeds.
    const QString& statusDescription() const { return statusDescription_; }
    /// The VPN warning row is shown: the status icon then shows its warning style too.
    bool showsWarning() const { return warning_->isVisible(); }

    /// Brings every row and the status description up to date.
    void update(bool vpnActive);
    /// Appends the separators, the power-mode rows when there are any, and the device menus.
    void install(QMenu& menu, PowerModeMenu* powerModeMenu);

    /// The paired iPad whose commands stand directly in the menu.
    std::optional<PairedDevice> inlineDevice() const;
    void insertDeviceMenus(QMenu& menu, const std::optional<QString>& inlineID);
    /// What the device menus put into the menu, in device order.
    std::vector<QAction*> deviceMenuItems() const;

    /// Retries the paused device, while it is still the one that the retry item names.
    void retry();

private:
    /// Deleted only once control is back in the event loop: a rebuild may happen inside a click
    /// on one of its own rows.
    struct DeleteLater {
        void operator()(QObject* object) const { object->deleteLater(); }
    };
    using DeviceMenuPointer = std::unique_ptr<DeviceMenu, DeleteLater>;

    /// The device menus no longer match the paired devices or the inline one.
    bool deviceMenusOutdated(const std::optional<PairedDevice>& inlineDevice) const;
    void rebuildDeviceMenus(QMenu& menu, const std::optional<PairedDevice>& inlineDevice);
    /// How a device's title is written: in full, or as a menu row shows it.
    using DeviceTitle = QString (*)(const PairedDevice&, const AutoConnectCoordinator&);
    /// The status line's title for `status`, naming the inline one of several devices.
    QString statusTitle(const AppStatus& status, const std::optional<PairedDevice>& inlined,
                        DeviceTitle deviceTitle) const;
    std::optional<QString> statusDetail(const AppStatus& status,
                                        const std::optional<PairedDevice>& inlined) const;
    /// `shownTitle` is the title with the names in it cut short for the menu.
    void updateStatusLine(const QString& title, const QString& shownTitle,
                          const std::optional<QString>& detail,
                          const std::optional<QString>& statusDevice);
    bool pairRowHidden() const;
    void showStatusLine(bool retry);

    AutoConnectCoordinator& coordinator_;
    MenuRequests requests_;
    QWidgetAction* statusItem_;
    ConnectionStatusRow* statusRow_;
    QAction* retryItem_;
    bool pausedRetry_ = false;
    QAction* pairIPad_;
    QWidgetAction* warning_;
    std::vector<DeviceMenuPointer> deviceMenus_;
    std::optional<QString> inlineDeviceID_;
    QAction* deviceSeparator_;
    QAction* otherDevicesSeparator_;
    QAction* otherDevicesHeader_;
    QString statusDescription_;
};

} // namespace velmora
