// The whole application on a simulated Mac, driven by random events chosen by a seed: iPads come
// and go, Sidecar fails, hangs and answers late, the Mac locks, wakes and changes its displays,
// the user clicks through the menu and changes the dimming and the connection method, and the
// program quits and starts again. After every event the rules that must hold whatever happened
// are checked against what the Mac saw and stored, and against what the test itself did. A
// broken rule prints the seed and the events that lead to it.
//
//   VELMORA_DISORDER_EVENTS=N    events for each seed (default: a few hundred)
//   VELMORA_DISORDER_SEEDS=S     one seed, or a range "FIRST-LAST"
//   VELMORA_DISORDER_REPLAY=F    the events of file F instead, one a line, as a failure prints them
//   VELMORA_DISORDER_TRACE=1     prints each event with the status that follows it

#include "app/ConnectionMenuRows.h"
#include "app/DeviceMenu.h"
#include "app/DisorderEvents.h"
#include "app/MenuRowViews.h"
#include "app/Shell.h"
#include "coordinator/AutoConnectCoordinator.h"
#include "harness/MemorySettings.h"
#include "model/ConfigurationProfile.h"
#include "model/ConfigurationStore.h"
#include "model/PowerRole.h"
#include "model/PowerSettings.h"
#include "model/UIString.h"
#include "platform/USBDeviceMonitor.h"
#include "system/Notifications.h"
#include "system/simulated/SimulatedStatusBar.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QUuid>
#include <QWidgetAction>

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>

namespace velmora {
namespace {

using Kind = SimulatedDisplay::Kind;
using Request = SimulatedSidecar::Request;
using Center = Notifications::Center;

constexpr std::size_t defaultEvents = 250;
/// Chosen so that between them they break each rule once its guard in the program is taken out;
/// 3 runs on a Mac mini and 13 on a Mac that cannot force the cable.
const std::vector<std::uint64_t> defaultSeeds{3, 13, 220};
/// Long enough for a freshly plugged iPad to be paired, to wait for a temporary display and to
/// connect.
constexpr Duration connectionDeadline = 60s;
/// How much of a long run a failure prints; the whole run goes into a file.
constexpr std::size_t printedEvents = 400;
/// The blanker looks at the displays this often, give or take its tolerance.
constexpr Duration blankerTick = 400ms;
constexpr Duration blankerTickTolerance = 80ms;
/// Beyond its delay, how long an idle display may stay clear: until the first tick that sees it
/// idle, and then until the first tick after the delay. A panel reports the opacity that it fades
/// to, so the fade itself needs nothing.
constexpr Duration dimmingAllowance = 2 * (blankerTick + blankerTickTolerance);

QString fingerprint(const QString& serial) {
    return sha256Hex(serial);
}

QString identifier(const QString& serial) {
    return "sidecar-" + serial;
}

/// The name under which Sidecar offers the iPad.
QString sidecarName(const QString& serial) {
    return "iPad " + serial;
}

/// The serial of the test's iPad with that fingerprint.
std::optional<QString> serialOf(const QString& fingerprint) {
    for (const QString& serial : disorderSerials) {
        if (velmora::fingerprint(serial) == fingerprint) {
            return serial;
        }
    }
    return std::nullopt;
}

/// The serial of the test's iPad with that Sidecar identifier.
std::optional<QString> serialOfIdentifier(const QString& identifier) {
    for (const QString& serial : disorderSerials) {
        if (velmora::identifier(serial) == identifier) {
            return serial;
        }
    }
    return std::nullopt;
}

/// Whether `text` holds `name` as words of its own, as "iPad A (2)" does but "iPad AB" does not.
bool holdsName(const QString& text, const QString& name) {
    for (qsizetype at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1)) {
        const qsizetype end = at + name.size();
        if ((at == 0 || !text[at - 1].isLetterOrNumber()) &&
            (end == text.size() || !text[end].isLetterOrNumber())) {
            return true;
        }
    }
    return false;
}

Duration milliseconds(const QString& seconds) {
    return Duration(std::llround(seconds.toDouble() * 1000));
}

// ---- What the Mac sees ----

/// The Mac's object runtime, as it is, except that it tells of each connect and disconnect request
/// once the framework has taken it, and of each answer the moment the framework gives it.
class WatchedRuntime : public ObjectRuntime {
public:
    explicit WatchedRuntime(ObjectRuntime& runtime) : runtime_(runtime) {}

    /// Called on the main thread once the framework has recorded the request; returns a ticket.
    std::function<std::uint64_t()> onRequest;
    /// Called on the framework's thread with the ticket, before the program hears the answer.
    std::function<void(std::uint64_t ticket, bool failed)> onAnswer;

    bool send(const ObjectRef& receiver, const char* selector,
              const Arguments& arguments) override {
        if (!isRequest(selector)) {
            return runtime_.send(receiver, selector, arguments);
        }
        // The framework here always answers on its own queue, after the ticket is known.
        auto ticket = std::make_shared<std::atomic<std::uint64_t>>(0);
        Arguments watched = arguments;
        for (Argument& argument : watched) {
            if (auto* block = std::get_if<CompletionBlock>(&argument)) {
                *block = [this, ticket, inner = *block](std::optional<SystemError> error) {
                    if (onAnswer) {
                        onAnswer(ticket->load(), error.has_value());
                    }
                    inner(std::move(error));
                };
            }
        }
        const bool sent = runtime_.send(receiver, selector, watched);
        if (onRequest) {
            ticket->store(onRequest());
        }
        return sent;
    }

    bool loadLibrary(const QString& path) override { return runtime_.loadLibrary(path); }
    ObjectRef findClass(const char* name) override { return runtime_.findClass(name); }
    ObjectRef classOf(const ObjectRef& object) override { return runtime_.classOf(object); }
    bool isSubclass(const ObjectRef& type, const char* ancestor) override {
        return runtime_.isSubclass(type, ancestor);
    }
    std::optional<Method> classMethod(const ObjectRef& type, const char* selector) override {
        return runtime_.classMethod(type, selector);
    }
    std::optional<Method> instanceMethod(const ObjectRef& type, const char* selector) override {
        return runtime_.instanceMethod(type, selector);
    }
    bool respondsToSelector(const ObjectRef& object, const char* selector) override {
        return runtime_.respondsToSelector(object, selector);
    }
    ObjectRef sendForObject(const ObjectRef& receiver, const char* selector,
                            const Arguments& arguments) override {
        return runtime_.sendForObject(receiver, selector, arguments);
    }
    std::optional<bool> sendForBool(const ObjectRef& receiver, const char* selector,
                                    const Arguments& arguments) override {
        return runtime_.sendForBool(receiver, selector, arguments);
    }
    std::optional<std::uint32_t> sendForUInt32(const ObjectRef& receiver,
                                               const char* selector) override {
        return runtime_.sendForUInt32(receiver, selector);
    }
    ObjectRef create(const ObjectRef& type, const char* initializer,
                     const Arguments& arguments) override {
        return runtime_.create(type, initializer, arguments);
    }
    Value toValue(const ObjectRef& object) override { return runtime_.toValue(object); }
    std::optional<QString> uuidString(const ObjectRef& object) override {
        return runtime_.uuidString(object);
    }
    std::optional<std::vector<ObjectRef>> arrayElements(const ObjectRef& object) override {
        return runtime_.arrayElements(object);
    }
    ObjectRef makeString(const QString& string) override { return runtime_.makeString(string); }
    ObjectRef makeArray(const std::vector<ObjectRef>& elements) override {
        return runtime_.makeArray(elements);
    }
    ObjectRef mainDispatchQueue() override { return runtime_.mainDispatchQueue(); }

private:
    static bool isRequest(std::string_view selector) {
        return selector == "connectToDevice:completion:" ||
               selector == "connectToDevice:withConfig:completion:" ||
               selector == "disconnectFromDevice:completion:";
    }

    ObjectRuntime& runtime_;
};

/// Keeps the last messages of the program, for the report of a failure, and prints none.
class QuietLog {
public:
    QuietLog() : previous_(qInstallMessageHandler(keep)) {
        const std::lock_guard lock(mutex());
        lines().clear();
    }
    ~QuietLog() { qInstallMessageHandler(previous_); }

