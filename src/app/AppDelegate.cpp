/*
 * Takes a menu-bar application from launch to exit: it decides whether this process may run,
 * builds the services over one loaded profile, connects their callbacks and takes them down again.
 * The launch checks come before the status item and startServices, which fills the pointers that
 * later handlers test for null. Monitors and notifications report to coordinator_, and its
 * onChange then redraws the status item and chooses the display that blanker_ watches. Menus and
 * the settings window work on the same services, so stopServices takes those away from them first.
 * Callbacks wrapped by lifetime_.guard do nothing once the destructor has reset lifetime_.
 */
#include "app/AppDelegate.h"

#include "app/ApplicationInstaller.h"
#include "app/ConnectionMenuRows.h"
#include "app/DeviceMenu.h"
#include "app/PowerModeMenu.h"
#include "app/StatusIcon.h"
#include "app/StatusItemVisibility.h"
#include "app/StatusMenuStyle.h"
#include "coordinator/AutoConnectCoordinator.h"
#include "model/ConfigurationProfile.h"
#include "model/ConfigurationStore.h"
#include "model/MenuBarSettings.h"
#include "model/PowerSettings.h"
#include "model/UIString.h"
#include "platform/LoginItemController.h"
#include "platform/PowerSourceMonitor.h"
#include "platform/SessionLock.h"
#include "platform/SidecarClient.h"
#include "platform/USBDeviceMonitor.h"
#include "settings/SettingsWindowController.h"
#include "system/Bundle.h"
#include "system/FourCharCode.h"
#include "system/Notifications.h"
#include "system/SettingsStorage.h"
#include "system/Updater.h"
#include "system/Workspace.h"
#include "ui/Alerts.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QtGlobal>

#include <utility>

