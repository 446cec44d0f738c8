#pragma once

// The program as `main` assembles it, on a simulated Mac of its own with the manual clock, and
// what the benchmarks read of the process: its timers and its memory.

#include "app/AppDelegate.h"
#include "coordinator/AutoConnectCoordinator.h"
#include "coordinator/PairingState.h"
#include "settings/SettingsWindowController.h"
#include "support/MainLoop.h"
#include "system/Bundle.h"
#include "system/FourCharCode.h"
#include "system/System.h"
#include "system/simulated/SimulatedApplication.h"
#include "system/simulated/SimulatedDesktop.h"
#include "system/simulated/SimulatedMac.h"
#include "system/simulated/SimulatedWindowServer.h"

#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::bench {

/// Long enough for an attached, paired iPad to be connected.
inline constexpr Duration connectTime = 5s;
/// How often the coordinator reads the stand while a connection needs it, as `main` sets it up.
inline constexpr Duration standPollInterval = 4s;

/// Fails the benchmark run: the state that it was to measure could not be reached.
[[noreturn]] inline void fail(const std::string& what) {
    throw std::runtime_error(what);
}

/// A Mac whose disk is a temporary folder, and the application on it, as `main` joins them.
class BenchShell {
public:
    explicit BenchShell(SimulatedMacSetup setup = {});
    ~BenchShell();
    BenchShell(const BenchShell&) = delete;
    BenchShell& operator=(const BenchShell&) = delete;

    void launch();
    /// Runs what is due and, as the window server does, reports a change of the displays.
    void settle();
    /// Lets time pass on the manual clock, in steps as a real run would take them.
    void wait(Duration duration);

    /// Attaches the iPad and offers it to Sidecar, without waiting.
    void plug(const QString& serial);
    void unplug(const QString& serial);

    /// Plugs the iPads in one after the other, pairs each, saves `layouts` arrangements for
    /// each, and unplugs each again.
    void pair(const std::vector<QString>& serials, int layouts);
    /// The fingerprint of the paired iPad offered as `sidecar-SERIAL`.
    QString fingerprintOf(const QString& serial) const;

    AutoConnectCoordinator& coordinator() const;
    /// Opens the settings window once, on the Devices pane.
    SettingsWindowController& settingsWindow();

    QTemporaryDir root;
    MainLoop loop{MainLoop::Clock::manual};
    SimulatedMac mac;
    SimulatedDesktop desktop;
    SimulatedWindowServer windowServer;
    SimulatedApplication process;
    const System system;
    AppDelegate delegate;
};

/// A live timer and what it is for.
struct TimerReport {
    Duration interval;
    QString owner;
};

/// The main loop's pending timers, each named by what sets a timer of its interval.
std::vector<TimerReport> mainLoopTimers(const MainLoop& loop);
/// The timers of Qt's event dispatcher on the main thread, owner unknown where no widget or object
/// that the application keeps owns it.
std::vector<TimerReport> qtTimers(const AppDelegate& delegate);
/// "15 s power sample (PowerSourceMonitor); ..."
QString describe(const std::vector<TimerReport>& timers);

/// The process's resident memory, in KiB.
std::int64_t residentKiB();
/// The bytes that the allocator has handed out and not taken back; -1 where it cannot tell.
std::int64_t heapInUseBytes();

} // namespace velmora::bench