    static QStringList last() {
        const std::lock_guard lock(mutex());
        QStringList last;
        for (const auto& [line, count] : lines()) {
            last << (count > 1 ? QString("%1 (%2 times)").arg(line).arg(count) : line);
        }
        return last;
    }

private:
    static constexpr std::size_t kept = 30;

    /// The program's own messages, a repeated one counted once.
    static void keep(QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (!context.category || !std::isupper(static_cast<unsigned char>(context.category[0]))) {
            return;
        }
        const QString line = QString("%1: %2").arg(context.category, message);
        const std::lock_guard lock(mutex());
        if (!lines().empty() && lines().back().first == line) {
            ++lines().back().second;
            return;
        }
        lines().emplace_back(line, 1);
        if (lines().size() > kept) {
            lines().pop_front();
        }
    }
    static std::mutex& mutex() {
        static std::mutex instance;
        return instance;
    }
    static std::deque<std::pair<QString, int>>& lines() {
        static std::deque<std::pair<QString, int>> instance;
        return instance;
    }

    QtMessageHandler previous_;
};

/// Dismisses each alert that comes up while it exists, handing its texts on.
class AlertDismisser {
public:
    explicit AlertDismisser(std::function<void(const QString&)> seen) : seen_(std::move(seen)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen_(box->text() + ": " + box->informativeText());
                box->accept();
            }
        });
        timer_.start(0);
    }

private:
    std::function<void(const QString&)> seen_;
    QTimer timer_;
};

/// One run of the program on the Mac, from its launch until it has quit.
struct Program {
    Program(ShellMac& mac, ObjectRuntime& runtime)
        : process("Velmora"),
          system(mac.systemFor(process, runtime)),
          delegate(system, mac.arguments(), QCoreApplication::applicationPid()) {
        process.onTerminate = [this] { delegate.applicationWillTerminate(); };
    }

    SimulatedApplication process;
    const System system;
    AppDelegate delegate;
};

/// A row of the status menu that a user may click, and what the click means for the rules.
struct MenuChoice {
    enum class Effect { other, connect, disconnect, monitoring, retry, quit };

    QString title;
    std::function<void()> click;
    Effect effect = Effect::other;
    /// The device that the row is for.
    std::optional<QString> fingerprint;
};

QString describe(const PairedDevice& device) {
    return QString::fromStdString(toJson(device).dump());
}

/// Every saved arrangement that the device names exists.
std::optional<QString> missingArrangement(const PairedDevice& device) {
    std::set<QUuid> saved;
    for (const DisplayArrangement& arrangement : device.arrangements) {
        saved.insert(arrangement.id);
    }
    std::vector<QUuid> named;
    if (device.nextArrangementID) {
        named.push_back(*device.nextArrangementID);
    }
    if (device.standArrangementID) {
        named.push_back(*device.standArrangementID);
    }
    for (const auto& [port, id] : device.arrangementIDsByPort) {
        named.push_back(id);
    }
    for (const QUuid& id : named) {
        if (!saved.contains(id)) {
            return id.toString(QUuid::WithoutBraces);
        }
    }
    return std::nullopt;
}

/// The same for the stored text itself, before reading drops what it cannot use.
std::optional<QString> missingArrangement(const Json& device) {
    std::set<std::string> saved;
    if (const auto found = device.find("arrangements"); found != device.end()) {
        for (const Json& arrangement : *found) {
            if (arrangement.contains("id") && arrangement["id"].is_string()) {
                saved.insert(arrangement["id"].get<std::string>());
            }
        }
    }
    std::vector<std::string> named;
    for (const char* key : {"nextArrangementID", "standArrangementID"}) {
        if (device.contains(key) && device[key].is_string()) {
            named.push_back(device[key].get<std::string>());
        }
    }
    if (const auto ports = device.find("arrangementIDsByPort"); ports != device.end()) {
        for (const auto& [port, id] : ports->items()) {
            if (id.is_string()) {
                named.push_back(id.get<std::string>());
            }
        }
    }
    for (const std::string& id : named) {
        if (!saved.contains(id)) {
            return QString::fromStdString(id);
        }
    }
    return std::nullopt;
}

/// A paired device as the Mac holds it in its user defaults, read field by field from the stored
/// text, so that no reader of the program's decides what the rules see. A field that is missing or
/// of another type is absent.
struct StoredDevice {
    QString fingerprint;
    QString sidecarIdentifier;
    QString displayName;
    std::optional<bool> monitored;
    std::optional<bool> blankWhenInactive;
    std::optional<QString> transport;
};

std::optional<QString> stringField(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string()
               ? std::optional(QString::fromStdString(found->get<std::string>()))
               : std::nullopt;
}

std::optional<bool> booleanField(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() ? std::optional(found->get<bool>())
                                                        : std::nullopt;
}

std::vector<StoredDevice> storedDevicesIn(const Value& text) {
    const auto json = text.asData() ? parseJson(*text.asData()) : std::nullopt;
    std::vector<StoredDevice> devices;
    if (!json || !json->is_array()) {
        return devices;
    }
    for (const Json& object : *json) {
        if (!object.is_object()) {
            continue;
        }
        devices.push_back({
            .fingerprint = stringField(object, "usbFingerprint").value_or(QString()),
            .sidecarIdentifier = stringField(object, "sidecarIdentifier").value_or(QString()),
            .displayName = stringField(object, "displayName").value_or(QString()),
            .monitored = booleanField(object, "isMonitored"),
            .blankWhenInactive = booleanField(object, "blankWhenInactive"),
            .transport = stringField(object, "transport"),
        });
    }
    return devices;
}

/// The dimming that the user set, alike for every power role so that it holds whatever the power
/// source and the power-mode menu choose.
struct Schedule {
    Duration dimAfter{};
    /// After the dim point; 0 for never.
    Duration blackAfter{};
    /// Percent.
    int level = 0;

    bool dims() const { return dimAfter > 0ms; }
};

// ---- The run ----

/// The setup in the words of the console, as the first lines of a run.
QStringList setupLines(const SimulatedMacSetup& setup) {
    QStringList lines{setup.model == MacModel::macMini ? "mac mini" : "mac macbook"};
    if (!setup.sidecar.forcedUSB) {
        lines << "sidecar no-force-usb";
    }
    return lines;
}

/// The setup that the first lines of a run describe; they are taken off.
SimulatedMacSetup takeSetup(QStringList& lines) {
    SimulatedMacSetup setup;
    while (!lines.isEmpty() &&
           (lines.front().startsWith("mac ") || lines.front() == "sidecar no-force-usb")) {
        const QString line = lines.takeFirst();
        if (line == "mac mini") {
            setup.model = MacModel::macMini;
        } else if (line == "sidecar no-force-usb") {
            setup.sidecar.forcedUSB = false;
        }
    }
    return setup;
}

/// The application on one simulated Mac, driven by events, checking the rules after each.
class Disorder {
public:
    explicit Disorder(SimulatedMacSetup setup)
        : bench_(setup),
          runtime_(bench_.mac.runtime()),
          alerts_([this](const QString& text) { note("alert: " + text); }) {
        events_ = setupLines(setup);
        runtime_.onRequest = [this] { return requestTaken(); };
        runtime_.onAnswer = [this](std::uint64_t ticket, bool failed) {
            requestAnswered(ticket, failed);
        };
        // The program hears of the same change, and starts every idle time anew.
        screensChanged_ = bench_.mac.notifications().observe(
            Center::process, NotificationName::didChangeScreenParameters,
            [this] { idleSince_.clear(); });
        launch();
    }

    ~Disorder() {
        if (program_) {
            quit();
        }
        // Requests left hanging are never answered, but none may reach a run that is over.
        runtime_.onRequest = nullptr;
        runtime_.onAnswer = nullptr;
    }

