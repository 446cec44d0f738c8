#pragma once

#include "app/IdleDisplayBlanker.h"
#include "app/SingleInstanceLock.h"
#include "model/DeviceDescriptors.h"
#include "platform/HeadlessDisplay.h"
#include "platform/MacBookTilt.h"
#include "platform/USBNames.h"
#include "platform/USBPort.h"
#include "platform/VPNMonitor.h"
#include "settings/SettingsSelection.h"
#include "support/Lifetime.h"
#include "support/Logger.h"
#include "support/MainLoop.h"
#include "support/Subscription.h"
#include "system/Application.h"
#include "system/StatusBar.h"
#include "system/System.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QStyle;

namespace velmora {

class AutoConnectCoordinator;
class ConfigurationProfile;
class ConnectionMenuRows;
class ConfigurationStore;
class LoginItemController;
class MenuBarSettings;
class PowerModeMenu;
class PowerSettings;
class PowerSourceMonitor;
class SettingsWindowController;
class SidecarClient;
class USBDeviceMonitor;
struct MenuRequests;
struct PowerSource;

/// The application: it decides at launch whether this process may run, creates and wires every
/// long-lived service, forwards the session, screen, USB, VPN, power and Sidecar events to them,
/// and owns the status item with its menu. It owns everything that lives as long as the process.
/// Main thread.
class AppDelegate : public ApplicationDelegate {
public:
    /// The menu bar keeps the item's place under this name.
    static constexpr auto statusItemAutosaveName = "TabulonStatusItem";
    /// Any value, empty included, means the process only hosts tests.
    static constexpr auto testHostVariable = "XCTestConfigurationFilePath";
    static constexpr Duration unlockRecheckDelay = 500ms;

    /// `arguments` are the process's, the program's path first. Starts nothing.
    AppDelegate(const System& system, QStringList arguments, std::int64_t processID);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The application's life.

    void applicationDidFinishLaunching(const std::optional<LaunchEvent>& event) override;
    bool applicationShouldHandleReopen() override;
    void applicationWillTerminate() override;

    /// An open-application event that was not sent for a login or service item.
    static bool isInteractiveLaunch(const std::optional<LaunchEvent>& event);

    // Services.

    void startServices(std::shared_ptr<ConfigurationProfile> profile);
    /// Idempotent.
    void stopServices();

    // Session, screen and Sidecar events.

    void observeSessionNotifications();
    void sessionDidLock();
    void sessionDidUnlock();
    void checkSession();
    void sidecarStateChanged();
    void screenParametersDidChange();
    /// The status menu is about to open.
    void menuNeedsUpdate();

    // Status item and settings.

    void setUpStatusItem();
    void updateStatusItemVisibility();
    void refreshStatusItem();
    void updateBlankerDisplay();
    void rebuildStatusMenu();
    /// Opens the settings window on `pane` (none keeps its pane), revealing `target`. The window
    /// is made on the first request and kept for the life of the process.
    void presentSettings(std::optional<SettingsPaneKind> pane,
                         std::optional<SettingsTarget> target);
    /// Opens `pane` on the target of `kind` for the device `fingerprint`; on no target without one.
    void presentSettings(SettingsPaneKind pane, SettingsTarget::Kind kind,
                         const std::optional<QString>& fingerprint);
    void presentMenuBarIconSettings();
    /// Hands the current services to the settings window, when there is one.
    void refreshSettingsServices();
    void quitApplication();

    // What the launch left behind, for the status menu, the settings window and tests.

    AutoConnectCoordinator* coordinator() const { return coordinator_.get(); }
    MenuBarSettings* menuBarSettings() const { return menuBarSettings_.get(); }
    PowerSettings* powerSettings() const { return powerSettings_.get(); }
    StatusItem* statusItem() const { return statusItem_.get(); }
    QMenu* statusMenu() const { return statusMenu_.get(); }
    ConnectionMenuRows* connectionRows() const { return connectionRows_.get(); }
    IdleDisplayBlanker& blanker() { return blanker_; }
    const SingleInstanceLock& instanceLock() const { return instanceLock_; }
    LoginItemController& loginItemController();
    /// Null until settings were first presented.
    SettingsWindowController* settingsWindow() const { return settingsWindow_.get(); }

private:
    const QString& appBundleIdentifier() const;
    bool isOnReadOnlyVolume() const;
    void offerInstallationThenTerminate(bool interactive);
    bool acquireInstanceLock();
    bool isEarlierBuildRunning(std::optional<std::int32_t> installerProcessID) const;
    void presentAfterLaunch(bool presentInitialDevices, bool interactive);

    void coordinatorDidChange();
    void vpnStateDidChange(bool vpnActive);
    void powerSettingsDidChange();
    void powerSourceDidChange(const PowerSource& source);
    void usbDevicesDidChange(const std::vector<USBDeviceDescriptor>& devices);
    std::vector<USBDeviceDescriptor> startUSBMonitoring();
    bool readSessionLock() const;

    MenuRequests menuRequests();
    void openStatusMenu();
    QAction* addMenuItem(const QString& title, std::function<void()> action);
    QAction* makeSettingsMenuItem();
    /// All three objects that the panes work on, or none.
    std::optional<SettingsServices> settingsServices() const;

    const Logger logger_{"Application"};
    const System& system_;
    const QStringList arguments_;
    const std::int64_t processID_;
    const QString bundleIdentifier_;

    std::unique_ptr<StatusItem> statusItem_;
    /// Outlives the menu that draws with it.
    std::unique_ptr<QStyle> statusMenuStyle_;
    std::unique_ptr<QMenu> statusMenu_;
    std::shared_ptr<ConfigurationProfile> profile_;
    std::unique_ptr<MenuBarSettings> menuBarSettings_;
    std::unique_ptr<ConnectionMenuRows> connectionRows_;
    VPNMonitor vpnMonitor_;
    std::unique_ptr<SidecarClient> sidecar_;
    std::unique_ptr<ConfigurationStore> store_;
    std::unique_ptr<AutoConnectCoordinator> coordinator_;
    const BuiltInUSBPorts builtInPorts_;
    std::unique_ptr<USBDeviceMonitor> usbMonitor_;
    std::unique_ptr<LoginItemController> loginItemController_;
    IdleDisplayBlanker blanker_;
    std::unique_ptr<PowerSettings> powerSettings_;
    std::unique_ptr<PowerModeMenu> powerModeMenu_;
    std::unique_ptr<PowerSourceMonitor> powerMonitor_;
    SingleInstanceLock instanceLock_;
    const MacIdentity macIdentity_;
    MacBookTilt tilt_;
    /// Read on first use, by the settings window.
    const USBNames usbNames_;
    /// Goes before the services and the login item that its panes use.
    std::unique_ptr<SettingsWindowController> settingsWindow_;

    std::vector<Subscription> sessionObservers_;
    std::vector<Subscription> sidecarObservers_;
    Subscription screenObserver_;
    Task unlockRecheck_;
    Lifetime lifetime_;
};

} // namespace velmora
