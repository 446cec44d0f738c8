// Runs the built program on a simulated Mac of its own and drives it through the console, as a
// script does.

#include "harness/Testing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace velmora {
namespace {

using Json = nlohmann::json;

constexpr int answerTimeoutMs = 20'000;

/// One run of the program on the manual clock, with the Mac's disk in `root`.
class Program {
public:
    explicit Program(const QString& root, const QString& setup = {},
                     const QString& program = VELMORA_PROGRAM) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("VELMORA_SIM_ROOT", root);
        environment.insert("VELMORA_SIM_CLOCK", "manual");
        environment.insert("VELMORA_SIM_SETUP", setup);
        process_.setProcessEnvironment(environment);
        process_.start(program, QStringList());
        process_.waitForStarted();
    }

    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    /// The answer to `command`; nothing when none came.
    std::optional<Json> send(const QString& command) {
        process_.write((command + '\n').toUtf8());
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(answerTimeoutMs)) {
                return std::nullopt;
            }
        }
        return Json::parse(process_.readLine().toStdString());
    }

    /// The exit status once it ended by itself; nothing when it had to be stopped.
    std::optional<int> finish() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(answerTimeoutMs) ||
            process_.exitStatus() != QProcess::NormalExit) {
            return std::nullopt;
        }
        return process_.exitCode();
    }

    QString standardOutput() { return QString::fromUtf8(process_.readAllStandardOutput()); }
    QString standardError() { return QString::fromUtf8(process_.readAllStandardError()); }

private:
    QProcess process_;
};

Json connectRequest(double time, const std::string& serial) {
    return {{"time", time}, {"kind", "connect"}, {"serial", serial}, {"forceUSB", false}};
}

TEST(EndToEndTest, PairsTheFirstIPadAndConnectsItAgainAtTheNextLaunch) {
    const QTemporaryDir root;
    {
        Program first(root.path());
        first.send("plug A");
        const std::optional<Json> state = [&] {
            first.send("wait 5");
            return first.send("state");
        }();
        ASSERT_TRUE(state);
        // An iPad that nobody paired yet is paired after the first pairing's wait of 4 s.
        EXPECT_EQ((*state)["requests"], Json::array({connectRequest(4.0, "A")}));
        EXPECT_EQ((*state)["connected"], Json::array({"A"}));
        EXPECT_EQ((*state)["statusItem"]["visible"], true);

        // A second instance on the same Mac leaves at once, quietly, and the first runs on.
        Program second(root.path());
        EXPECT_EQ(second.finish(), 0);
        EXPECT_EQ(second.standardOutput(), "");
        EXPECT_THAT(second.standardError().toStdString(),
                    testing::HasSubstr("Another instance is already running; exiting"));
        EXPECT_TRUE(first.send("state"));

        EXPECT_EQ(first.send("quit"), Json::object());
        EXPECT_EQ(first.finish(), 0);
    }

    // Paired now, the iPad is connected 3 s after it is plugged in.
    Program again(root.path());
    again.send("plug A");
    again.send("wait 5");
    const std::optional<Json> state = again.send("state");
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)["requests"], Json::array({connectRequest(3.0, "A")}));
    EXPECT_EQ((*state)["connected"], Json::array({"A"}));
}

TEST(EndToEndTest, ReachesTheCoordinatorOnlyWhileTheSessionIsUnlocked) {
    const QTemporaryDir root;
    Program first(root.path(), "plug A");
    first.send("wait 5");
    first.send("unplug A");
    first.send("lock");
    first.send("plug A");
    first.send("wait 10");
    EXPECT_EQ((*first.send("state"))["connected"], Json::array());

    first.send("unlock");
    first.send("wait 4");
    const Json state = *first.send("state");
    EXPECT_EQ(state["connected"], Json::array({"A"}));
    EXPECT_EQ(state["requests"].size(), 2U);
}

/// The rows of the status menu, opened afresh, by their text.
std::map<std::string, Json> menuRows(Program& program) {
    const Json answer = program.send("menu").value_or(Json::object());
    std::map<std::string, Json> rows;
    for (const Json& row : answer["rows"]) {
        rows[row["text"].get<std::string>()] = row;
    }
    return rows;
}

Json displayOfKind(const Json& state, const std::string& kind) {
    for (const Json& display : state["displays"]) {
        if (display["kind"] == kind) {
            return display;
        }
    }
    return nullptr;
}

TEST(EndToEndTest, DisconnectingFromTheMenuHoldsUntilTheIPadIsPluggedInAgain) {
    const QTemporaryDir root;
    Program program(root.path(), "plug A");
    program.send("wait 5");
    ASSERT_EQ(menuRows(program).count("Disconnect"), 1U);
    EXPECT_EQ(program.send("click Disconnect"), Json::object());
    program.send("wait 30");
    Json state = *program.send("state");
    EXPECT_EQ(state["connected"], Json::array());
    ASSERT_EQ(state["requests"].size(), 2U);
    EXPECT_EQ(state["requests"][1]["kind"], "disconnect");
    EXPECT_EQ(menuRows(program).count("Connect"), 1U);

    program.send("unplug A");
    program.send("plug A");
    program.send("wait 5");
    state = *program.send("state");
    EXPECT_EQ(state["connected"], Json::array({"A"}));
    EXPECT_EQ(state["requests"].size(), 3U);
}