    /// Carries out one event and checks the rules; false once one is broken.
    bool step(const QStringList& words) {
        events_.push_back(words.join(' '));
        perform(words);
        settle();
        check();
        if (trace_) {
            AutoConnectCoordinator* engine = coordinator();
            std::printf("%8.3f %-28s | %s | connected %s | %zu requests\n",
                        toSeconds(bench_.loop.now()), qPrintable(words.join(' ')),
                        engine ? qPrintable(engine->status().text()) : "-",
                        qPrintable(bench_.mac.sidecar().connected().join(',')), sent_.size());
        }
        return !broken_;
    }

    /// Ends the disorder: with the Mac unlocked and Sidecar answering, a freshly plugged
    /// monitored iPad connects. Then the program quits.
    bool finish() {
        events_.push_back("# the disorder ends");
        for (const QStringList& words :
             {QStringList{"sidecar", "ok"}, QStringList{"virtual", "ok"},
              QStringList{"displays", "accept"}, QStringList{"console", "back"},
              QStringList{"unlock"}, QStringList{"vpn", "off"}}) {
            step(words);
        }
        for (const QString& serial : disorderSerials) {
            step({"unplug", serial});
        }
        step({"wait", "2"});
        if (broken_) {
            return false;
        }
        const QString serial = prepareFreshIPad();
        step({"plug", serial, "1"});
        const Duration deadline = bench_.loop.now() + connectionDeadline;
        while (!broken_ && !bench_.mac.sidecar().connected().contains(serial) &&
               bench_.loop.now() < deadline) {
            pairIfOffered(serial);
            advance(100ms);
        }
        if (!broken_ && !bench_.mac.sidecar().connected().contains(serial)) {
            breakRule(QString("The freshly plugged, monitored iPad %1 did not connect within %2 s: "
                              "\"%3\"")
                          .arg(serial)
                          .arg(toSeconds(connectionDeadline))
                          .arg(coordinator() ? coordinator()->status().text() : "not running"));
        }
        check();
        if (!broken_) {
            events_.push_back("# quit");
            quit();
        }
        return !broken_;
    }

    const std::optional<QString>& broken() const { return broken_; }
    const QStringList& events() const { return events_; }
    /// What happened how often, for a run by hand.
    QString coverage() const {
        QStringList parts{
            QString("dimmed %1, temporary display %2, idle past the delay %3, forced requests %4")
                .arg(dimmedMoments_)
                .arg(temporaryMoments_)
                .arg(idlePastDelayMoments_)
                .arg(forcedRequests_)};
        for (const auto& [note, count] : notes_) {
            parts << QString("%1: %2").arg(note).arg(count);
        }
        return parts.join(", ");
    }
    std::size_t requests() const { return sent_.size(); }
    int sessions() const { return sessions_; }
    int restarts() const { return launches_ - 1; }

private:
    struct Sent {
        Request request;
        /// The run of the program that asked.
        int program = 0;
    };

    AutoConnectCoordinator* coordinator() const {
        return program_ ? program_->delegate.coordinator() : nullptr;
    }

    std::optional<PairedDevice> device(const QString& serial) const {
        AutoConnectCoordinator* engine = coordinator();
        if (!engine) {
            return std::nullopt;
        }
        for (const PairedDevice& device : engine->pairedDevices()) {
            if (device.usbFingerprint == fingerprint(serial)) {
                return device;
            }
        }
        return std::nullopt;
    }

    void note(const QString& text) {
        events_.push_back("  # " + text);
        ++notes_[text.section(' ', 0, 1)];
    }

    void breakRule(const QString& rule) {
        if (broken_) {
            return;
        }
        broken_ = QString("at %1 s during \"%2\": %3")
                      .arg(toSeconds(bench_.loop.now()), 0, 'f', 3)
                      .arg(lastEvent(), rule);
    }

    QString lastEvent() const {
        for (auto line = events_.rbegin(); line != events_.rend(); ++line) {
            if (!line->startsWith(' ') && !line->startsWith('#')) {
                return *line;
            }
        }
        return {};
    }

    // ---- The program's life ----

    void launch() {
        {
            const std::lock_guard lock(mutex_);
            ++programRun_;
            ++launches_;
            unansweredConnects_ = 0;
            unanswered_.clear();
            holds_.clear();
        }
        idleSince_.clear();
        program_ = std::make_unique<Program>(bench_, runtime_);
        program_->delegate.applicationDidFinishLaunching(
            LaunchEvent{.eventID = fourCharCode("oapp")});
        settle();
    }

    /// Quits as the system does, and checks that nothing of the program is left on screen.
    void quit() {
        program_->process.terminate();
        settle();
        if (!bench_.mac.overlayPanels().panels().empty()) {
            breakRule(QString("%1 dimming panels outlived quitting")
                          .arg(bench_.mac.overlayPanels().panels().size()));
        }
        if (bench_.displayOf(Kind::virtualDisplay)) {
            breakRule("The temporary display outlived quitting");
        }
        program_.reset();
        settle();
    }

    void restart() {
        quit();
        launch();
    }

    // ---- Events ----

    void settle() {
        bench_.settle();
        noteSessions();
    }

    void advance(Duration step) {
        bench_.loop.advance(step);
        settle();
        checkStatus();
        checkPointer();
        checkDimming();
        checkClear();
    }

    void wait(Duration duration) {
        const Duration end = bench_.loop.now() + duration;
        while (bench_.loop.now() < end && !broken_) {
            advance(std::min(end - bench_.loop.now(), Duration(100ms)));
        }
    }

    void noteSessions() {
        const QStringList connected = bench_.mac.sidecar().connected();
        for (const QString& serial : connected) {
            if (!connected_.contains(serial)) {
                ++sessions_;
            }
        }
        connected_ = connected;
    }

    void perform(const QStringList& words) {
        SimulatedMac& mac = bench_.mac;
        const QString& verb = words.front();
        const QString argument = words.value(1);
        if (verb == "wait") {
            wait(milliseconds(argument));
        } else if (verb == "plug") {
            if (!mac.usb().plug(argument, words.value(2).toInt())) {
                note("refused");
                return;
            }
            mac.sidecar().offer(argument);
            plugged_.insert(argument);
        } else if (verb == "unplug") {
            mac.usb().unplug(argument);
            plugged_.erase(argument);
            mac.sidecar().unplug(argument);
            endHold(fingerprint(argument));
        } else if (verb == "offer") {
            if (words.value(2) == "on") {
                mac.sidecar().offer(argument);
            } else {
                mac.sidecar().withdraw(argument);
            }
        } else if (verb == "sidecar") {
            mac.sidecar().setAnswer(
                argument == "ok"     ? SimulatedSidecar::Answer::ok()
                : argument == "hang" ? SimulatedSidecar::Answer::hang()
                                     : SimulatedSidecar::Answer::fail(words.value(2).toLongLong()));
        } else if (verb == "late") {
            mac.sidecar().setAnswer(SimulatedSidecar::Answer::hang());
            settle();
            wait(milliseconds(argument));
            mac.sidecar().setAnswer(SimulatedSidecar::Answer::ok());
        } else if (verb == "lock" || verb == "unlock") {
            screenLocked_ = verb == "lock";
            mac.session().setLocked(screenLocked_);
            mac.notifications().post(Center::distributed, verb == "lock"
                                                              ? NotificationName::screenIsLocked
                                                              : NotificationName::screenIsUnlocked);
        } else if (verb == "lock-quiet") {
            screenLocked_ = true;
            mac.session().setLocked(true);
        } else if (verb == "unlock-early") {
            mac.notifications().post(Center::distributed, NotificationName::screenIsUnlocked);
        } else if (verb == "console") {
            const bool away = argument == "away";
            onConsole_ = !away;
            mac.session().setOnConsole(onConsole_);
            mac.notifications().post(Center::workspace,
                                     away ? NotificationName::sessionDidResignActive
                                          : NotificationName::sessionDidBecomeActive);
        } else if (verb == "displays") {
            mac.displays().setConfigurationFaults({.failComplete = argument == "refuse"});
        } else if (verb == "virtual") {
            mac.virtualDisplays().setFaults({.refuseSettings = argument == "refuse",
                                             .zeroDisplayID = argument == "zero-id",
                                             .staysOffline = argument == "offline"});
        } else if (verb == "wake") {
            mac.notifications().post(Center::workspace, NotificationName::didWake);
            mac.notifications().post(Center::workspace, NotificationName::screensDidWake);
        } else if (verb == "vpn") {
            mac.networkStore().setVPN(argument == "on");
        } else if (verb == "monitor") {
            setMonitor(argument == "on");
        } else if (verb == "tilt") {
            mac.hid().setTilt(argument.toDouble());
        } else if (verb == "power") {
            if (!mac.power().setSource(*SimulatedPower::sourceNamed(argument))) {
                note("refused");
            }
        } else if (verb == "pointer") {
            movePointer(argument == "ipad");
        } else if (verb == "schedule") {
            setSchedule(words);
        } else if (verb == "target") {
            setTarget(argument);
        } else if (verb == "menu") {
            clickMenu(argument);
        } else if (verb == "restart") {
            restart();
        } else {
            command(words);
        }
    }

