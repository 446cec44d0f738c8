/*
 * Drives the application on a simulated Mac for the benchmarks and reads back the timers and
 * memory of the process. The shell's methods change the simulated USB bus, Sidecar or delegate,
 * and the effects arrive once `settle` or `wait` has run the window server on the shared main
 * loop. `launch` has to come before whatever needs the coordinator. A state that cannot be reached
 * ends in `fail`, whose exception the caller has to catch. The free functions below keep no state
 * of their own beyond one constant table of intervals.
 */
#include "BenchShell.h"

#include "app/ConnectionMenuRows.h"
#include "app/IdleDisplayBlanker.h"
#include "model/DisplayLayout.h"
#include "platform/PowerSourceMonitor.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QThread>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <map>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__APPLE__)
#include <mach/mach.h>
#endif

namespace velmora::bench {
namespace {

/// Far enough that each saved arrangement differs from the others.
constexpr double layoutStep = 2'000;
/// Timer ids are small integers that Qt hands out again once freed.
constexpr int highestTimerID = 1 << 16;

/// The interval of every timer that the application means to keep running, and what sets it.
const std::map<Duration, QString>& knownIntervals() {
    // A static local, so that separate calls return the same map: `mainLoopTimers` compares an
    // iterator from one call with the end from another.
    static const std::map<Duration, QString> known{
        {PowerSourceMonitor::samplingInterval, "power sample (PowerSourceMonitor)"},
        {IdleDisplayBlanker::tickInterval, "dimming tick (IdleDisplayBlanker)"},
        {standPollInterval, "stand poll (AutoConnectCoordinator)"},
    };
    return known;
}

QString seconds(Duration duration) {
    return QString("%1 s").arg(std::chrono::duration<double>(duration).count());
}

// `findChildren` searches the whole tree below the root, so an object already in the set came with
// its descendants and can be skipped. A null root adds nothing.
void collect(QObject* root, QSet<QObject*>& objects) {
    if (!root || objects.contains(root)) {
        return;
    }
    objects.insert(root);
    for (QObject* child : root->findChildren<QObject*>()) {
        objects.insert(child);
    }
}

// A QTimer named probe gives `QTimer "probe"`; the benchmarks' check of `qtTimers` searches the
// owner for that name.
QString describeObject(const QObject& object) {
    QString text = object.metaObject()->className();
    if (!object.objectName().isEmpty()) {
        text += " \"" + object.objectName() + "\"";
    }
    return text;
}

} // namespace

// Members are built in the order of their declaration, not of this list: `root` and `loop` exist
// before `mac` takes them, and `delegate` comes last because it needs `system`.
BenchShell::BenchShell(SimulatedMacSetup setup)
    : mac(loop, root.path(), setup),
      desktop(loop, mac, Bundle(VELMORA_BUNDLE)),
      windowServer(loop, mac),
      process("Velmora"),
      system(desktop.systemFor(process, mac.runtime())),
      delegate(system, {desktop.bundle.path() + "/Contents/MacOS/Velmora"},
               QCoreApplication::applicationPid()) {
    process.onTerminate = [this] { delegate.applicationWillTerminate(); };
}

BenchShell::~BenchShell() {
    // Termination runs in the body, while all members still live, since `onTerminate` reaches into
    // `delegate`. Settling then lets the work that it left due run before the members go.
    process.terminate();
    settle();
}

void BenchShell::launch() {
    delegate.applicationDidFinishLaunching(LaunchEvent{.eventID = fourCharCode("oapp")});
    settle();
}

void BenchShell::settle() {
    windowServer.settle();
}

void BenchShell::wait(Duration duration) {
    windowServer.advance(duration);
}

void BenchShell::plug(const QString& serial) {
    // A serial that is already attached throws here, before Sidecar is offered anything.
    if (!mac.usb().plug(serial)) {
        fail("iPad " + serial.toStdString() + " was plugged in already");
    }
    mac.sidecar().offer(serial);
}

void BenchShell::unplug(const QString& serial) {
    mac.usb().unplug(serial);
    mac.sidecar().unplug(serial);
}

QString BenchShell::fingerprintOf(const QString& serial) const {
    for (const PairedDevice& device : coordinator().pairedDevices()) {
        if (device.sidecarIdentifier == "sidecar-" + serial) {
            return device.usbFingerprint;
        }
    }
    fail("iPad " + serial.toStdString() + " is not paired");
}

void BenchShell::pair(const std::vector<QString>& serials, int layouts) {
    AutoConnectCoordinator& engine = coordinator();
    for (const QString& serial : serials) {
        plug(serial);
        settle();
        // The first iPad pairs by itself; the others are paired as the user does it.
        const PairingState state = engine.pairingState();
        // An iPad is paired by hand only if the engine is ready with a fingerprint and no longer
        // awaits its first pairing.
        if (const auto* ready = state.as<PairingState::Ready>();
            ready && !engine.awaitsFirstPairing()) {
            engine.pairDevice("sidecar-" + serial, ready->fingerprint);
        }
        wait(connectTime);
        const QString fingerprint = fingerprintOf(serial);
        if (!mac.sidecar().connected().contains(serial)) {
            fail("iPad " + serial.toStdString() + " did not connect");
        }
        // Layouts count from 1, so five of them use the x values 2000 to 10000; with 0 the iPad is
        // only paired.
        for (int index = 1; index <= layouts; ++index) {
            const auto found = std::ranges::find(engine.pairedDevices(), fingerprint,
                                                 &PairedDevice::usbFingerprint);
            std::optional<DisplayLayout> layout = engine.layoutForNewArrangement(*found);
            if (!layout) {
                fail("no layout to save for iPad " + serial.toStdString());
            }
            layout->moveScreen(DisplayLayout::sidecarID, {layoutStep * index, 0});
            engine.saveArrangement({QUuid::createUuid(), QString("Layout %1").arg(index), *layout},
                                   fingerprint);
        }
        // Unplugged before the next turn, so that each iPad is paired while it is the only one of
        // them attached.
        unplug(serial);
        wait(1s);
    }
}

AutoConnectCoordinator& BenchShell::coordinator() const {
    if (!delegate.coordinator()) {
        fail("the services are not running");
    }
    return *delegate.coordinator();
}

SettingsWindowController& BenchShell::settingsWindow() {
    // Presents the window only if there is none, so later calls return the existing one with its
    // current pane.
    if (!delegate.settingsWindow()) {
        delegate.presentSettings(SettingsPaneKind::devices, std::nullopt);
        settle();
    }
    if (!delegate.settingsWindow()) {
        fail("the settings window did not open");
    }
    return *delegate.settingsWindow();
}

std::vector<TimerReport> mainLoopTimers(const MainLoop& loop) {
    std::vector<TimerReport> timers;
    for (const Duration interval : loop.pendingTimers()) {
        // Matched by interval alone: a 4 s timer is named the stand poll whoever set it, and two
        // timers of equal interval get the same name.
        const auto known = knownIntervals().find(interval);
        timers.push_back({interval, known == knownIntervals().end() ? QString("not ours to keep")
                                                                    : known->second});
    }
    return timers;
}

std::vector<TimerReport> qtTimers(const AppDelegate& delegate) {
    QAbstractEventDispatcher* dispatcher =
        QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
    QSet<QObject*> objects;
    collect(QCoreApplication::instance(), objects);
    for (QWidget* widget : QApplication::allWidgets()) {
        collect(widget, objects);
    }
    collect(delegate.coordinator(), objects);
    collect(delegate.connectionRows(), objects);

    std::map<int, TimerReport> owned;
    for (QObject* object : objects) {
        // The dispatcher asked here serves the main thread only, so objects living in other
        // threads are passed over.
        if (object->thread() != QCoreApplication::instance()->thread()) {
            continue;
        }
        for (const QAbstractEventDispatcher::TimerInfo& timer :
             dispatcher->registeredTimers(object)) {
            owned[timer.timerId] = {Duration(timer.interval), describeObject(*object)};
        }
    }
    std::vector<TimerReport> timers;
    // Ownership can be asked only of known objects, so every possible id is probed as well; that
    // is how a timer on an unreachable object is still counted.
    for (int id = 1; id <= highestTimerID; ++id) {
        const int remaining = dispatcher->remainingTime(id);
        // Negative means that no timer has this id; 0 is a live timer that is already due.
        if (remaining < 0) {
            continue;
        }
        const auto found = owned.find(id);
        // An owned timer reports its full interval, an unowned one only the time left: a 2 h timer
        // of unknown owner, started just now, shows as roughly 2 h and shrinks as real time
        // passes.
        timers.push_back(found != owned.end()
                             ? found->second
                             : TimerReport{Duration(remaining), "an object out of reach"});
    }
    return timers;
}

QString describe(const std::vector<TimerReport>& timers) {
    if (timers.empty()) {
        return "none";
    }
    QStringList parts;
    for (const TimerReport& timer : timers) {
        parts << seconds(timer.interval) + " " + timer.owner;
    }
    return parts.join("; ");
}

std::int64_t residentKiB() {
#if defined(__APPLE__)
    mach_task_basic_info info{};
    mach_msg_type_number_t count = MACH_TASK_BASIC_INFO_COUNT;
    if (task_info(mach_task_self(), MACH_TASK_BASIC_INFO, reinterpret_cast<task_info_t>(&info),
                  &count) != KERN_SUCCESS) {
        return -1;
    }
    return static_cast<std::int64_t>(info.resident_size / 1024);
#else
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            // From "VmRSS:   5120 kB", dropping the six characters of the label and trimming
            // leaves "5120 kB", whose first word gives 5120.
            return line.mid(6).trimmed().split(' ').front().toLongLong();
        }
    }
    return -1;
#endif
}

std::int64_t heapInUseBytes() {
#if defined(__GLIBC__)
    return static_cast<std::int64_t>(mallinfo2().uordblks);
#else
    // The memory benchmark leaves out its heap counters when it sees this negative value.
    return -1;
#endif
}

} // namespace velmora::bench