TEST(EndToEndTest, TheMenuSwitchesAutomaticConnectionAndThePowerMode) {
    const QTemporaryDir root;
    Program program(root.path(), "plug A");
    program.send("wait 5");
    std::map<std::string, Json> rows = menuRows(program);
    EXPECT_EQ(rows["Connect Automatically"]["checked"], true);
    EXPECT_EQ(rows["Automatic (Mac Battery)"]["checked"], true);
    EXPECT_EQ(rows["Wall Power"]["checked"], false);

    EXPECT_EQ(program.send("click \"Connect Automatically\""), Json::object());
    program.send("menu");
    EXPECT_EQ(program.send("click \"Wall Power\""), Json::object());
    rows = menuRows(program);
    EXPECT_EQ(rows["Connect Automatically"]["checked"], false);
    EXPECT_EQ(rows["Wall Power"]["checked"], true);
    EXPECT_EQ(rows["Automatic (Mac Battery)"]["checked"], false);

    // Without automatic connection the iPad is not connected again once it comes back.
    program.send("unplug A");
    program.send("plug A");
    program.send("wait 30");
    EXPECT_EQ((*program.send("state"))["connected"], Json::array());

    // Both choices are kept for the next launch.
    EXPECT_EQ(program.send("quit"), Json::object());
    EXPECT_EQ(program.finish(), 0);
    Program again(root.path());
    rows = menuRows(again);
    EXPECT_EQ(rows["Connect Automatically"]["checked"], false);
    EXPECT_EQ(rows["Wall Power"]["checked"], true);
}

TEST(EndToEndTest, AnIdleIPadDimsAfterAMinuteAndGoesBlackAfterThreeOnBattery) {
    const QTemporaryDir root;
    // Connected at 4 s, with the pointer on the Mac from then on.
    Program program(root.path(), "plug A");
    const auto dimAt = [&](double time) {
        const double now = (*program.send("state"))["time"].get<double>();
        program.send(QString("wait %1").arg(time - now));
        return displayOfKind(*program.send("state"), "ipad")["dim"].get<double>();
    };
    EXPECT_EQ(dimAt(62), 0.0);
    EXPECT_DOUBLE_EQ(dimAt(66), 0.8);
    EXPECT_DOUBLE_EQ(dimAt(182), 0.8);
    EXPECT_DOUBLE_EQ(dimAt(186), 1.0);
    EXPECT_EQ(displayOfKind(*program.send("state"), "builtin")["dim"], 0.0);

    // The pointer on the iPad brings it back at once.
    program.send("pointer ipad");
    EXPECT_EQ(dimAt(187), 0.0);
}

void copyBundle(const QString& from, const QString& to) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(to).path()));
    std::filesystem::copy(
        QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
}

// The console has to answer while the alert that the launch leaves behind is up; until the
// simulated host starts its console before it settles the launch, this waits for ever.
TEST(EndToEndTest, OpenedFromADiskImageItCopiesItselfToApplicationsAndEnds) {
    const QTemporaryDir root;
    const QString bundle = QDir::cleanPath(QFileInfo(VELMORA_PROGRAM).path() + "/../..");
    const QString mounted = root.path() + "/Volumes/Velmora/Velmora.app";
    copyBundle(bundle, mounted);
    const QString installed = root.path() + "/Applications/Velmora.app";
    {
        Program fromImage(root.path(), "launch interactive", mounted + "/Contents/MacOS/Velmora");
        const Json state = *fromImage.send("state");
        EXPECT_EQ(state["alert"], "Copy Velmora to the Applications folder?");
        // Nothing else of the launch runs in this process.
        EXPECT_EQ(state["statusItem"], nullptr);
        EXPECT_FALSE(QFileInfo::exists(installed));

        EXPECT_EQ(fromImage.send("click \"Copy to Applications\""), Json::object());
        EXPECT_EQ(fromImage.finish(), 0);
    }
    EXPECT_TRUE(QFileInfo(installed + "/Contents/MacOS/Velmora").isExecutable());

    // The copy runs as the application itself. Opened from Applications for the first time, it
    // shows the devices and starts at login from now on.
    {
        Program copy(root.path(), {}, installed + "/Contents/MacOS/Velmora");
        const Json state = *copy.send("state");
        EXPECT_EQ(state["alert"], nullptr);
        EXPECT_EQ(state["statusItem"]["visible"], true);
        EXPECT_EQ(state["windows"], Json::array({"Velmora - Settings"}));
        EXPECT_EQ(state["loginItem"], "enabled");
        EXPECT_EQ(copy.send("quit"), Json::object());
        EXPECT_EQ(copy.finish(), 0);
    }

    // The devices only once; the Mac keeps the login item as it was registered.
    Program again(root.path(), {}, installed + "/Contents/MacOS/Velmora");
    const Json state = *again.send("state");
    EXPECT_EQ(state["windows"], Json::array());
    EXPECT_EQ(state["loginItem"], "enabled");
    EXPECT_EQ(again.send("quit"), Json::object());
    EXPECT_EQ(again.finish(), 0);
    EXPECT_THAT(again.standardError().toStdString(),
                testing::HasSubstr("Launch at Login enabled: true, approval required: false"));
}

