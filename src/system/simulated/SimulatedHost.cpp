/*
 * Assembles the whole program around a simulated Mac and runs it. `makeHost` parses the setup from
 * the environment before it constructs anything; the `SimulatedHost` then builds the Mac, its
 * desktop and the console, and executes the setup's commands. `run` connects the delegate, opens
 * the window where there is a screen, and launches the application from inside the event loop.
 * Lines entered in the window go to the console, and its answers refresh the window.
 */
#include "system/simulated/SimulatedHost.h"

#include "support/Logger.h"
#include "support/MainLoop.h"
#include "system/Bundle.h"
#include "system/FourCharCode.h"
#include "system/Host.h"
#include "system/System.h"
#include "system/simulated/SimulatedAppearance.h"
#include "system/simulated/SimulatedApplication.h"
#include "system/simulated/SimulatedConsole.h"
#include "system/simulated/SimulatedDesktop.h"
#include "system/simulated/SimulatedMacWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace velmora {
namespace {

const Logger logger("SimulatedMac");

constexpr auto rootVariable = "VELMORA_SIM_ROOT";
constexpr auto setupVariable = "VELMORA_SIM_SETUP";
constexpr auto clockVariable = "VELMORA_SIM_CLOCK";
/// A bad setup ends the program with this status before anything launches.
constexpr int badSetupStatus = 2;

constexpr std::uint32_t openApplicationEvent = fourCharCode("oapp");
constexpr std::uint32_t launchedAsLoginItem = fourCharCode("lgit");

QString simulatedRoot() {
    const QString root = qEnvironmentVariable(rootVariable);
    if (!root.isEmpty()) {
        // A relative root counts from the working directory.
        return QFileInfo(root).absoluteFilePath();
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           "/Velmora/Simulated Mac";
}

MainLoop::Clock clockFromEnvironment() {
    // Only the exact word `manual` selects the manual clock; any other value, or none, leaves the
    // real one.
    return qEnvironmentVariable(clockVariable) == "manual" ? MainLoop::Clock::manual
                                                           : MainLoop::Clock::real;
}

[[noreturn]] void endForBadSetup(const QString& message) {
    std::fprintf(stderr, "%s: %s\n", setupVariable, qPrintable(message));
    // `_Exit` runs no destructors or exit handlers and need not flush streams, so the message is
    // pushed out first.
    std::fflush(stderr);
    // Nothing has launched, and the threads of the half-made Mac need not be wound down.
    std::_Exit(badSetupStatus);
}

/// The program, its Mac and the console, in the order in which they are made.
class SimulatedHost : public Host {
public:
    SimulatedHost(int& argc, char** argv, const SimulatedLaunchSetup& setup)
        : application_(argc, argv),
          loop_(clockFromEnvironment()),
          mac_(loop_, simulatedRoot(), setup.mac),
          desktop_(loop_, mac_, Bundle::main()),
          process_(QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
          system_(desktop_.systemFor(process_, mac_.runtime())),
          console_({loop_, mac_, desktop_.statusBar, desktop_.loginItems, process_, appearance_}),
          launch_(setup.launch) {
        // Closing the window leaves the application running, as on a Mac; `onTerminate` is what
        // ends the event loop.
        QApplication::setQuitOnLastWindowClosed(false);
        appearance_.apply(SimulatedAppearance::Mode::light);
        // These run during construction, so no delegate is set yet and the application has not
        // launched. The first command answered with an "error" ends the program, and the rest are
        // not tried.
        for (const QStringList& command : setup.commands) {
            const SimulatedConsole::Answer answer = console_.execute(command);
            if (answer.contains("error")) {
                endForBadSetup(QString("%1: %2").arg(
                    command.join(' '), QString::fromStdString(answer["error"].get<std::string>())));
            }
        }
        logger.notice("The simulated Mac lies in %1", mac_.root());
    }

    const System& system() override { return system_; }

    int run(ApplicationDelegate& delegate) override {
        console_.setDelegate(&delegate);
        process_.onTerminate = [this, &delegate] {
            // The delegate hears of the end while the console can still reach it. `exit` only asks
            // the event loop to return; the cleanup in `run` follows after that.
            delegate.applicationWillTerminate();
            console_.setDelegate(nullptr);
            QCoreApplication::exit(0);
        };
        console_.listen();
        showWindow();
        // The launch waits for the event loop, because `QCoreApplication::exit` has no effect
        // before `exec`: an application that terminated during its launch would otherwise go on
        // running.
        QTimer::singleShot(0, &application_, [this, &delegate] {
            console_.start([this, &delegate] { delegate.applicationDidFinishLaunching(launch_); });
        });
        const int status = QApplication::exec();
        // This callback uses `window_`, so it must go before the window does.
        console_.onAnswered = nullptr;
        window_.reset();
        // Needed here as well, since the event loop may end without `onTerminate`; the console
        // must not keep a delegate that the caller may destroy after `run`.
        console_.setDelegate(nullptr);
        return status;
    }

private:
    /// Only where there is a screen: on the offscreen platform nobody would see the window, and
    /// scripts and tests would find it among the application's own.
    void showWindow() {
        if (QGuiApplication::platformName() == "offscreen") {
            return;
        }
        window_ = std::make_unique<SimulatedMacWindow>(
            mac_, desktop_.statusBar, [this](const QString& line) { console_.enter(line); });
        console_.onAnswered = [this] { window_->refresh(); };
        window_->show();
    }

    // Members are made in the order declared here, whatever the initialiser list says, and
    // destroyed in reverse. The `QApplication` must exist before the other Qt objects and outlive
    // them, and `console_` is given members declared above it, `appearance_` among them.
    QApplication application_;
    MainLoop loop_;
    SimulatedMac mac_;
    SimulatedDesktop desktop_;
    SimulatedAppearance appearance_;
    SimulatedApplication process_;
    const System system_;
    SimulatedConsole console_;
    const std::optional<LaunchEvent> launch_;
    std::unique_ptr<SimulatedMacWindow> window_;
};

} // namespace

Expected<SimulatedLaunchSetup, QString> SimulatedLaunchSetup::parse(const QString& text) {
    SimulatedLaunchSetup setup;
    // Stands unless a `launch` command replaces it, so a setup without one opens the application
    // as the user would.
    setup.launch = LaunchEvent{.eventID = openApplicationEvent};
    // The text is cut before quotes are read, so a ";" ends a command even between quotes: `"a;b"`
    // becomes two parts, and the first is refused for its open quote.
    for (const QString& part : text.split(';')) {
        const std::optional<QStringList> words = SimulatedConsole::split(part);
        if (!words) {
            return QString("%1: a quote is not closed").arg(part.trimmed());
        }
        // Empty parts are allowed, so a trailing ";" is no error.
        if (words->isEmpty()) {
            continue;
        }
        if (!SimulatedConsole::isSetupOnly(*words)) {
            // Only collected here; a mistake in such a command shows when the `SimulatedHost`
            // executes it.
            setup.commands.push_back(*words);
            continue;
        }
        // Joining the words evens out the spacing, so `mac   mini` matches as well. Of several
        // commands for the same setting the last one counts: `mac mini; mac macbook` gives a
        // MacBook.
        const QString command = words->join(' ');
        if (command == "mac macbook") {
            setup.mac.model = MacModel::macBook;
        } else if (command == "mac mini") {
            setup.mac.model = MacModel::macMini;
        } else if (command == "launch interactive") {
            setup.launch = LaunchEvent{.eventID = openApplicationEvent};
        } else if (command == "launch login") {
            // A login launch is the same open event; only its `launchKind` differs.
            setup.launch =
                LaunchEvent{.eventID = openApplicationEvent, .launchKind = launchedAsLoginItem};
        } else if (command == "sidecar missing") {
            setup.mac.sidecar.framework = false;
        } else if (command == "sidecar no-force-usb") {
            setup.mac.sidecar.forcedUSB = false;
        } else if (command == "usb no-notifications") {
            setup.mac.usbNotifications = false;
        } else {
            return QString("Unknown command \"%1\"").arg(command);
        }
    }
    return setup;
}

std::unique_ptr<Host> makeHost(int& argc, char** argv) {
    auto setup = SimulatedLaunchSetup::parse(qEnvironmentVariable(setupVariable));
    if (!setup) {
        // Does not return, so the setup below is known to hold a value.
        endForBadSetup(setup.error());
    }
    return std::make_unique<SimulatedHost>(argc, argv, *setup);
}

} // namespace velmora