namespace velmora {
namespace {

// Apple event codes: the event of a plain open, then the two launch kinds that mean the system
// started the application and not a person.
constexpr std::uint32_t openApplicationEvent = fourCharCode("oapp");
constexpr std::uint32_t launchedAsLoginItem = fourCharCode("lgit");
constexpr std::uint32_t launchedAsServiceItem = fourCharCode("svit");

// The answer starts as the second button's, so only a press of the first button changes it. The
// button writes to a local by reference, which relies on the alert having ended before runAlert
// returns.
OfferAnswer askToInstall(const InstallationOffer& offer) {
    OfferAnswer answer = OfferAnswer::second;
    runAlert({.title = offer.message,
              .message = offer.information,
              .buttons = {{offer.firstButton, AlertButton::Role::normal,
                           [&answer] { answer = OfferAnswer::first; }},
                          {offer.secondButton, AlertButton::Role::cancel, {}}}});
    return answer;
}

} // namespace

// An empty bundle identifier is accepted here; it ends the process only when appBundleIdentifier
// is first asked for it.
AppDelegate::AppDelegate(const System& system, QStringList arguments, std::int64_t processID)
    : system_(system),
      arguments_(std::move(arguments)),
      processID_(processID),
      bundleIdentifier_(system.bundle.identifier()),
      vpnMonitor_(system.networkStore),
      builtInPorts_(system.registry),
      blanker_(system.loop, system.displays, system.session, system.overlayPanels),
      macIdentity_(MacIdentity::read(system.registry)),
      tilt_(system.loop, system.registry, system.hid),
      usbNames_(system.bundle) {}

AppDelegate::~AppDelegate() {
    // Callbacks that are still on their way find nothing to call.
    lifetime_.reset();
    // After an ordinary termination this is the second call; the service pointers are then already
    // empty and their steps are skipped.
    stopServices();
}

// Callers may rely on a non-empty result, as qFatal does not return. The lock file's path and the
// search for running copies both depend on it.
const QString& AppDelegate::appBundleIdentifier() const {
    if (bundleIdentifier_.isEmpty()) {
        qFatal("The application bundle has no identifier");
    }
    return bundleIdentifier_;
}

// ---- Launch ----

bool AppDelegate::isInteractiveLaunch(const std::optional<LaunchEvent>& event) {
    // No event, or one other than a plain open, counts as not interactive.
    if (!event || event->eventID != openApplicationEvent) {
        return false;
    }
    // An open event without a launch kind is a person's doing: "oapp" alone gives true, "oapp"
    // with "lgit" or "svit" gives false.
    return !event->launchKind || (*event->launchKind != launchedAsLoginItem &&
                                  *event->launchKind != launchedAsServiceItem);
}

void AppDelegate::applicationDidFinishLaunching(const std::optional<LaunchEvent>& event) {
    // In a test host the launch ends here, before the lock, the status item or any service is
    // touched.
    if (qEnvironmentVariableIsSet(testHostVariable)) {
        return;
    }
    system_.application.setAccessoryActivationPolicy();
    // Observed before the services exist; until then the handler finds no coordinator and no rows
    // to update.
    screenObserver_ = system_.notifications.observe(
        Notifications::Center::process, NotificationName::didChangeScreenParameters,
        lifetime_.guard([this] { screenParametersDidChange(); }));
    const bool interactive = isInteractiveLaunch(event);

    // Comes before the instance lock, so a copy on a read-only volume never holds the lock and can
    // offer installation while another instance runs.
    if (isOnReadOnlyVolume()) {
        offerInstallationThenTerminate(interactive);
        return;
    }
    // Present when the arguments name the process that installed this copy. It exempts that
    // process from the check for earlier builds, and makes this launch count as interactive when
    // the initial devices are considered.
    const std::optional<std::int32_t> installerProcessID =
        ApplicationInstaller::installerProcessID(arguments_);
    if (!acquireInstanceLock()) {
        system_.application.terminate();
        return;
    }
    // The lock stops only processes that take the same lock; this finds others with the same
    // bundle identifier that run without it.
    if (isEarlierBuildRunning(installerProcessID)) {
        logger_.notice("An earlier build is running; exiting");
        system_.application.terminate();
        return;
    }
    system_.updater.start();
    // Must come before startServices, whose closing refreshStatusItem does nothing without a
    // status item.
    setUpStatusItem();
    observeSessionNotifications();

    // A launch by the installer counts as interactive here, but presentAfterLaunch gets the plain
    // flag, so such a launch does not open the settings merely because the icon is hidden.
    const bool presentInitialDevices = ApplicationInstaller::shouldPresentInitialDevices(
        system_.files, system_.bundle.path(), interactive || installerProcessID.has_value(),
        system_.userDefaults);
    profile_ = ConfigurationProfile::load(system_.userDefaults, profile_);
    startServices(profile_);
    refreshSettingsServices();
    presentAfterLaunch(presentInitialDevices, interactive);
}

bool AppDelegate::isOnReadOnlyVolume() const {
    return ApplicationInstaller::isOnReadOnlyVolume(system_.files, system_.bundle.path());
}

void AppDelegate::offerInstallationThenTerminate(bool interactive) {
    // After the launch handler has returned, as the offer's alerts run event loops of their own.
    system_.loop.post(lifetime_.guard([this, interactive] {
        Application& application = system_.application;
        // A launch that no person asked for shows no alert and just quits.
        if (!interactive) {
            application.terminate();
            return;
        }
        const ApplicationInstaller::Services services{
            .loop = system_.loop,
            .files = system_.files,
            .codeSigning = system_.codeSigning,
            .workspace = system_.workspace,
            .application = application,
            .askToInstall = askToInstall,
            .showAlert = runWarning,
        };
        ApplicationInstaller::offerInstallation(services, system_.bundle.path(),
                                                [&application] { application.terminate(); });
    }));
}

// Has three outcomes: the lock is taken and stays with instanceLock_, another process holds it, or
// the attempt itself failed. The last two both return false and end the launch, but only a failure
// shows an alert.
bool AppDelegate::acquireInstanceLock() {
    const auto acquired = instanceLock_.acquire(
        SingleInstanceLock::lockFilePath(system_.files, appBundleIdentifier()));
    if (!acquired) {
        logger_.error("Unable to acquire the application lock: %1",
                      Private{acquired.error().description});
        runWarning(localized(UIString::startFailed), acquired.error().description);
        return false;
    }
    // The attempt worked and found the lock held, which is an ordinary second launch and so is
    // only logged.
    if (!*acquired) {
        logger_.notice("Another instance is already running; exiting");
        return false;
    }
    return true;
}

bool AppDelegate::isEarlierBuildRunning(std::optional<std::int32_t> installerProcessID) const {
    for (const RunningApplication& running :
         system_.workspace.runningApplications(appBundleIdentifier())) {
        // This process and its installer are expected to be running. With processID_ 500 and
        // installer 420, a list of 420, 500 and 300 leaves only 300 to be judged; an absent
        // installer matches no process.
        if (running.processID == processID_ || running.processID == installerProcessID) {
            continue;
        }
        // A copy that is still launching, or has already ended, does not count as running.
        if (running.isFinishedLaunching && !running.isTerminated) {
            return true;
        }
    }
    return false;
}

// Opens at most one settings pane: the initial devices win, and the return keeps the icon's
// settings from replacing them.
void AppDelegate::presentAfterLaunch(bool presentInitialDevices, bool interactive) {
    if (presentInitialDevices && coordinator_) {
        presentSettings(SettingsPaneKind::devices, std::nullopt);
        // Stored only on this path, so a launch without a coordinator does not mark the devices as
        // presented.
        system_.userDefaults.set(true, ApplicationInstaller::hasPresentedInitialDevicesKey);
        return;
    }
    // With the icon hidden, a person who opened the application would see nothing, so the pane
    // that holds the icon's setting is shown.
    if (statusItem_ && !statusItem_->isVisible() && interactive) {
        presentMenuBarIconSettings();
    }
}

// False means that the reopen has been dealt with here; true leaves it to the default handling.
bool AppDelegate::applicationShouldHandleReopen() {
    if (statusItem_ && !statusItem_->isVisible()) {
        presentMenuBarIconSettings();
        return false;
    }
    return true;
}

void AppDelegate::applicationWillTerminate() {
    // The observers go first, so that no lock, wake or screen notification reaches services that
    // are being taken down.
    sessionObservers_.clear();
    screenObserver_ = {};
    // Goes before the wait below: the coordinator, which was given the tilt reader, is gone by
    // then and asks for no further readings.
    stopServices();
    // A tilt reading under way restores the sensor's report interval before the process ends.
    tilt_.queue().sync([] {});
}

// ---- Services ----

LoginItemController& AppDelegate::loginItemController() {
    // Made on first use and then kept, even through stopServices. The settings window is given
    // this same object, so it must not be replaced while that window exists.
    if (!loginItemController_) {
        loginItemController_ =
            std::make_unique<LoginItemController>(system_.loginItem, system_.userDefaults);
    }
    return *loginItemController_;
}

bool AppDelegate::readSessionLock() const {
    return isSessionLocked(system_.session);
}

// Order matters throughout: each object is made after those it is built on, and callbacks are set
// before the monitors that call them start. The menu-bar settings, the power settings and the
// store all work on *profile_, so stopServices drops the profile after them.
void AppDelegate::startServices(std::shared_ptr<ConfigurationProfile> profile) {
    profile_ = std::move(profile);
    ConfigurationProfile& settings = *profile_;

    menuBarSettings_ = std::make_unique<MenuBarSettings>(settings);
    menuBarSettings_->onChange = lifetime_.guard([this] { updateStatusItemVisibility(); });
    powerSettings_ = std::make_unique<PowerSettings>(settings);
    powerModeMenu_ = std::make_unique<PowerModeMenu>(*powerSettings_, lifetime_.guard([this] {
        presentSettings(SettingsPaneKind::dimming, std::nullopt);
    }));

    loginItemController().applyLaunchDefault(
        ApplicationInstaller::isInstalledInApplications(system_.files, system_.bundle.path()));

    sidecar_ = std::make_unique<SidecarClient>(system_.loop, system_.runtime);
    store_ = std::make_unique<ConfigurationStore>(settings, ConfigurationStore::applicationKey,
                                                  ConfigurationStore::applicationAttemptLimitKey);
    const VirtualDisplayOwner owner{system_.application.processName(), appBundleIdentifier()};
    std::shared_ptr<HeadlessDisplay> headless = HeadlessDisplay::makeIfNeeded(
        macIdentity_, system_.loop, system_.displays, system_.runtime, owner);
    // Needs sidecar_ and store_ to exist already. Where tilt_ is not available readTilt is null,
    // which tells the coordinator that there is no reading to ask for.
    coordinator_ = std::make_unique<AutoConnectCoordinator>(AutoConnectCoordinator::Collaborators{
        .loop = system_.loop,
        .sidecar = *sidecar_,
        .store = *store_,
        .displays = system_.displays,
        .readSessionLock = [this] { return readSessionLock(); },
        .headless = std::move(headless),
        .readTilt = tilt_.isAvailable() ? tilt_.reader : nullptr,
    });
    connectionRows_ = std::make_unique<ConnectionMenuRows>(*coordinator_, menuRequests());
    // Set after connectionRows_ is made, because the handler's refreshStatusItem returns early
    // without the rows.
    coordinator_->onChange = lifetime_.guard([this] { coordinatorDidChange(); });

    // Set before start, so that a state reported while starting is not lost.
    vpnMonitor_.onChange =
        lifetime_.guard([this](bool vpnActive) { vpnStateDidChange(vpnActive); });
    vpnMonitor_.start();

    // The stored values are applied directly, as onChange covers only what changes from here on.
    blanker_.configure(powerSettings_->values());
    powerSettings_->onChange = lifetime_.guard([this] { powerSettingsDidChange(); });

    // Started after the power settings are connected: a reported source is written into them, and
    // their onChange passes the result on to the blanker and the power menu.
    powerMonitor_ = std::make_unique<PowerSourceMonitor>(
        system_.loop, system_.power, system_.registry,
        lifetime_.guard([this](const PowerSource& source) { powerSourceDidChange(source); }));
    powerMonitor_->start();

    // The framework posts from a thread of its own.
    const auto sidecarChanged = lifetime_.guard([this] { sidecarStateChanged(); });
    for (const char* name : {NotificationName::sidecarDevicesChanged,
                             NotificationName::sidecarConnectedDevicesChanged}) {
        // The posting thread only queues the call. The guard is tested when that call runs on the
        // loop, not on the framework's thread.
        sidecarObservers_.push_back(system_.notifications.observe(
            Notifications::Center::process, name,
            [&loop = system_.loop, sidecarChanged] { loop.post(sidecarChanged); }));
    }

    const std::vector<USBDeviceDescriptor> attached = startUSBMonitoring();
    // The devices present at the start come from the return value, later ones through
    // usbDevicesDidChange. After a failed start the list is empty, and the coordinator still
    // refreshes.
    if (coordinator_) {
        coordinator_->updateAttachedDevices(attached);
        coordinator_->refresh();
    }
    refreshStatusItem();
}

std::vector<USBDeviceDescriptor> AppDelegate::startUSBMonitoring() {
    // The monitor reports on its own queue.
    const auto devicesChanged = lifetime_.guard(
        [this](const std::vector<USBDeviceDescriptor>& devices) { usbDevicesDidChange(devices); });
    // The list is moved into the posted call, so the monitor's queue and the loop share no copy of
    // it.
    usbMonitor_ = std::make_unique<USBDeviceMonitor>(
        system_.loop, system_.registry, builtInPorts_, appBundleIdentifier(),
        [&loop = system_.loop, devicesChanged](std::vector<USBDeviceDescriptor> devices) {
            loop.post([devicesChanged, devices = std::move(devices)] { devicesChanged(devices); });
        });
    auto started = usbMonitor_->start();
    // A failure is logged and shown but does not stop the launch: the caller goes on with an empty
    // list and the other services run.
    if (!started) {
        const QString description = started.error().errorDescription();
        logger_.error("Unable to start USB monitoring: %1", Private{description});
        runWarning(localized(UIString::usbMonitoringUnavailable), description);
        return {};
    }
    return *started;
}

// Takes the services down in the reverse of their dependencies, users before what they use. It may
// run when only some services, or none, were started, so pointers are tested before they are
// called.
void AppDelegate::stopServices() {
    // The panes work on the services: they go first, leaving the About pane.
    if (settingsWindow_) {
        settingsWindow_->selection().update(std::nullopt);
    }
    sidecarObservers_.clear();
    // Built on the coordinator, so it goes first. Should the coordinator report a change while it
    // stops, refreshStatusItem then finds no rows and returns.
    connectionRows_.reset();
    if (coordinator_) {
        coordinator_->stop();
        coordinator_.reset();
    }
    store_.reset();
    vpnMonitor_.stop();
    if (powerMonitor_) {
        powerMonitor_->stop();
        powerMonitor_.reset();
    }
    if (powerSettings_) {
        // Cleared before the objects that the handler works with are released.
        powerSettings_->onChange = nullptr;
    }
    // The menu was made over *powerSettings_ and must not outlive it.
    powerModeMenu_.reset();
    powerSettings_.reset();
    menuBarSettings_.reset();
    profile_.reset();
    // Hides every panel of the display that it watched.
    blanker_.setSidecarID(std::nullopt);
    if (usbMonitor_) {
        // The stop runs on the monitor's own queue and is waited for, so that the monitor is no
        // longer working there when the next line destroys it.
        usbMonitor_->queue().sync([monitor = usbMonitor_.get()] { monitor->stop(); });
        usbMonitor_.reset();
    }
}

void AppDelegate::coordinatorDidChange() {
    refreshStatusItem();
    updateBlankerDisplay();
}

// The coordinator hears of the change first, so that the icon and its text are drawn from the
// status it arrives at.
void AppDelegate::vpnStateDidChange(bool vpnActive) {
    if (coordinator_) {
        coordinator_->vpnStateChanged(vpnActive);
    }
    refreshStatusItem();
}

// Runs for changes made in the settings or the menu and for those that powerSourceDidChange
// writes.
void AppDelegate::powerSettingsDidChange() {
    if (!powerSettings_) {
        return;
    }
    blanker_.configure(powerSettings_->values());
    if (powerModeMenu_) {
        powerModeMenu_->refresh();
    }
}

void AppDelegate::powerSourceDidChange(const PowerSource& source) {
    if (!powerSettings_) {
        return;
    }
    // Works on a copy and hands it back through setValues, so that a new power source takes the
    // same path as any other change of the settings.
    PowerPreferences values = powerSettings_->values();
    values.noteSource(source);
    powerSettings_->setValues(std::move(values));
}

void AppDelegate::usbDevicesDidChange(const std::vector<USBDeviceDescriptor>& devices) {
    if (!coordinator_) {
        return;
    }
    // The list is updated before either branch, as both work from it. Only with a paired device is
    // there something to evaluate; otherwise the coordinator just refreshes.
    coordinator_->updateAttachedDevices(devices);
    if (!coordinator_->pairedDevices().empty()) {
        coordinator_->evaluate(false);
    } else {
        coordinator_->refresh();
    }
}

// ---- Session, screen and Sidecar events ----

void AppDelegate::observeSessionNotifications() {
    using Center = Notifications::Center;
    // Ties a notification to a parameterless method of this class. The handles collect in
    // sessionObservers_, and clearing that list ends the observation.
    const auto observe = [this](Center center, const char* name, void (AppDelegate::*action)()) {
        sessionObservers_.push_back(system_.notifications.observe(
            center, name, lifetime_.guard([this, action] { (this->*action)(); })));
    };
    observe(Center::distributed, NotificationName::screenIsLocked, &AppDelegate::sessionDidLock);
    observe(Center::distributed, NotificationName::screenIsUnlocked,
            &AppDelegate::sessionDidUnlock);
    // A session switched out to another user counts as locked without asking the system.
    observe(Center::workspace, NotificationName::sessionDidResignActive,
            &AppDelegate::sessionDidLock);
    // Becoming active, or waking, does not show that the session is unlocked, so these three read
    // the actual state instead of assuming one.
    observe(Center::workspace, NotificationName::sessionDidBecomeActive,
            &AppDelegate::checkSession);
    observe(Center::workspace, NotificationName::didWake, &AppDelegate::checkSession);
    observe(Center::workspace, NotificationName::screensDidWake, &AppDelegate::checkSession);
}

void AppDelegate::sessionDidLock() {
    if (coordinator_) {
        coordinator_->setSessionLocked(true);
    }
}

// Believes the notification at once and checks afterwards. If the session still reads locked, the
// coordinator stays unlocked for unlockRecheckDelay and then gets whatever is read at that moment,
// which may be locked again.
void AppDelegate::sessionDidUnlock() {
    if (coordinator_) {
        coordinator_->setSessionLocked(false);
    }
    // The notification can come before the session itself reads unlocked: look once more.
    if (readSessionLock()) {
        unlockRecheck_ = system_.loop.after(unlockRecheckDelay, lifetime_.guard([this] {
            if (coordinator_) {
                coordinator_->setSessionLocked(readSessionLock());
            }
        }));
    }
}

void AppDelegate::checkSession() {
    if (coordinator_) {
        coordinator_->setSessionLocked(readSessionLock());
    }
}

void AppDelegate::sidecarStateChanged() {
    if (coordinator_) {
        coordinator_->refresh();
    }
}

// The coordinator settles its headless display and layout first, because the blanker's choice
// below depends on whether a virtual display is in use.
void AppDelegate::screenParametersDidChange() {
    if (coordinator_) {
        coordinator_->updateHeadless();
        coordinator_->syncLayoutConnection();
    }
    // Hides every panel of the display that it watched.
    blanker_.setSidecarID(std::nullopt);
    // Setting no display first is what forces a restart: the blanker starts again only for a
    // different display, and here the same one may have changed its size or place.
    updateBlankerDisplay();
    if (connectionRows_) {
        connectionRows_->update(vpnMonitor_.isConnected());
    }
}

void AppDelegate::menuNeedsUpdate() {
    if (coordinator_) {
        // Asked for before the rows are laid out, so that the menu opens with the present VPN
        // state.
        vpnMonitor_.refresh();
    }
    rebuildStatusMenu();
}

// ---- Status item ----

void AppDelegate::setUpStatusItem() {
    // A click does not open a menu fixed in advance: openStatusMenu rebuilds its contents each
    // time.
    statusItem_ = system_.statusBar.makeStatusItem(statusItemAutosaveName,
                                                   lifetime_.guard([this] { openStatusMenu(); }));
    statusMenu_ = std::make_unique<QMenu>();
    statusMenu_->setObjectName("statusMenu");
    // The menu shows no state column. The row widgets inside it keep the application style.
    statusMenuStyle_ = std::make_unique<StatusMenuStyle>();
    // QWidget::setStyle does not take ownership, so statusMenuStyle_ must live as long as the menu
    // uses it.
    statusMenu_->setStyle(statusMenuStyle_.get());
    // Ends the highlight that openStatusMenu sets, however the menu is closed.
    QObject::connect(statusMenu_.get(), &QMenu::aboutToHide, statusMenu_.get(),
                     lifetime_.guard([this] {
                         if (statusItem_) {
                             statusItem_->setHighlighted(false);
                         }
                     }));
    // No menu-bar settings are loaded yet at launch, so the item counts as visible; startServices
    // applies the stored choice.
    updateStatusItemVisibility();
}

void AppDelegate::openStatusMenu() {
    if (!statusItem_ || !statusMenu_) {
        return;
    }
    menuNeedsUpdate();
    statusItem_->setHighlighted(true);
    // popup returns at once, without waiting for a choice, which is why the highlight is not
    // removed here.
    statusMenu_->popup(statusItem_->frame().bottomLeft());
}

void AppDelegate::updateStatusItemVisibility() {
    if (!statusItem_) {
        return;
    }
    // Without settings the icon shows, so it is never hidden on the strength of a choice that has
    // not been read.
    const bool visible =
        !menuBarSettings_ || showsStatusItem(menuBarSettings_->visibility(), coordinator_.get());
    if (statusItem_->isVisible() == visible) {
        return;
    }
    // An open menu hangs from the icon and would otherwise stay behind without it.
    if (!visible && statusMenu_) {
        statusMenu_->close();
    }
    statusItem_->setVisible(visible);
}

void AppDelegate::refreshStatusItem() {
    if (!statusItem_ || !coordinator_ || !connectionRows_) {
        return;
    }
    // The rows must be updated first: the description and the warning used for the icon and the
    // tooltip are read from them.
    connectionRows_->update(vpnMonitor_.isConnected());
    const QString& description = connectionRows_->statusDescription();
    const bool warning = connectionRows_->showsWarning();
    statusItem_->setImage(
        StatusIcon::image(description, StatusIcon::style(coordinator_->status(), warning)));
    statusItem_->setToolTip(description);
    updateStatusItemVisibility();
}

void AppDelegate::updateBlankerDisplay() {
    // At most one display: that of the first paired device, in pairing order, that is connected and
    // allows dimming. A lookup that fails counts as no display, and so does a temporary display.
    std::optional<DisplayID> watched;
    if (coordinator_ && sidecar_ && !coordinator_->usingVirtualDisplay()) {
        for (const PairedDevice& device : coordinator_->pairedDevices()) {
            if (device.blankWhenInactive && coordinator_->isConnected(device)) {
                // The lookup gives a result that holds an optional, and valueOr turns a failure
                // into an empty one. The search ends here either way: if the second of three
                // devices is the first that qualifies and its lookup fails, the third is not
                // tried.
                watched = sidecar_->displayID(device.sidecarIdentifier).valueOr(std::nullopt);
                break;
            }
        }
    }
    // Starts again only for another display.
    blanker_.setSidecarID(watched);
}

// Needs statusMenu_ to exist. The new action is a child of the menu, which is how
// rebuildStatusMenu knows that it may delete it.
QAction* AppDelegate::addMenuItem(const QString& title, std::function<void()> action) {
    QAction* item = statusMenu_->addAction(title);
    QObject::connect(item, &QAction::triggered, item,
                     [guarded = lifetime_.guard(std::move(action))] { guarded(); });
    return item;
}

QAction* AppDelegate::makeSettingsMenuItem() {
    QAction* item = addMenuItem(localized(UIString::settingsMenu),
                                [this] { presentSettings(std::nullopt, std::nullopt); });
    // On macOS Qt takes ControlModifier as the Command key, so this is Command-comma; the quit
    // item's shortcut works the same way.
    item->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Comma));
    return item;
}