    void setMonitor(bool on) {
        SimulatedDisplays& displays = bench_.mac.displays();
        if (on) {
            displays.add(Kind::monitor, "1");
            return;
        }
        if (const auto monitor = bench_.displayOf(Kind::monitor)) {
            displays.remove(*monitor);
        }
    }

    void movePointer(bool toIPad) {
        for (const SimulatedDisplay& display : bench_.mac.displays().snapshot()) {
            if ((display.kind == Kind::ipad) == toIPad) {
                bench_.mac.displays().movePointerTo(display.id);
                return;
            }
        }
        note("no such display");
    }

    /// As the Display Dimming pane sets them: the delays and the level of every power role.
    void setSchedule(const QStringList& words) {
        PowerSettings* power = program_->delegate.powerSettings();
        if (!power) {
            note("not running");
            return;
        }
        const std::int64_t dimAfter = words.value(1).toLongLong();
        const std::int64_t blackAfter = words.value(2).toLongLong();
        const Schedule schedule{.dimAfter = dimAfter * 1s,
                                .blackAfter = blackAfter * 1s,
                                .level = words.value(3).toInt()};
        PowerPreferences values = power->values();
        values.batterySeconds = values.powerBankSeconds = values.wallSeconds = dimAfter;
        const auto setForEveryRole = [](std::optional<std::map<QString, std::int64_t>>& map,
                                        std::int64_t value) {
            if (!map) {
                map.emplace();
            }
            for (const PowerRole role : allPowerRoles) {
                (*map)[rawValue(role)] = value;
            }
        };
        setForEveryRole(values.blackDelays, blackAfter);
        setForEveryRole(values.dimmingLevels, schedule.level);
        // Switching dimming on or off starts the blanker again; other changes keep the idle times.
        if (!schedule_ || schedule_->dims() != schedule.dims()) {
            idleSince_.clear();
        }
        schedule_ = schedule;
        power->setValues(std::move(values));
    }

    void setTarget(const QString& name) {
        PowerSettings* power = program_->delegate.powerSettings();
        if (!power) {
            note("not running");
            return;
        }
        target_ = name == "mac"    ? DimmingTarget::mac
                  : name == "ipad" ? DimmingTarget::iPad
                                   : DimmingTarget::both;
        PowerPreferences values = power->values();
        values.setDimmingTarget(target_);
        power->setValues(std::move(values));
    }

    /// A command that the settings window or the menu gives the coordinator.
    void command(const QStringList& words) {
        AutoConnectCoordinator* engine = coordinator();
        if (!engine) {
            note("not running");
            return;
        }
        const QString& verb = words.front();
        const QString& serial = words.value(1);
        const QString id = fingerprint(serial);
        const bool on = words.value(2) == "on";
        if (verb == "connect") {
            endHold(id);
            const Manual manual(*this, id);
            engine->connect(id);
        } else if (verb == "disconnect") {
            const Disconnecting disconnecting(*this, id);
            engine->disconnect(id);
        } else if (verb == "retry") {
            endHold(id);
            engine->retryConnection(id);
        } else if (verb == "monitoring") {
            endHold(id);
            engine->setMonitoring(on, id);
        } else if (verb == "dimming") {
            const bool paired = storedDevice(id).has_value();
            engine->setBlankWhenInactive(on, id);
            if (paired && storedDevice(id)->blankWhenInactive != on) {
                breakRule(QString("iPad %1 was set to dim %2, but the Mac stored another choice")
                              .arg(serial, on ? "on" : "off"));
            }
        } else if (verb == "transport") {
            const bool forced = words.value(2) == "usb";
            const bool paired = storedDevice(id).has_value();
            engine->setTransport(forced ? SidecarTransport::forceUSB : SidecarTransport::automatic,
                                 id);
            // A Mac that cannot force the cable keeps the method as it was.
            const QString method = forced ? "forceUSB" : "automatic";
            if (paired && (!forced || bench_.mac.setup().sidecar.forcedUSB) &&
                storedDevice(id)->transport != method) {
                breakRule(QString("iPad %1 was set to the method %2, but the Mac stored another")
                              .arg(serial, method));
            }
        } else if (verb == "limit") {
            engine->setAttemptLimit(serial.toLongLong());
        } else if (verb == "pair") {
            pair(words.value(1));
        } else if (verb == "forget") {
            endHold(id);
            engine->forgetDevice(id);
        } else {
            arrangementCommand(words);
        }
    }

    void pair(const QString& pick) {
        const PairingState state = coordinator()->pairingState();
        const auto* ready = state.as<PairingState::Ready>();
        if (!ready) {
            note("nothing to pair");
            return;
        }
        const SidecarDeviceDescriptor& chosen =
            ready->candidates[DisorderEvents::chosen(pick, ready->candidates.size())];
        note(QString("pairs %1 with %2").arg(ready->fingerprint.left(8), chosen.identifier));
        coordinator()->pairDevice(chosen.identifier, ready->fingerprint);
    }

    /// The arrangement commands of the settings window.
    void arrangementCommand(const QStringList& words) {
        AutoConnectCoordinator& engine = *coordinator();
        const QString& verb = words.front();
        const QString id = fingerprint(words.value(1));
        const std::optional<PairedDevice> device = this->device(words.value(1));
        if (!device) {
            note("not paired");
            return;
        }
        // The last word chooses among the saved arrangements, and past them the automatic choice.
        const auto chosen = [&](const QString& pick) -> std::optional<QUuid> {
            const std::size_t index = DisorderEvents::chosen(pick, device->arrangements.size() + 1);
            return index < device->arrangements.size()
                       ? std::optional(device->arrangements[index].id)
                       : std::nullopt;
        };
        if (verb == "save") {
            saveArrangement(*device, words.value(2));
        } else if (verb == "delete") {
            if (const auto arrangement = chosen(words.value(2))) {
                engine.deleteArrangement(*arrangement, id);
            }
        } else if (verb == "next") {
            engine.setNextArrangement(chosen(words.value(2)), id);
        } else if (verb == "port") {
            engine.setPortArrangement(chosen(words.value(3)), words.value(2).toLongLong(), id);
        } else if (verb == "stand") {
            engine.setStandArrangement(chosen(words.value(2)), id);
        } else if (verb == "apply") {
            engine.applyArrangement(chosen(words.value(2)), id,
                                    [this](std::optional<ArrangementError> error) {
                                        if (error) {
                                            note("could not apply: " + errorDescription(*error));
                                        }
                                    });
        } else if (verb == "reset") {
            engine.setResetLayoutOnDisconnect(words.value(2) == "on", id);
        }
    }

    void saveArrangement(const PairedDevice& device, const QString& side) {
        std::optional<DisplayLayout> layout = coordinator()->layoutForNewArrangement(device);
        if (!layout) {
            note("no layout to save");
            return;
        }
        constexpr double far = 10'000;
        const Point offset = side == "left"    ? Point{-far, 0}
                             : side == "right" ? Point{far, 0}
                             : side == "below" ? Point{0, far}
                                               : Point{0, -far};
        layout->moveScreen(DisplayLayout::sidecarID, offset);
        // Names come from the user: some have characters that menus and labels treat specially.
        ++savedArrangements_;
        const QString name = savedArrangements_ % 3 == 0
                                 ? QString("Desk & Sofa %1").arg(savedArrangements_)
                                 : QString("Layout %1").arg(savedArrangements_);
        coordinator()->saveArrangement({QUuid::createUuid(), name, *layout}, device.usbFingerprint);
    }

