// Runs the built program on a simulated Mac of its own and drives it through the console, as a
// script does.

#include "harness/Testing.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace velmora {
namespace {

using Json = nlohmann::json;

constexpr int answerTimeoutMs = 20'000;

/// One run of the program on the manual clock, with the Mac's disk in `root`.
class Program {
public:
    explicit Program(const QString& root, const QString& setup = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("VELMORA_SIM_ROOT", root);
        environment.insert("VELMORA_SIM_CLOCK", "manual");
        environment.insert("VELMORA_SIM_SETUP", setup);
        process_.setProcessEnvironment(environment);
        process_.start(VELMORA_PROGRAM, QStringList());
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
