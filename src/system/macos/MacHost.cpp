// The Mac itself, as `main` sees it: the application object with its delegate, the Qt
// application on top of it, and every service of the system.

#include "support/Logger.h"
#include "support/MainLoop.h"
#include "system/Bundle.h"
#include "system/Host.h"
#include "system/System.h"
#include "system/macos/AutoreleasePool.h"
#include "system/macos/MacApplication.h"
#include "system/macos/MacApplicationDelegate.h"
#include "system/macos/MacCodeSigning.h"
#include "system/macos/MacDisplays.h"
#include "system/macos/MacFiles.h"
#include "system/macos/MacHid.h"
#include "system/macos/MacIORegistry.h"
#include "system/macos/MacLoginItemService.h"
#include "system/macos/MacLoginSession.h"
#include "system/macos/MacNetworkStore.h"
#include "system/macos/MacNotifications.h"
#include "system/macos/MacObjectRuntime.h"
#include "system/macos/MacOverlayPanels.h"
#include "system/macos/MacPowerSources.h"
#include "system/macos/MacStatusBar.h"
#include "system/macos/MacUpdater.h"
#include "system/macos/MacUserDefaults.h"
#include "system/macos/MacWindowTraits.h"
#include "system/macos/MacWorkspace.h"

#include <QApplication>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace velmora {
namespace {

using namespace macos;

/// Qt brings a plain executable's process to the foreground at launch, and activates the
/// application once it has launched. An accessory application that starts at login must do
/// neither, so Qt is told before it starts.
void keepQtFromActivating() {
    qputenv("QT_MAC_DISABLE_FOREGROUND_APPLICATION_TRANSFORM", "1");
}

class MacHost : public Host {
public:
    MacHost(int& argc, char** argv)
        : delegate_({
              .didFinishLaunching =
                  [this](const std::optional<LaunchEvent>& event) { didFinishLaunching(event); },
              .shouldHandleReopen =
                  [this] { return !launched_ || launched_->applicationShouldHandleReopen(); },
              .willTerminate = [this] { willTerminate(); },
          }),
          application_(argc, argv),
          loop_(MainLoop::Clock::real),
          bundle_(Bundle::main()),
          process_(loop_),
          overlayPanels_(loop_),
          updater_(loop_, bundle_.path() + "/Contents/Frameworks"),
          system_{
              .loop = loop_,
              .bundle = bundle_,
              .userDefaults = userDefaults_,
              .displays = displays_,
              .registry = registry_,
              .hid = hid_,
              .power = power_,
              .networkStore = networkStore_,
              .runtime = runtime_,
              .notifications = notifications_,
              .session = session_,
              .application = process_,
              .workspace = workspace_,
              .files = files_,
              .codeSigning = codeSigning_,
              .loginItem = loginItem_,
              .updater = updater_,
              .statusBar = statusBar_,
              .overlayPanels = overlayPanels_,
              .windowTraits = windowTraits_,
          } {
        // Closing the settings window leaves a menu-bar application running.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    const System& system() override { return system_; }

    int run(ApplicationDelegate& delegate) override {
        running_ = &delegate;
        // AppKit launches the application once its event loop runs; should that have happened
        // already, the launch is handed over now.
        if (pendingLaunch_) {
            launch(*pendingLaunch_);
            pendingLaunch_.reset();
        }
        const int status = QApplication::exec();
        // Qt may end its event loop itself rather than let AppKit end the process.
        willTerminate();
        running_ = nullptr;
        launched_ = nullptr;
        return status;
    }

private:
    void didFinishLaunching(const std::optional<LaunchEvent>& event) {
        if (!running_) {
            pendingLaunch_ = event;
            return;
        }
        launch(event);
    }

    /// From the main loop, outside AppKit's handling of the event, which must not wait for the
    /// alerts that a launch may put up.
    void launch(const std::optional<LaunchEvent>& event) {
        loop_.post([this, event] {
            if (running_ && !terminated_) {
                launched_ = running_;
                running_->applicationDidFinishLaunching(event);
            }
        });
    }

    /// Once, whichever comes first: AppKit's notification, after which it ends the process, or
    /// the end of Qt's event loop.
    void willTerminate() {
        if (terminated_ || !running_) {
            return;
        }
        terminated_ = true;
        running_->applicationWillTerminate();
    }

    MacApplicationDelegate delegate_;
    QApplication application_;
    MainLoop loop_;
    const Bundle bundle_;
    MacUserDefaults userDefaults_;
    MacDisplays displays_;
    MacIORegistry registry_;
    MacHid hid_;
    MacPowerSources power_;
    MacNetworkStore networkStore_;
    MacObjectRuntime runtime_;
    MacNotifications notifications_;
    MacLoginSession session_;
    MacApplication process_;
    MacWorkspace workspace_;
    MacFiles files_;
    MacCodeSigning codeSigning_;
    MacLoginItemService loginItem_;
    MacOverlayPanels overlayPanels_;
    MacUpdater updater_;
    MacStatusBar statusBar_;
    MacWindowTraits windowTraits_;
    const System system_;

    ApplicationDelegate* running_ = nullptr;
    /// The delegate once it has been told of the launch, which it must be before it is asked to
    /// handle a reopening.
    ApplicationDelegate* launched_ = nullptr;
    std::optional<std::optional<LaunchEvent>> pendingLaunch_;
    bool terminated_ = false;
};

} // namespace

std::unique_ptr<Host> makeHost(int& argc, char** argv) {
    const AutoreleasePool pool;
    keepQtFromActivating();
    // The unified log keeps debug messages out of the way by itself: it shows them only to
    // someone who streams them, so here they are not dropped before they reach it.
    Logger::letDebugMessagesThrough();
    return std::make_unique<MacHost>(argc, argv);
}

} // namespace velmora
