// The application in one process with a simulated Mac, on the manual clock: the timers that it
// keeps running, its own work from a USB event to the Sidecar request, the status menu and the
// settings panes with three paired iPads, and its memory over many rounds of use.

#include "BenchShell.h"
#include "RunBenchmarks.h"
#include "app/IdleDisplayBlanker.h"
#include "model/UIString.h"
#include "platform/PowerSourceMonitor.h"
#include "settings/SettingsSelection.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QMenu>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace velmora::bench {
namespace {

using Clock = std::chrono::steady_clock;

const std::vector<QString> threeIPads{"A", "B", "C"};
constexpr int layoutsEach = 5;
/// Long past the launch, so that only what keeps running is left.
constexpr Duration quietTime = 60s;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// Lets Qt lay out and paint what changed, and delete what was let go of.
void processEvents() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// Runs `body`, turning a state that could not be reached into a skipped benchmark.
void guarded(benchmark::State& state, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

struct Tally {
    int missing = 0;
    int surplus = 0;
};

/// The expected intervals that no timer has, and the timers beyond those expected.
Tally tally(const std::vector<TimerReport>& timers, std::vector<Duration> expected) {
    Tally result;
    for (const TimerReport& timer : timers) {
        const auto found = std::ranges::find(expected, timer.interval);
        if (found == expected.end()) {
            ++result.surplus;
        } else {
            expected.erase(found);
        }
    }
    result.missing = static_cast<int>(expected.size());
    return result;
}

/// Qt's timers, checked against two of known intervals: one on an object within reach, which
/// must be found with its owner, and one on an object out of reach, which must still be counted.
std::vector<TimerReport> checkedQtTimers(const AppDelegate& delegate) {
    constexpr Duration reachableProbe = 1h;
    constexpr Duration hiddenProbe = 2h;
    QTimer reachable(QCoreApplication::instance());
    reachable.setObjectName("probe");
    reachable.start(reachableProbe);
    QTimer hidden;
    hidden.start(hiddenProbe);

    std::vector<TimerReport> timers = qtTimers(delegate);
    const QString found = describe(timers);
    const auto foundReachable = std::erase_if(timers, [&](const TimerReport& timer) {
        return timer.interval == reachableProbe && timer.owner.contains("probe");
    });
    // Out of reach, only the time left is known, which Qt may move by 5% for a coarse timer.
    const auto foundHidden = std::erase_if(timers, [&](const TimerReport& timer) {
        return timer.interval > hiddenProbe * 9 / 10 && timer.interval < hiddenProbe * 11 / 10;
    });
    if (foundReachable != 1 || foundHidden != 1) {
        fail("the count of Qt's timers misses timers: " + found.toStdString());
    }
    return timers;
}

void reportTimers(benchmark::State& state, BenchShell& shell,
                  const std::vector<Duration>& expected) {
    const std::vector<TimerReport> loopTimers = mainLoopTimers(shell.loop);
    const std::vector<TimerReport> toolkitTimers = checkedQtTimers(shell.delegate);
    const Tally counted = tally(loopTimers, expected);
    state.counters["main_loop_timers"] = static_cast<double>(loopTimers.size());
    state.counters["qt_timers"] = static_cast<double>(toolkitTimers.size());
    state.counters["missing"] = counted.missing;
    // Every timer of Qt's own is one too many: the main loop's alarm is stopped on this clock.
    state.counters["surplus"] = counted.surplus + static_cast<double>(toolkitTimers.size());
    state.SetLabel(
        ("main loop: " + describe(loopTimers) + " | Qt: " + describe(toolkitTimers)).toStdString());
}

enum class Scene { nothingAttached, connected, connectedWithStandLayout, unpluggedAgain };

void BM_LiveTimers(benchmark::State& state) {
    const auto scene = static_cast<Scene>(state.range(0));
    guarded(state, [&] {
        BenchShell shell;
        shell.launch();
        std::vector<Duration> expected{PowerSourceMonitor::samplingInterval};
        if (scene != Scene::nothingAttached) {
            shell.plug("A");
            shell.wait(connectTime);
            if (shell.mac.sidecar().connected() != QStringList{"A"}) {
                fail("iPad A did not connect");
            }
            if (scene != Scene::unpluggedAgain) {
                expected.push_back(IdleDisplayBlanker::tickInterval);
            }
        }
        if (scene == Scene::connectedWithStandLayout) {
            AutoConnectCoordinator& engine = shell.coordinator();
            const PairedDevice device = engine.pairedDevices().front();
            const std::optional<DisplayLayout> layout = engine.layoutForNewArrangement(device);
            if (!layout) {
                fail("no layout to save");
            }
            const QUuid id = QUuid::createUuid();
            engine.saveArrangement({id, "On the stand", *layout}, device.usbFingerprint);
            engine.setStandArrangement(id, device.usbFingerprint);
            expected.push_back(standPollInterval);
        }
        if (scene == Scene::unpluggedAgain) {
            shell.unplug("A");
        }
        shell.wait(quietTime);
        for (auto _ : state) {
            shell.wait(1s);
        }
        reportTimers(state, shell, expected);
    });
}
BENCHMARK(BM_LiveTimers)
    ->ArgName("scene")
    ->Arg(int(Scene::nothingAttached))
    ->Arg(int(Scene::connected))
    ->Arg(int(Scene::connectedWithStandLayout))
    ->Arg(int(Scene::unpluggedAgain))
    ->Iterations(1);

/// From the USB match notification of a paired iPad to its connect request. The 3 s that the
/// application waits for Sidecar to offer a new iPad pass on the manual clock and cost nothing.
void BM_USBEventToConnectRequest(benchmark::State& state) {
    guarded(state, [&] {
        BenchShell shell;
        shell.launch();
        shell.pair({"A"}, 0);
        double beforeWait = 0, afterWait = 0;
        for (auto _ : state) {
            // Sidecar offers the iPad before the cable is in: its own work is not ours.
            shell.mac.sidecar().offer("A");
            shell.settle();
            // The request is left hanging, so that the work that its answer brings is not counted.
            shell.mac.sidecar().setAnswer(SimulatedSidecar::Answer::hang());
            const std::size_t requests = shell.mac.sidecar().requests().size();

            const Clock::time_point start = Clock::now();
            shell.mac.usb().plug("A");
            shell.settle();
            const double first = secondsSince(start);
            if (shell.mac.sidecar().requests().size() != requests) {
                fail("the request came before the wait");
            }
            // The manual clock runs the timers of the 3 s, and all that they set off, at once.
            const Clock::time_point resumed = Clock::now();
            shell.loop.advance(3s);
            shell.settle();
            const double second = secondsSince(resumed);
            if (shell.mac.sidecar().requests().size() != requests + 1) {
                fail("no connect request 3 s after the USB event");
            }
            state.SetIterationTime(first + second);
            beforeWait += first;
            afterWait += second;

            shell.mac.sidecar().setAnswer(SimulatedSidecar::Answer::ok());
            shell.settle();
            shell.unplug("A");
            shell.wait(1s);
        }
        const auto iterations = static_cast<double>(state.iterations());
        state.counters["before_wait_ms"] = beforeWait * 1000 / iterations;
        state.counters["after_wait_ms"] = afterWait * 1000 / iterations;
    });
}
BENCHMARK(BM_USBEventToConnectRequest)->UseManualTime()->Unit(benchmark::kMicrosecond);

/// Three paired iPads of five saved layouts each; the first is plugged in and connected.
std::unique_ptr<BenchShell> threePairedIPads() {
    auto shell = std::make_unique<BenchShell>();
    shell->launch();
    shell->pair(threeIPads, layoutsEach);
    shell->plug("A");
    shell->wait(connectTime);
    return shell;
}

void BM_RebuildStatusMenu(benchmark::State& state) {
    guarded(state, [&] {
        const auto shell = threePairedIPads();
        for (auto _ : state) {
            shell->delegate.rebuildStatusMenu();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        state.counters["menu_rows"] =
            static_cast<double>(shell->delegate.statusMenu()->actions().size());
    });
}
BENCHMARK(BM_RebuildStatusMenu)->Unit(benchmark::kMillisecond);

/// A click on the status item until the menu is painted on the screen.
void BM_OpenStatusMenu(benchmark::State& state) {
    guarded(state, [&] {
        const auto shell = threePairedIPads();
        QMenu& menu = *shell->delegate.statusMenu();
        for (auto _ : state) {
            const Clock::time_point start = Clock::now();
            shell->desktop.statusBar.click();
            processEvents();
            state.SetIterationTime(secondsSince(start));
            if (!menu.isVisible()) {
                fail("the status menu did not open");
            }
            menu.close();
            processEvents();
        }
    });
}
BENCHMARK(BM_OpenStatusMenu)->UseManualTime()->Unit(benchmark::kMillisecond);

/// From the selection of a pane until it is painted, coming from the pane before it in the
/// sidebar (About from General).
void BM_SwitchPane(benchmark::State& state) {
    const auto pane = static_cast<SettingsPaneKind>(state.range(0));
    const std::vector<SettingsPaneKind>& panes = allSettingsPanes();
    const auto index = std::ranges::find(panes, pane) - panes.begin();
    const SettingsPaneKind previous = panes[(index + panes.size() - 1) % panes.size()];
    guarded(state, [&] {
        const auto shell = threePairedIPads();
        SettingsSelection& selection = shell->settingsWindow().selection();
        for (auto _ : state) {
            selection.setPane(previous);
            processEvents();
            const Clock::time_point start = Clock::now();
            selection.setPane(pane);
            processEvents();
            state.SetIterationTime(secondsSince(start));
        }
        if (selection.pane() != pane) {
            fail("the pane was not selected");
        }
    });
}
BENCHMARK(BM_SwitchPane)
    ->ArgName("pane")
    ->DenseRange(int(SettingsPaneKind::general), int(SettingsPaneKind::about))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// One round of use: an iPad plugged in and connected, the menu opened and closed, every pane
/// shown once, the iPad unplugged.
void useOnce(BenchShell& shell) {
    shell.plug("A");
    shell.wait(connectTime);
    shell.desktop.statusBar.click();
    processEvents();
    shell.delegate.statusMenu()->close();
    processEvents();
    SettingsSelection& selection = shell.settingsWindow().selection();
    for (const SettingsPaneKind pane : allSettingsPanes()) {
        selection.setPane(pane);
        processEvents();
    }
    shell.unplug("A");
    shell.wait(1s);
    // The simulated Mac's record of every message sent to its runtime, which a Mac does not keep.
    shell.mac.runtime().clearMessages();
}

void BM_MemoryOverRounds(benchmark::State& state) {
    constexpr int early = 100;
    constexpr int late = 1000;
    guarded(state, [&] {
        const auto shell = threePairedIPads();
        shell->unplug("A");
        shell->wait(1s);
        struct Memory {
            std::int64_t residentKiB;
            std::int64_t heapBytes;
        };
        std::map<int, Memory> memory;
        for (auto _ : state) {
            for (int round = 1; round <= late; ++round) {
                useOnce(*shell);
                if (round == early || round == late) {
                    memory[round] = {residentKiB(), heapInUseBytes()};
                }
            }
        }
        const Memory before = memory[early];
        const Memory after = memory[late];
        constexpr double rounds = late - early;
        state.counters["rss_after_100_MiB"] = double(before.residentKiB) / 1024;
        state.counters["rss_after_1000_MiB"] = double(after.residentKiB) / 1024;
        state.counters["rss_growth_per_round_KiB"] =
            double(after.residentKiB - before.residentKiB) / rounds;
        if (before.heapBytes >= 0) {
            state.counters["heap_after_100_MiB"] = double(before.heapBytes) / (1 << 20);
            state.counters["heap_after_1000_MiB"] = double(after.heapBytes) / (1 << 20);
            state.counters["heap_growth_per_round_B"] =
                double(after.heapBytes - before.heapBytes) / rounds;
        }
    });
}
BENCHMARK(BM_MemoryOverRounds)->Iterations(1)->Unit(benchmark::kSecond);

/// The logs of a thousand rounds would bury the results; errors still show.
void keepErrorsOnly(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s: %s\n", context.category ? context.category : "",
                     qPrintable(message));
    }
}

} // namespace
} // namespace velmora::bench

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    velmora::useTextsFrom(VELMORA_BUNDLE "/Contents/Resources");
    qInstallMessageHandler(velmora::bench::keepErrorsOnly);
    return velmora::bench::runBenchmarks(argc, argv);
}