void AppDelegate::rebuildStatusMenu() {
    if (!statusMenu_) {
        return;
    }
    // A row may be rebuilt from inside its own click, so the old ones go once that is over.
    for (QAction* action : statusMenu_->actions()) {
        statusMenu_->removeAction(action);
        if (action->parent() == statusMenu_.get()) {
            action->deleteLater();
        }
    }
    // Without running services the menu holds only the update check and the quit item.
    if (coordinator_ && connectionRows_) {
        statusMenu_->addAction(connectionRows_->status());
        statusMenu_->addAction(connectionRows_->pairIPad());
        statusMenu_->addAction(connectionRows_->warning());
        statusMenu_->addSeparator();
        connectionRows_->install(*statusMenu_, powerModeMenu_.get());
        makeSettingsMenuItem();
    }
    Updater& updater = system_.updater;
    QAction* checkForUpdates = addMenuItem(localized(UIString::checkForUpdates),
                                           [&updater] { updater.checkForUpdates(); });
    // Read at each rebuild, so the item's state is current whenever the menu opens.
    checkForUpdates->setEnabled(updater.canCheckForUpdates());
    statusMenu_->addSeparator();
    QAction* quit = addMenuItem(localized(UIString::quit), [this] { quitApplication(); });
    quit->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Q));
}

