// The launch of the built program against that of a bare Qt Widgets program with one menu, taken
// in turns in the same run: the time from starting the process to its status item (to the shown
// menu for the bare program), and the resident memory at that moment.

#include "RunBenchmarks.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

/// A launch that takes longer has failed.
constexpr int launchTimeoutMs = 30'000;
constexpr int launchPairs = 15;

struct Launch {
    /// From the start of the process to its first answer, and to the sign that it is ready.
    double firstAnswerMs = 0;
    double readyMs = 0;
    std::int64_t residentKiB = 0;
};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::int64_t residentKiB(qint64 processID) {
    QFile status(QString("/proc/%1/status").arg(processID));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) {
                return line.mid(6).trimmed().split(' ').front().toLongLong();
            }
        }
        return -1;
    }
    // Where there is no /proc.
    QProcess ps;
    ps.start("ps", {"-o", "rss=", "-p", QString::number(processID)});
    ps.waitForFinished();
    return ps.readAllStandardOutput().trimmed().toLongLong();
}

QByteArray readLine(QProcess& process) {
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(launchTimeoutMs)) {
            throw std::runtime_error("no answer from " + process.program().toStdString() + ": " +
                                     process.readAllStandardError().right(2000).toStdString());
        }
    }
    return process.readLine().trimmed();
}

void start(QProcess& process, const QString& program, const QProcessEnvironment& environment) {
    process.setProgram(program);
    process.setProcessEnvironment(environment);
    // Its logs are not part of the measurement.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
}

QProcessEnvironment offscreen() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

/// Velmora on a fresh simulated Mac, ready once `state` shows its status item.
Launch launchVelmora() {
    const QTemporaryDir root;
    QProcessEnvironment environment = offscreen();
    environment.insert("VELMORA_SIM_CLOCK", "manual");
    environment.insert("VELMORA_SIM_ROOT", root.path());

    QProcess process;
    const Clock::time_point begin = Clock::now();
    start(process, VELMORA_PROGRAM, environment);
    Launch launch;
    for (bool first = true;; first = false) {
        process.write("state\n");
        const QByteArray answer = readLine(process);
        if (first) {
            launch.firstAnswerMs = millisecondsSince(begin);
        }
        if (QJsonDocument::fromJson(answer).object().value("statusItem").isObject()) {
            launch.readyMs = millisecondsSince(begin);
            break;
        }
    }
    launch.residentKiB = residentKiB(process.processId());
    process.write("quit\n");
    process.closeWriteChannel();
    if (!process.waitForFinished(launchTimeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return launch;
}

/// The bare program, ready once it says that its menu is shown.
Launch launchBareMenu() {
    QProcess process;
    const Clock::time_point begin = Clock::now();
    start(process, BARE_MENU_PROGRAM, offscreen());
    const QByteArray answer = readLine(process);
    Launch launch;
    launch.firstAnswerMs = launch.readyMs = millisecondsSince(begin);
    if (answer != "shown") {
        throw std::runtime_error("the bare program's menu is not shown");
    }
    launch.residentKiB = residentKiB(process.processId());
    process.closeWriteChannel();
    if (!process.waitForFinished(launchTimeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return launch;
}

template <typename Value>
double median(std::vector<Value> values) {
    std::ranges::sort(values);
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? double(values[middle])
                                  : (double(values[middle - 1]) + double(values[middle])) / 2;
}

/// Each iteration launches both programs, in turns so that neither always goes first. The ratios
/// are of the medians.
void BM_LaunchToStatusItem(benchmark::State& state) {
    std::vector<double> velmoraMs, bareMs, firstAnswerMs;
    std::vector<std::int64_t> velmoraKiB, bareKiB;
    bool velmoraFirst = true;
    try {
        // Once each untimed, so that both start with the same libraries in the page cache.
        launchVelmora();
        launchBareMenu();
        for (auto _ : state) {
            Launch velmora, bare;
            if (velmoraFirst) {
                velmora = launchVelmora();
                bare = launchBareMenu();
            } else {
                bare = launchBareMenu();
                velmora = launchVelmora();
            }
            velmoraFirst = !velmoraFirst;
            state.SetIterationTime(velmora.readyMs / 1000);
            velmoraMs.push_back(velmora.readyMs);
            firstAnswerMs.push_back(velmora.firstAnswerMs);
            bareMs.push_back(bare.readyMs);
            velmoraKiB.push_back(velmora.residentKiB);
            bareKiB.push_back(bare.residentKiB);
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["velmora_ms"] = median(velmoraMs);
    state.counters["velmora_first_answer_ms"] = median(firstAnswerMs);
    state.counters["bare_ms"] = median(bareMs);
    state.counters["time_ratio"] = median(velmoraMs) / median(bareMs);
    state.counters["velmora_rss_MiB"] = median(velmoraKiB) / 1024;
    state.counters["bare_rss_MiB"] = median(bareKiB) / 1024;
    state.counters["rss_ratio"] = median(velmoraKiB) / median(bareKiB);
}
BENCHMARK(BM_LaunchToStatusItem)
    ->Iterations(launchPairs)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    return velmora::bench::runBenchmarks(argc, argv);
}