    // ---- The menu ----

    void clickMenu(const QString& pick) {
        const std::vector<MenuChoice> choices = menuChoices();
        if (choices.empty()) {
            note("nothing to click");
            return;
        }
        const MenuChoice& choice = choices[DisorderEvents::chosen(pick, choices.size())];
        note("clicks \"" + QString(choice.title).replace("&&", "&") + "\"");
        const QString device = choice.fingerprint.value_or(QString());
        switch (choice.effect) {
        case MenuChoice::Effect::connect: {
            endHold(device);
            const Manual manual(*this, device);
            choice.click();
            break;
        }
        case MenuChoice::Effect::disconnect: {
            const Disconnecting disconnecting(*this, device);
            choice.click();
            break;
        }
        case MenuChoice::Effect::monitoring:
        case MenuChoice::Effect::retry:
            endHold(device);
            choice.click();
            break;
        case MenuChoice::Effect::quit:
            choice.click();
            settle();
            launchAfterQuit();
            break;
        case MenuChoice::Effect::other:
            choice.click();
            break;
        }
    }

    void launchAfterQuit() {
        if (program_->process.isTerminating()) {
            quit();
            launch();
        }
    }

    /// The rows of the status menu that do something in the menu itself, as it is now: the ones
    /// that open the settings window are left out.
    std::vector<MenuChoice> menuChoices() {
        AppDelegate& delegate = program_->delegate;
        // What opening the menu does.
        delegate.menuNeedsUpdate();
        std::vector<MenuChoice> choices;
        if (QMenu* menu = delegate.statusMenu()) {
            collectChoices(*menu, choices);
        }
        return choices;
    }

    void collectChoices(QMenu& menu, std::vector<MenuChoice>& choices) {
        ConnectionMenuRows* rows = program_->delegate.connectionRows();
        for (QAction* action : menu.actions()) {
            if (action->isSeparator() || !action->isVisible() || !action->isEnabled()) {
                continue;
            }
            if (QMenu* submenu = action->menu()) {
                collectChoices(*submenu, choices);
                continue;
            }
            const DeviceMenu* owner = nullptr;
            if (rows) {
                for (const DeviceMenu* deviceMenu : rows->deviceMenus()) {
                    const auto items = deviceMenu->rowItems();
                    if (deviceMenu->command() == action ||
                        std::ranges::find(items, action) != items.end()) {
                        owner = deviceMenu;
                    }
                }
            }
            const std::optional<QString> device =
                owner ? std::optional(owner->fingerprint()) : std::nullopt;
            if (auto* widgetAction = qobject_cast<QWidgetAction*>(action)) {
                auto* row = qobject_cast<MenuControlRow*>(widgetAction->defaultWidget());
                if (!row || !row->control().isEnabled() || opensSettings(owner, action)) {
                    continue;
                }
                QAbstractButton* control = &row->control();
                const bool monitoring = owner && owner->monitoring().item == action;
                choices.push_back(
                    {action->text(), [control] { control->click(); },
                     monitoring ? MenuChoice::Effect::monitoring : MenuChoice::Effect::other,
                     device});
                continue;
            }
            const auto trigger = [action] { action->trigger(); };
            if (owner && owner->command() == action) {
                const bool disconnects = action->text() == localized(UIString::disconnect);
                choices.push_back(
                    {action->text() + " " + serialOf(*device).value_or("?"), trigger,
                     disconnects ? MenuChoice::Effect::disconnect : MenuChoice::Effect::connect,
                     device});
            } else if (rows && action == rows->status()) {
                choices.push_back({action->text(), trigger, MenuChoice::Effect::retry,
                                   representedFingerprint(*action)});
            } else if (action->text() == localized(UIString::quit)) {
                choices.push_back({action->text(), trigger, MenuChoice::Effect::quit});
            }
        }
    }

    /// Choosing the automatic arrangement of a device that has none set up shows where it is set
    /// up.
    static bool opensSettings(const DeviceMenu* owner, const QAction* action) {
        if (!owner) {
            return false;
        }
        const auto device = owner->device();
        for (const DeviceMenu::Choice& choice : owner->choices()) {
            if (choice.item == action && !choice.id && device &&
                device->arrangementIDsByPort.empty() && !device->standArrangementID) {
                return true;
            }
        }
        return false;
    }

    // ---- Requests and the rules about them ----

    /// While it exists, connect requests for the device come from the user's own command.
    struct Manual {
        Manual(Disorder& disorder, const QString& device) : disorder(disorder) {
            disorder.manual_ = device;
        }
        ~Manual() { disorder.manual_.reset(); }
        Disorder& disorder;
    };

    /// While it exists, the user disconnects the device.
    struct Disconnecting {
        Disconnecting(Disorder& disorder, const QString& device) : disorder(disorder) {
            disorder.disconnecting_ = device;
        }
        ~Disconnecting() { disorder.disconnecting_.reset(); }
        Disorder& disorder;
    };

    /// The paired devices as the Mac holds them in its user defaults now.
    const std::vector<StoredDevice>& storedDevices() {
        // The rules look at every step: the profile is read again only when it changed.
        const Value written = bench_.mac.userDefaults().object(ConfigurationProfile::defaultsKey);
        const QByteArray profileBytes = written.asData() ? *written.asData() : QByteArray();
        if (storedProfile_ && profileBytes == *storedProfile_) {
            return stored_;
        }
        storedProfile_ = profileBytes;
        const auto profile = ConfigurationProfile::load(bench_.mac.userDefaults());
        const Value text = profile->object(ConfigurationStore::applicationKey);
        const QByteArray bytes = text.asData() ? *text.asData() : QByteArray();
        if (!storedText_ || bytes != *storedText_) {
            storedText_ = bytes;
            stored_ = storedDevicesIn(text);
            // Which display the blanker watches follows these settings; any change may start it
            // again.
            idleSince_.clear();
        }
        return stored_;
    }

    std::optional<StoredDevice> storedDevice(const QString& fingerprint) {
        for (const StoredDevice& device : storedDevices()) {
            if (device.fingerprint == fingerprint) {
                return device;
            }
        }
        return std::nullopt;
    }

    std::uint64_t requestTaken() {
        const Request request = bench_.mac.sidecar().requests().back();
        const std::lock_guard lock(mutex_);
        const std::uint64_t ticket = sent_.size();
        sent_.push_back({request, programRun_});
        ++unanswered_[request.serial];
        if (request.kind == Request::Kind::connect) {
            checkConnect(request);
            ++unansweredConnects_;
        } else if (disconnecting_) {
            holdIfAttached(*disconnecting_, identifier(request.serial));
        }
        return ticket;
    }

    void requestAnswered(std::uint64_t ticket, bool failed) {
        const std::lock_guard lock(mutex_);
        const Sent& sent = sent_.at(ticket);
        if (sent.program != programRun_) {
            return;
        }
        --unanswered_[sent.request.serial];
        if (sent.request.kind == Request::Kind::connect) {
            --unansweredConnects_;
        } else if (failed) {
            // The iPad stayed connected: there is nothing to hold back.
            std::erase_if(holds_, [&](const auto& hold) {
                return hold.second == identifier(sent.request.serial);
            });
        }
    }

    /// The caller holds the mutex.
    void checkConnect(const Request& request) {
        const QString iPad = identifier(request.serial);
        if (macLocked()) {
            breakRule(
                QString("A connect request for %1 went out while the Mac was locked").arg(iPad));
        }
        if (unansweredConnects_ > 0) {
            breakRule(QString("A connect request for %1 went out while %2 other was in flight")
                          .arg(iPad)
                          .arg(unansweredConnects_));
        }
        std::vector<StoredDevice> records;
        std::ranges::copy_if(
            storedDevices(), std::back_inserter(records),
            [&](const StoredDevice& device) { return device.sidecarIdentifier == iPad; });
        checkMethod(request, records);
        const bool manual =
            manual_ && std::ranges::any_of(records, [&](const StoredDevice& device) {
                return device.fingerprint == *manual_;
            });
        if (manual) {
            return;
        }
        for (const auto& [device, held] : holds_) {
            if (held == iPad) {
                breakRule(QString("An automatic connect request for %1 went out after the user "
                                  "disconnected it, with the same attachment still plugged in")
                              .arg(iPad));
            }
        }
        const auto unmonitored = [](const StoredDevice& device) {
            return device.monitored == false;
        };
        if (!records.empty() && std::ranges::all_of(records, unmonitored)) {
            breakRule(QString("An automatic connect request went out for %1, which is not "
                              "monitored")
                          .arg(iPad));
        }
    }