// ---- Settings ----

std::optional<SettingsServices> AppDelegate::settingsServices() const {
    // All three or nothing: the window never gets a partial set. The pointers own nothing, so the
    // window must be given an empty set before the services are destroyed, as stopServices does.
    if (!coordinator_ || !powerSettings_ || !menuBarSettings_) {
        return std::nullopt;
    }
    return SettingsServices{
        .coordinator = coordinator_.get(),
        .powerSettings = powerSettings_.get(),
        .menuBarSettings = menuBarSettings_.get(),
    };
}

void AppDelegate::presentSettings(std::optional<SettingsPaneKind> pane,
                                  std::optional<SettingsTarget> target) {
    if (!coordinator_) {
        return;
    }
    // So that the General pane shows the login item as it is now.
    loginItemController().refresh();
    // The window is made once and then reused, so the list of built-in ports and the presence of
    // an accelerometer stay as they were at its first opening.
    if (!settingsWindow_) {
        const SettingsView::Context context{
            .loop = system_.loop,
            .application = system_.application,
            .notifications = system_.notifications,
            .windowTraits = system_.windowTraits,
            .userDefaults = system_.userDefaults,
            .updater = system_.updater,
            .bundle = system_.bundle,
            .loginItemController = loginItemController(),
            .hardware = {.builtInPorts = builtInPorts_.list(),
                         .hasAccelerometer = tilt_.isAvailable()},
            .usbNames = usbNames_,
        };
        settingsWindow_ = std::make_unique<SettingsWindowController>(context, settingsServices());
    }
    settingsWindow_->present(pane, std::move(target));
}

