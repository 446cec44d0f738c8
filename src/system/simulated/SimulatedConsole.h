#pragma once

#include "system/Application.h"
#include "system/simulated/SimulatedWindowServer.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;

namespace velmora {

class MainLoop;
class SimulatedAppearance;
class SimulatedApplication;
class SimulatedLoginItemService;
class SimulatedMac;
class SimulatedStatusBar;

/// The simulated Mac's console: one command a line on standard input, each answered by one line of
/// JSON on standard output once all work that is due has settled. It answers while an alert is up
/// too; otherwise it takes the commands strictly one after the other. Main thread.
class SimulatedConsole : public QObject {
public:
    using Answer = nlohmann::ordered_json;

    /// The parts of the Mac that the commands drive.
    struct Parts {
        MainLoop& loop;
        SimulatedMac& mac;
        SimulatedStatusBar& statusBar;
        SimulatedLoginItemService& loginItems;
        SimulatedApplication& application;
        SimulatedAppearance& appearance;
    };

    explicit SimulatedConsole(Parts parts);
    ~SimulatedConsole() override;

    /// The words of `line`, a word with blanks in double quotes; nothing for an unclosed quote.
    static std::optional<QStringList> split(const QString& line);
    /// Whether the command may only be given before the launch: `mac`, `launch`, `sidecar
    /// missing` or `no-force-usb`, and `usb no-notifications`.
    static bool isSetupOnly(const QStringList& words);

    /// Carries out one command and settles. The answer holds "error" when it was refused, and then
    /// nothing changed.
    Answer execute(const QStringList& words);
    /// The `state` answer.
    Answer state() const;

    /// The application that `reopen` opens again; none before the launch.
    void setDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }

    /// Reads standard input from now on; commands wait until `start()`.
    void listen();
    /// Carries out `launch`, the application's launch handler, and then takes the commands that
    /// have come and those to come. The launch is a command of its own that needs no answer:
    /// others wait for it, except while an alert that it puts up is up.
    void start(const std::function<void()>& launch);
    /// Takes `line` as if it had been typed, after those that wait.
    void enter(const QString& line);

    /// Called after each command from the input has been answered.
    std::function<void()> onAnswered;

    /// Settles, and tells the application of every change of the displays, as AppKit does with its
    /// screen-parameter notification, until nothing changes any more.
    void settle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Answer plug(const QStringList& words);
    Answer monitor(bool on);
    Answer session(const QString& command);
    Answer sidecar(const QStringList& words);
    Answer pointer(const QString& where);
    Answer wait(const QString& seconds);
    Answer menu();
    Answer click(const QString& text);
    Answer screenshot(const QString& path);

    void readInput();
    void drain();
    void runLine(const QString& line);
    void answerInterruptedCommand();
    static void write(const Answer& answer);

    Parts parts_;
    ApplicationDelegate* delegate_ = nullptr;
    std::unique_ptr<QSocketNotifier> input_;
    QByteArray buffer_;
    std::deque<QString> lines_;
    bool started_ = false;
    /// A command is being carried out.
    bool busy_ = false;
    /// Whether each command under way, the outermost first, has been answered.
    std::vector<bool> answered_;
    SimulatedWindowServer windowServer_;
};

} // namespace velmora
