#pragma once

// The program as `main` assembles it, on a simulated Mac of its own with the manual clock.

#include "app/AppDelegate.h"
#include "harness/Testing.h"
#include "settings/SettingsWindowController.h"
#include "support/MainLoop.h"
#include "system/Bundle.h"
#include "system/FourCharCode.h"
#include "system/System.h"
#include "system/simulated/SimulatedApplication.h"
#include "system/simulated/SimulatedDesktop.h"
#include "system/simulated/SimulatedMac.h"
#include "system/simulated/SimulatedWindowServer.h"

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
    explicit ShellMac(SimulatedMacSetup setup = {}) : mac(loop, root.path(), setup) {}

    /// All that a program in `process` reaches of this Mac, its object runtime being `runtime`.
    System systemFor(Application& process, ObjectRuntime& runtime) {
        return desktop.systemFor(process, runtime);
    }

    /// The arguments that the program is started with.
    QStringList arguments() const { return {desktop.bundle.path() + "/Contents/MacOS/Velmora"}; }

    /// Runs what is due and, as the window server does, reports a change of the displays.
    void settle() { windowServer.settle(); }

    void wait(Duration duration) { windowServer.advance(duration); }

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
    SimulatedDesktop desktop{loop, mac, Bundle(VELMORA_BUNDLE)};
    SimulatedWindowServer windowServer{loop, mac};
};

/// The program as `main` assembles it, on a Mac of its own.
struct Shell : ShellMac {
    /// Started with `options` after the program's path.
    explicit Shell(SimulatedMacSetup setup = {}, const QStringList& options = {})
        : ShellMac(setup),
          process("Velmora"),
          system(systemFor(process, mac.runtime())),
          delegate(system, arguments() << options, QCoreApplication::applicationPid()) {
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
