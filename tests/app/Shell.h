#pragma once

// The program as `main` assembles it, on a simulated Mac of its own with the manual clock.

#include "app/AppDelegate.h"
#include "harness/Testing.h"
#include "settings/SettingsWindowController.h"
#include "support/MainLoop.h"
#include "system/Bundle.h"
#include "system/FourCharCode.h"
#include "system/Notifications.h"
#include "system/System.h"
#include "system/simulated/SimulatedApplication.h"
#include "system/simulated/SimulatedCodeSigning.h"
#include "system/simulated/SimulatedFiles.h"
#include "system/simulated/SimulatedLoginItemService.h"
#include "system/simulated/SimulatedMac.h"
#include "system/simulated/SimulatedStatusBar.h"
#include "system/simulated/SimulatedUpdater.h"
#include "system/simulated/SimulatedWorkspace.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

/// What the settings window shows, once it has been presented.
struct ShownSettings {
    SettingsPaneKind pane;
    std::optional<SettingsTarget> target;

    bool operator==(const ShownSettings&) const = default;
};

/// A Mac whose disk is a temporary folder, with everything that `main` hands the application
/// except the process itself, so that one program after another can run on it. It reports each
/// change of the displays as the window server does.
struct ShellMac {
    explicit ShellMac(SimulatedMacSetup setup = {})
        : mac(loop, root.path(), setup), files(mac), codeSigning(bundle.path()) {}

    /// All that a program in `process` reaches of this Mac, its object runtime being `runtime`.
    System systemFor(Application& process, ObjectRuntime& runtime) {
        return System{
            .loop = loop,
            .bundle = bundle,
            .userDefaults = mac.userDefaults(),
            .displays = mac.displays(),
            .registry = mac.registry(),
            .hid = mac.hid(),
            .power = mac.power(),
            .networkStore = mac.networkStore(),
            .runtime = runtime,
            .notifications = mac.notifications(),
            .session = mac.session(),
            .application = process,
            .workspace = workspace,
            .files = files,
            .codeSigning = codeSigning,
            .loginItem = loginItems,
            .updater = updater,
            .statusBar = statusBar,
            .overlayPanels = mac.overlayPanels(),
            .windowTraits = mac.windowTraits(),
        };
    }

    /// The arguments that the program is started with.
    QStringList arguments() const { return {bundle.path() + "/Contents/MacOS/Velmora"}; }

    /// Runs what is due and, as the window server does, reports a change of the displays.
    void settle() {
        loop.settle();
        for (int round = 0; round < 8; ++round) {
            std::vector<SimulatedDisplay> displays = mac.displays().snapshot();
            if (displays == knownDisplays) {
                return;
            }
            knownDisplays = std::move(displays);
            mac.notifications().post(Notifications::Center::process,
                                     NotificationName::didChangeScreenParameters);
            loop.settle();
        }
    }

    void wait(Duration duration) {
        const Duration end = loop.now() + duration;
        while (loop.now() < end) {
            loop.advance(std::min(end - loop.now(), Duration(100ms)));
            settle();
        }
    }

    void plug(const QString& serial) {
        ASSERT_TRUE(mac.usb().plug(serial));
        mac.sidecar().offer(serial);
        settle();
    }

    std::optional<DisplayID> displayOf(SimulatedDisplay::Kind kind) {
        for (const SimulatedDisplay& display : mac.displays().snapshot()) {
            if (display.kind == kind) {
                return display.id;
            }
        }
        return std::nullopt;
    }

    bool anyPanelVisible() {
        const auto panels = mac.overlayPanels().panels();
        return std::any_of(panels.begin(), panels.end(),
                           [](const SimulatedOverlayPanels::Panel& panel) {
                               return panel.visible && panel.alpha > 0;
                           });
    }

    QTemporaryDir root;
    MainLoop loop{MainLoop::Clock::manual};
    SimulatedMac mac;
    const Bundle bundle{VELMORA_BUNDLE};
    SimulatedFiles files;
    SimulatedCodeSigning codeSigning;
    SimulatedWorkspace workspace;
    SimulatedLoginItemService loginItems;
    SimulatedUpdater updater;
    SimulatedStatusBar statusBar;
    std::vector<SimulatedDisplay> knownDisplays = mac.displays().snapshot();
};

/// The program as `main` assembles it, on a Mac of its own.
struct Shell : ShellMac {
    explicit Shell(SimulatedMacSetup setup = {})
        : ShellMac(setup),
          process("Velmora"),
          system(systemFor(process, mac.runtime())),
          delegate(system, arguments(), QCoreApplication::applicationPid()) {
        process.onTerminate = [this] { delegate.applicationWillTerminate(); };
    }

    void launch() {
        delegate.applicationDidFinishLaunching(LaunchEvent{.eventID = fourCharCode("oapp")});
        settle();
    }

    /// Null while no settings window has been shown.
    std::optional<ShownSettings> presented() const {
        const SettingsWindowController* controller = delegate.settingsWindow();
        if (!controller || !controller->window().isVisible()) {
            return std::nullopt;
        }
        const SettingsSelection& selection = controller->selection();
        return ShownSettings{selection.pane(), selection.focus()
                                                   ? std::optional(selection.focus()->target)
                                                   : std::nullopt};
    }

    SimulatedApplication process;
    const System system;
    AppDelegate delegate;
};

} // namespace velmora