void AppDelegate::presentSettings(SettingsPaneKind pane, SettingsTarget::Kind kind,
                                  const std::optional<QString>& fingerprint) {
    // Without a fingerprint the kind is dropped too, and the pane opens with no particular target.
    if (!fingerprint) {
        presentSettings(pane, std::nullopt);
        return;
    }
    presentSettings(pane, SettingsTarget{kind, *fingerprint});
}

// Each request fixes its pane and target kind now and takes the fingerprint when a row is clicked.
// Three of them open the arrangements pane and differ only in the kind of target.
MenuRequests AppDelegate::menuRequests() {
    const auto page = [this](SettingsPaneKind pane, SettingsTarget::Kind kind) {
        return lifetime_.guard([this, pane, kind](const std::optional<QString>& fingerprint) {
            presentSettings(pane, kind, fingerprint);
        });
    };
    using Kind = SettingsTarget::Kind;
    return MenuRequests{
        .deviceSettings = page(SettingsPaneKind::devices, Kind::device),
        .layoutSettings = page(SettingsPaneKind::arrangements, Kind::device),
        .savedLayouts = page(SettingsPaneKind::arrangements, Kind::savedLayouts),
        .automaticLayoutSettings = page(SettingsPaneKind::arrangements, Kind::automaticLayout),
        .showAlert = runWarning,
    };
}

void AppDelegate::presentMenuBarIconSettings() {
    presentSettings(SettingsPaneKind::general, SettingsTarget::menuBarIcon());
}

// A window that does not exist yet needs no update, as presentSettings gives it the current
// services when it makes it.
void AppDelegate::refreshSettingsServices() {
    if (settingsWindow_) {
        settingsWindow_->selection().update(settingsServices());
    }
}

void AppDelegate::quitApplication() {
    system_.application.terminate();
}

} // namespace velmora