// An alert that the launch handler itself puts up runs its own event loop inside the launch, and
// the console has to answer there as well.
TEST(EndToEndTest, ALockThatCannotBeTakenIsReportedAndTheLaunchEnds) {
    const QTemporaryDir root;
    const QString folder =
        root.path() + "/Users/me/Library/Application Support/app.velmora.Velmora";
    ASSERT_TRUE(QDir().mkpath(folder));
    // The lock never follows a link.
    ASSERT_TRUE(QFile::link(root.path() + "/elsewhere", folder + "/instance.lock"));
    Program program(root.path());
    const std::optional<Json> state = program.send("state");
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)["alert"], "Velmora couldn’t start");
    EXPECT_EQ((*state)["statusItem"], nullptr);
    EXPECT_EQ(program.send("wait 1"), Json::object());
    EXPECT_TRUE(program.send("click Nothing").value_or(Json::object()).contains("error"));

    EXPECT_EQ(program.send("click OK"), Json::object());
    EXPECT_EQ(program.finish(), 0);
    EXPECT_THAT(program.standardError().toStdString(),
                testing::HasSubstr("Unable to acquire the application lock"));
}

TEST(EndToEndTest, USBThatCannotBeWatchedIsReportedAndTheLaunchGoesOn) {
    const QTemporaryDir root;
    Program program(root.path(), "usb no-notifications");
    std::optional<Json> state = program.send("state");
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)["alert"], "Velmora can’t detect iPads plugged in over USB");
    EXPECT_EQ(program.send("wait 1"), Json::object());

    EXPECT_EQ(program.send("click OK"), Json::object());
    state = program.send("state");
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)["alert"], nullptr);
    EXPECT_EQ((*state)["statusItem"]["visible"], true);
    EXPECT_EQ(menuRows(program).count("Quit Velmora"), 1U);
    EXPECT_EQ(program.send("quit"), Json::object());
    EXPECT_EQ(program.finish(), 0);
}

TEST(EndToEndTest, OpenedFromADiskImageAsALoginItemItEndsWithoutAsking) {
    const QTemporaryDir root;
    const QString bundle = QDir::cleanPath(QFileInfo(VELMORA_PROGRAM).path() + "/../..");
    const QString mounted = root.path() + "/Volumes/Velmora/Velmora.app";
    copyBundle(bundle, mounted);
    Program fromImage(root.path(), "launch login", mounted + "/Contents/MacOS/Velmora");
    EXPECT_EQ(fromImage.finish(), 0);
    EXPECT_EQ(fromImage.standardOutput(), "");
    EXPECT_FALSE(QFileInfo::exists(root.path() + "/Applications/Velmora.app"));
}

TEST(EndToEndTest, QuitsInTheOrdinaryWayWithARequestInFlight) {
    const QTemporaryDir root;
    Program program(root.path(), "sidecar hang; plug A");
    program.send("wait 5");
    const Json state = *program.send("state");
    ASSERT_EQ(state["requests"].size(), 1U);
    EXPECT_EQ(state["connected"], Json::array());
    EXPECT_EQ(program.send("quit"), Json::object());
    EXPECT_EQ(program.finish(), 0);
}

TEST(EndToEndTest, RefusesABadCommandAndChangesNothing) {
    const QTemporaryDir root;
    Program program(root.path());
    for (const char* command : {"plug A 9", "mac mini", "dance", "wait soon", "click Nothing"}) {
        SCOPED_TRACE(command);
        const std::optional<Json> answer = program.send(command);
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->contains("error"));
    }
    EXPECT_EQ((*program.send("state"))["requests"], Json::array());
}

TEST(EndToEndTest, EndsWithStatusTwoOnABadSetup) {
    for (const char* setup : {"mac pc", "plug A 9", "launch \"interactive"}) {
        SCOPED_TRACE(setup);
        const QTemporaryDir root;
        Program program(root.path(), setup);
        EXPECT_EQ(program.finish(), 2);
        EXPECT_THAT(program.standardError().toStdString(), testing::HasSubstr("VELMORA_SIM_SETUP"));
    }
}

} // namespace
} // namespace velmora