    /// A connect request forces the cable exactly when the device is set to forced USB. The
    /// records are those of the iPad asked for; when they disagree, either may have asked.
    void checkMethod(const Request& request, const std::vector<StoredDevice>& records) {
        forcedRequests_ += request.forceUSB ? 1 : 0;
        const auto everyOneSetTo = [&](const QString& method) {
            return !records.empty() &&
                   std::ranges::all_of(records, [&](const StoredDevice& device) {
                       return device.transport == method;
                   });
        };
        const QString iPad = identifier(request.serial);
        if (everyOneSetTo("forceUSB") && !request.forceUSB) {
            breakRule(QString("A connect request for %1 went out without forcing the cable, "
                              "though its device is set to forced USB")
                          .arg(iPad));
        }
        if (everyOneSetTo("automatic") && request.forceUSB) {
            breakRule(QString("A connect request for %1 forced the cable, though its device is "
                              "set to connect automatically")
                          .arg(iPad));
        }
    }

    /// The caller holds the mutex. The program holds a monitored device back while the attachment
    /// that the user disconnected stays plugged in.
    void holdIfAttached(const QString& device, const QString& iPad) {
        const std::optional<QString> serial = serialOf(device);
        const std::optional<StoredDevice> stored = storedDevice(device);
        if (serial && plugged_.contains(*serial) && stored && stored->monitored == true) {
            holds_[device] = iPad;
        }
    }

    void endHold(const QString& device) {
        const std::lock_guard lock(mutex_);
        holds_.erase(device);
    }

    // ---- The rules checked after every event ----

    void check() {
        checkRequests();
        checkSettings();
        checkStatus();
        checkPointer();
        checkDimming();
        checkClear();
    }

    /// Every request that the Mac recorded was seen, and so checked, as it went out.
    void checkRequests() {
        const std::size_t recorded = bench_.mac.sidecar().requests().size();
        const std::lock_guard lock(mutex_);
        if (recorded != sent_.size()) {
            breakRule(QString("The Mac recorded %1 requests, of which %2 were checked")
                          .arg(recorded)
                          .arg(sent_.size()));
        }
    }

    /// What the Mac has stored equals what the program holds, and names no missing arrangement.
    void checkSettings() {
        AutoConnectCoordinator* engine = coordinator();
        if (!engine || broken_) {
            return;
        }
        // Read back from the disk, as the next launch would read it.
        SimulatedUserDefaults disk(bench_.mac.userDefaults().path());
        const auto profile = ConfigurationProfile::load(disk);
        const ConfigurationStore store(*profile, ConfigurationStore::applicationKey,
                                       ConfigurationStore::applicationAttemptLimitKey);
        const std::vector<PairedDevice>& held = engine->pairedDevices();
        for (const PairedDevice& device : held) {
            if (const auto missing = missingArrangement(device)) {
                breakRule(QString("%1 names the missing arrangement %2: %3")
                              .arg(device.displayName, *missing, describe(device)));
                return;
            }
        }
        const Value text = profile->object(ConfigurationStore::applicationKey);
        const auto json = text.asData() ? parseJson(*text.asData()) : std::nullopt;
        if (json && json->is_array()) {
            for (const Json& device : *json) {
                if (const auto missing = missingArrangement(device)) {
                    breakRule(QString("The stored device names the missing arrangement %1: %2")
                                  .arg(*missing, QString::fromStdString(device.dump())));
                    return;
                }
            }
        }
        const std::vector<PairedDevice> stored = store.pairedDevices();
        if (stored != held) {
            QStringList lines{"The stored paired devices differ from those in memory."};
            for (const PairedDevice& device : stored) {
                lines << "  stored:    " + describe(device);
            }
            for (const PairedDevice& device : held) {
                lines << "  in memory: " + describe(device);
            }
            breakRule(lines.join('\n'));
            return;
        }
        if (store.attemptLimit() != engine->attemptLimit()) {
            breakRule(QString("The stored attempt limit %1 differs from %2 in memory")
                          .arg(store.attemptLimit())
                          .arg(engine->attemptLimit()));
            return;
        }
        // Read from a copy, as reading may convert and write.
        MemorySettings copy;
        for (const QString& key : {PowerSettings::key, PowerSettings::legacyKey}) {
            copy.set(profile->object(key), key);
        }
        const PowerSettings* power = program_->delegate.powerSettings();
        if (power && PowerSettings(copy).values() != power->values()) {
            breakRule("The stored power settings differ from those in memory");
        }
    }

    /// The status in the menu bar speaks only of an iPad that is there: plugged in, a Sidecar
    /// display, or asked for in a request that the framework has not answered yet. A paired device
    /// stands for the iPad of its cable as well as for that of its Sidecar identifier, and so does
    /// its name.
    void checkStatus() {
        if (!coordinator() || broken_) {
            return;
        }
        const std::optional<SimulatedStatusBar::Item> item = bench_.desktop.statusBar.item();
        if (!item) {
            return;
        }
        for (const QString& serial : disorderSerials) {
            const QString name = sidecarName(serial);
            if (!holdsName(item->toolTip, name)) {
                continue;
            }
            const std::set<QString> iPads = iPadsNamed(name);
            if (std::ranges::none_of(iPads,
                                     [this](const QString& iPad) { return isThere(iPad); })) {
                breakRule(QString("The status \"%1\" speaks of %2, which is neither plugged in, "
                                  "connected nor asked for")
                              .arg(QString(item->toolTip).replace('\n', " / "), name));
                return;
            }
        }
    }

    /// The iPads that a name in the status may stand for: the one that Sidecar offers under it,
    /// and those of every stored paired device of that name.
    std::set<QString> iPadsNamed(const QString& name) {
        std::set<QString> iPads;
        for (const QString& serial : disorderSerials) {
            if (sidecarName(serial) == name) {
                iPads.insert(serial);
            }
        }
        for (const StoredDevice& device : storedDevices()) {
            if (device.displayName != name) {
                continue;
            }
            for (const auto& serial :
                 {serialOf(device.fingerprint), serialOfIdentifier(device.sidecarIdentifier)}) {
                if (serial) {
                    iPads.insert(*serial);
                }
            }
        }
        return iPads;
    }

    /// As the Mac sees it now: plugged in, a Sidecar display, or asked for and not yet answered.
    bool isThere(const QString& serial) {
        if (plugged_.contains(serial) || bench_.mac.sidecar().connected().contains(serial)) {
            return true;
        }
        const std::lock_guard lock(mutex_);
        const auto unanswered = unanswered_.find(serial);
        return unanswered != unanswered_.end() && unanswered->second > 0;
    }

    /// The display that holds the pointer is clear by the next tick of the blanker.
    void checkPointer() {
        const Point pointer = bench_.mac.displays().pointerLocation();
        double dim = 0;
        QString where;
        for (const SimulatedDisplay& display : bench_.mac.displays().snapshot()) {
            if (display.frame.contains(pointer)) {
                const double covered = bench_.mac.overlayPanels().dim(display.id);
                if (covered > dim) {
                    dim = covered;
                    where = kindName(display.kind);
                }
            }
        }
        const Duration now = bench_.loop.now();
        dimmedMoments_ += bench_.anyPanelVisible() ? 1 : 0;
        temporaryMoments_ += bench_.displayOf(Kind::virtualDisplay) ? 1 : 0;
        if (dim <= 0) {
            dimmedSince_.reset();
            return;
        }
        if (!dimmedSince_) {
            dimmedSince_ = now;
            return;
        }
        if (now - *dimmedSince_ >= blankerTick) {
            breakRule(QString("The %1 display holds the pointer, but has been dimmed to %2 since "
                              "%3 s")
                          .arg(where)
                          .arg(dim)
                          .arg(toSeconds(*dimmedSince_)));
        }
    }

    /// A display that the user leaves alone past its delay dims: to its level, and to black after
    /// the black delay.
    void checkDimming() {
        const std::vector<SimulatedDisplay> idle = idleDisplays();
        std::erase_if(idleSince_, [&](const auto& entry) {
            return std::ranges::find(idle, entry.first, &SimulatedDisplay::id) == idle.end();
        });
        const Duration now = bench_.loop.now();
        for (const SimulatedDisplay& display : idle) {
            const Duration idleFor = now - idleSince_.try_emplace(display.id, now).first->second;
            const Duration dimPoint = schedule_->dimAfter + dimmingAllowance;
            if (idleFor < dimPoint) {
                continue;
            }
            ++idlePastDelayMoments_;
            const bool black =
                schedule_->blackAfter > 0ms && idleFor >= dimPoint + schedule_->blackAfter;
            const double wanted = black ? 1.0 : schedule_->level / 100.0;
            const double dim = bench_.mac.overlayPanels().dim(display.id);
            if (dim < wanted - 1e-9) {
                breakRule(QString("The %1 display has been left alone for %2 s, past its delay of "
                                  "%3 s%4, but is dimmed to %5 instead of %6")
                              .arg(kindName(display.kind))
                              .arg(toSeconds(idleFor))
                              .arg(toSeconds(schedule_->dimAfter))
                              .arg(black ? QString(" and %1 s to black")
                                               .arg(toSeconds(schedule_->blackAfter))
                                         : QString())
                              .arg(dim)
                              .arg(wanted));
                return;
            }
        }
    }

    /// A display that must stay clear is clear by the next tick of the blanker: the one with the
    /// keyboard focus, one that the dimming target leaves alone, and every one while nothing may
    /// be dimmed.
    void checkClear() {
        const std::map<DisplayID, QString> clear = clearDisplays();
        const Duration now = bench_.loop.now();
        for (const SimulatedDisplay& display : bench_.mac.displays().snapshot()) {
            const double dim = bench_.mac.overlayPanels().dim(display.id);
            const auto reason = clear.find(display.id);
            if (dim <= 0 || reason == clear.end()) {
                coveredSince_.erase(display.id);
                continue;
            }
            const Duration since = coveredSince_.try_emplace(display.id, now).first->second;
            if (now - since > blankerTick + blankerTickTolerance) {
                breakRule(
                    QString("The %1 display must stay clear, as %2, but has been dimmed to %3 "
                            "since %4 s")
                        .arg(kindName(display.kind), reason->second)
                        .arg(dim)
                        .arg(toSeconds(since)));
                return;
            }
        }
    }

    /// The displays that the blanker must leave clear now, each with the reason.
    std::map<DisplayID, QString> clearDisplays() {
        if (!coordinator()) {
            return {};
        }
        const std::vector<SimulatedDisplay> displays = bench_.mac.displays().snapshot();
        const auto every = [&](const QString& reason) {
            std::map<DisplayID, QString> clear;
            for (const SimulatedDisplay& display : displays) {
                clear.emplace(display.id, reason);
            }
            return clear;
        };
        if (schedule_ && !schedule_->dims()) {
            return every("dimming is off");
        }
        // The blanker looks at the lock itself; another user's session in front is no reason.
        if (screenLocked_) {
            return every("the screen is locked");
        }
        const QStringList sessions = bench_.mac.sidecar().connected();
        if (sessions.empty()) {
            return every("no iPad is a Sidecar display");
        }
        if (sessions.size() != 1) {
            return {};
        }
        if (!dimsOnSidecar(sessions.front())) {
            return every(QString("dimming is off for iPad %1").arg(sessions.front()));
        }
        std::map<DisplayID, QString> clear;
        if (const std::optional<Screen> focused = bench_.mac.displays().mainScreen();
            focused && focused->displayID) {
            clear.emplace(*focused->displayID, "it has the keyboard focus");
        }
        // A Mac with a built-in display covers no display but that one and the iPad's. Which
        // display a Mac without one takes for its own is the blanker's guess, and not judged.
        const bool builtIn = std::ranges::any_of(displays, [](const SimulatedDisplay& display) {
            return display.kind == Kind::builtin;
        });
        for (const SimulatedDisplay& display : displays) {
            if (display.kind == Kind::ipad && display.serial == sessions.front()) {
                if (target_ == DimmingTarget::mac) {
                    clear.emplace(display.id, "the dimming target is the Mac");
                }
            } else if (display.kind == Kind::builtin) {
                if (target_ == DimmingTarget::iPad) {
                    clear.emplace(display.id, "the dimming target is the iPad");
                }
            } else if (builtIn) {
                clear.emplace(display.id, "it is neither the iPad nor the Mac's own display");
            }
        }
        return clear;
    }

    /// The displays that the blanker must count as idle now: those that the dimming target lets
    /// it cover while an iPad with dimming on is a Sidecar display, and that hold neither the
    /// pointer nor the keyboard focus. None whenever the program has reason to cover nothing.
    std::vector<SimulatedDisplay> idleDisplays() {
        if (!schedule_ || !schedule_->dims() || schedule_->level <= 0 || !coordinator() ||
            macLocked()) {
            return {};
        }
        const QStringList sessions = bench_.mac.sidecar().connected();
        if (sessions.size() != 1) {
            return {};
        }
        SimulatedDisplays& displays = bench_.mac.displays();
        std::optional<SimulatedDisplay> iPad;
        std::optional<SimulatedDisplay> mac;
        for (const SimulatedDisplay& display : displays.snapshot()) {
            // While a temporary display is in use nothing is covered.
            if (display.mirrorOf != 0 || display.asleep || display.kind == Kind::virtualDisplay) {
                return {};
            }
            if (display.kind == Kind::ipad && display.serial == sessions.front()) {
                iPad = display;
            } else if (display.kind == Kind::builtin) {
                mac = display;
            }
        }
        const std::optional<Screen> focused = displays.mainScreen();
        // Only a Mac with a display of its own is judged: one without may hold a temporary display
        // that never came online, which the Mac does not show.
        if (!iPad || !mac || !focused || !focused->displayID || !dimsOnSidecar(sessions.front())) {
            return {};
        }
        std::vector<SimulatedDisplay> idle;
        const Point pointer = displays.pointerLocation();
        for (const SimulatedDisplay& display : {*iPad, *mac}) {
            const bool covered = display.kind == Kind::ipad ? target_ != DimmingTarget::mac
                                                            : target_ != DimmingTarget::iPad;
            // A point's width of doubt at the edges.
            const Rect& frame = display.frame;
            const Rect around{frame.x - 1, frame.y - 1, frame.width + 2, frame.height + 2};
            if (covered && display.id != *focused->displayID && !around.contains(pointer)) {
                idle.push_back(display);
            }
        }
        return idle;
    }

    /// Whether one of the paired devices that this iPad stands for allows dimming.
    bool dimsOnSidecar(const QString& serial) {
        return std::ranges::any_of(storedDevices(), [&](const StoredDevice& device) {
            return device.sidecarIdentifier == identifier(serial) &&
                   device.blankWhenInactive == true;
        });
    }

    /// As the Mac itself has it: its screen locked, or another user's session in front.
    bool macLocked() const { return screenLocked_ || !onConsole_; }

    // ---- The end of the disorder ----

    /// Chooses an iPad for the last check and sees that it is paired and monitored, or can be
    /// paired by hand once it is plugged in. Every iPad is unplugged.
    QString prepareFreshIPad() {
        AutoConnectCoordinator& engine = *coordinator();
        for (const QString& serial : disorderSerials) {
            const auto device = this->device(serial);
            if (device && device->sidecarIdentifier == identifier(serial)) {
                step({"monitoring", serial, "on"});
                step({"transport", serial, "auto"});
                return serial;
            }
        }
        // No paired record stands for its own iPad: A is paired afresh.
        const QString serial = disorderSerials.front();
        for (const PairedDevice& device : std::vector(engine.pairedDevices())) {
            if (device.usbFingerprint == fingerprint(serial) ||
                device.sidecarIdentifier == identifier(serial)) {
                note("forgets " + describe(device));
                engine.forgetDevice(device.usbFingerprint);
            }
        }
        settle();
        return serial;
    }

    /// Pairs the iPad by hand, as the user would once the pairing row offers it.
    void pairIfOffered(const QString& serial) {
        AutoConnectCoordinator* engine = coordinator();
        if (!engine || device(serial)) {
            return;
        }
        const PairingState state = engine->pairingState();
        const auto* ready = state.as<PairingState::Ready>();
        if (ready && ready->fingerprint == fingerprint(serial) && !engine->awaitsFirstPairing()) {
            note("pairs it by hand");
            engine->pairDevice(identifier(serial), fingerprint(serial));
            settle();
        }
    }

    const bool trace_ = qEnvironmentVariableIsSet("VELMORA_DISORDER_TRACE");
    ShellMac bench_;
    WatchedRuntime runtime_;
    const QuietLog log_;
    AlertDismisser alerts_;
    std::unique_ptr<Program> program_;
    QStringList events_;
    std::map<QString, int> notes_;
    /// Moments at which a panel dimmed a display, and a temporary display stood.
    int dimmedMoments_ = 0;
    int temporaryMoments_ = 0;
    std::optional<QString> broken_;
    int savedArrangements_ = 0;
    std::optional<Duration> dimmedSince_;
    /// Since when each display that must stay clear has been dimmed.
    std::map<DisplayID, Duration> coveredSince_;
    /// What the user set on the Display Dimming pane; no schedule until the first change, as the
    /// one in force then depends on the power source.
    std::optional<Schedule> schedule_;
    /// The Mac starts with no settings, and so with both displays.
    DimmingTarget target_ = DimmingTarget::both;
    /// Since when each display that may be dimmed has been left alone.
    std::map<DisplayID, Duration> idleSince_;
    int idlePastDelayMoments_ = 0;
    Subscription screensChanged_;
    /// The stored paired devices, the text they were read from, and the profile that held it.
    std::optional<QByteArray> storedProfile_;
    std::optional<QByteArray> storedText_;
    std::vector<StoredDevice> stored_;
    /// The Mac's login session, as the events left it.
    bool screenLocked_ = false;
    bool onConsole_ = true;
    /// The iPads plugged into the Mac's ports.
    std::set<QString> plugged_;
    QStringList connected_;
    int sessions_ = 0;

    /// Guards what the framework's thread reaches through the answers.
    std::mutex mutex_;
    std::vector<Sent> sent_;
    int programRun_ = 0;
    int launches_ = 0;
    int unansweredConnects_ = 0;
    /// The requests of this run of the program that the framework has not answered, by serial.
    std::map<QString, int> unanswered_;
    int forcedRequests_ = 0;
    /// Fingerprint to the Sidecar identifier of each device that the user disconnected while its
    /// attachment stays plugged in.
    std::map<QString, QString> holds_;
    /// The device of the user's connect command under way.
    std::optional<QString> manual_;
    /// The device of the user's disconnect command under way.
    std::optional<QString> disconnecting_;
};

// ---- Running and reporting ----

std::optional<std::size_t> environmentNumber(const char* name) {
    bool ok = false;
    const std::size_t value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::vector<std::uint64_t> seeds() {
    const QString text = qEnvironmentVariable("VELMORA_DISORDER_SEEDS");
    if (text.isEmpty()) {
        return defaultSeeds;
    }
    const QStringList bounds = text.split('-');
    const std::uint64_t first = bounds.front().toULongLong();
    const std::uint64_t last = bounds.back().toULongLong();
    std::vector<std::uint64_t> seeds;
    for (std::uint64_t seed = first; seed <= last; ++seed) {
        seeds.push_back(seed);
    }
    return seeds;
}

/// A Mac mini for one seed in four, and one Mac in eight that cannot force a connection over the
/// cable.
SimulatedMacSetup setupFor(std::uint64_t seed) {
    return {.model = seed % 4 == 3 ? MacModel::macMini : MacModel::macBook,
            .sidecar = {.forcedUSB = seed % 8 != 5}};
}

/// The failure as it is printed: the rule, how to replay it, and the events, which also go into a
/// file that a replay can read.
std::string report(const Disorder& disorder, const QString& origin, const QString& replay) {
    const QStringList& events = disorder.events();
    static int reports = 0;
    const QString path = QDir::temp().filePath(QString("velmora-disorder-%1-%2.txt")
                                                   .arg(QCoreApplication::applicationPid())
                                                   .arg(++reports));
    QFile file(path);
    const bool saved = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                       file.write((events.join('\n') + '\n').toUtf8()) > 0;
    QStringList lines{QString("Broken %1 %2").arg(origin, *disorder.broken()), "Replay: " + replay};
    if (saved) {
        lines << "    or: VELMORA_DISORDER_REPLAY=" + path +
                     " app_tests --gtest_filter=DisorderTest.*";
    }
    lines << "Events:";
    const qsizetype shown = std::min<qsizetype>(events.size(), printedEvents);
    if (shown < events.size()) {
        lines << QString("  (the first %1 lines are left out)").arg(events.size() - shown);
    }
    for (qsizetype index = events.size() - shown; index < events.size(); ++index) {
        lines << "  " + events[index];
    }
    lines << "The program's last messages:";
    for (const QString& line : QuietLog::last()) {
        lines << "  " + line;
    }
    return lines.join('\n').toStdString();
}

/// The events of a replay file, as a failure prints them.
std::optional<QStringList> replayedEvents() {
    const QString path = qEnvironmentVariable("VELMORA_DISORDER_REPLAY");
    if (path.isEmpty()) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "Cannot read " << path.toStdString();
        return QStringList();
    }
    QStringList events;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        const QString event = line.section('#', 0, 0).trimmed();
        if (!event.isEmpty()) {
            events << event;
        }
    }
    return events;
}

TEST(DisorderTest, EveryRuleHoldsThroughRandomEventsAndAFreshIPadConnectsAfterwards) {
    if (const auto replay = replayedEvents()) {
        if (replay->isEmpty()) {
            return;
        }
        QStringList events = *replay;
        Disorder disorder(takeSetup(events));
        for (const QString& event : events) {
            if (!disorder.step(event.split(' '))) {
                break;
            }
        }
        if (!disorder.broken()) {
            disorder.finish();
        }
        if (disorder.broken()) {
            ADD_FAILURE() << report(disorder, "in the replay", "the same file again");
        }
        return;
    }

    const std::size_t count = environmentNumber("VELMORA_DISORDER_EVENTS").value_or(defaultEvents);
    const bool byHand = qEnvironmentVariableIsSet("VELMORA_DISORDER_EVENTS");
    for (const std::uint64_t seed : seeds()) {
        QElapsedTimer clock;
        clock.start();
        DisorderEvents source(seed);
        Disorder disorder(setupFor(seed));
        std::size_t done = 0;
        while (done < count && disorder.step(source.next())) {
            ++done;
        }
        if (!disorder.broken()) {
            disorder.finish();
        }
        if (disorder.broken()) {
            ADD_FAILURE() << report(disorder,
                                    QString("with seed %1 at event %2,").arg(seed).arg(done + 1),
                                    QString("VELMORA_DISORDER_SEEDS=%1 VELMORA_DISORDER_EVENTS=%2 "
                                            "app_tests --gtest_filter=DisorderTest.*")
                                        .arg(seed)
                                        .arg(done + 1));
            continue;
        }
        if (byHand) {
            std::printf("seed %llu: %zu events, %zu requests, %d sessions, %d restarts, %.1f s\n",
                        static_cast<unsigned long long>(seed), done, disorder.requests(),
                        disorder.sessions(), disorder.restarts(), double(clock.elapsed()) / 1000);
            std::printf("  %s\n", qPrintable(disorder.coverage()));
            std::fflush(stdout);
        }
    }
}

} // namespace
} // namespace velmora
