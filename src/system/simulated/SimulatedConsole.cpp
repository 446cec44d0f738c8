/*
 * Drives the simulated Mac and the application's widgets by text commands, and writes one JSON
 * answer per command to standard output. Lines from standard input or `enter` go into one queue;
 * `drain` takes them out, `runLine` splits and executes each, and the answer is written once the
 * consequences have settled. Nothing runs before `start`, so lines may be queued earlier. `busy_`
 * holds back further lines while a command runs, except when a modal window is up: commands then
 * nest, and `answered_` keeps track of which of them have had their answer.
 */
#include "system/simulated/SimulatedConsole.h"

#include "support/MainLoop.h"
#include "system/Notifications.h"
#include "system/simulated/SimulatedAppearance.h"
#include "system/simulated/SimulatedApplication.h"
#include "system/simulated/SimulatedLoginItemService.h"
#include "system/simulated/SimulatedMac.h"
#include "system/simulated/SimulatedMacWindow.h"
#include "system/simulated/SimulatedStatusBar.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMenu>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWidgetAction>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace velmora {
namespace {

using Answer = SimulatedConsole::Answer;

constexpr int standardInput = 0;
/// On the real clock the displays change on the framework's threads, so they are looked at often.
constexpr Duration displayCheckInterval = 250ms;

// The "error" key is what marks a failure, and `execute` tests for it.
Answer refused(const QString& reason) {
    return Answer{{"error", reason.toStdString()}};
}

Answer done() {
    return Answer::object();
}

std::string text(const QString& string) {
    return string.toStdString();
}

/// A control's text as the user reads it, without its mnemonic marks.
QString visibleText(const QString& text) {
    QString plain = text;
    // Doubled marks stand for a real ampersand, so they are set aside before the single ones are
    // removed: "&Save && Quit" becomes "Save & Quit".
    plain.replace("&&", "\x01").remove('&').replace('\x01', '&');
    return plain;
}

// The accessible name is tried first, for any widget; only buttons are also found by their text.
// Both must match in full.
bool matches(const QWidget& widget, const QString& wanted) {
    if (widget.accessibleName() == wanted) {
        return true;
    }
    const auto* button = qobject_cast<const QAbstractButton*>(&widget);
    return button && visibleText(button->text()) == wanted;
}

// Other popups, such as the list of a combo box, fail the cast and count as no menu.
QMenu* frontMenu() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QMessageBox* frontAlert() {
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

/// Whether `widget` is a window of the application: not a menu or alert, and not the window that
/// shows the simulated Mac itself, which stands for the Mac's screen rather than for a window on
/// it.
bool isApplicationWindow(const QWidget& widget) {
    // Top-level widgets without a title are left out, so the names that `state` lists are not
    // empty.
    return widget.isVisible() && !qobject_cast<const QMenu*>(&widget) &&
           !qobject_cast<const QMessageBox*>(&widget) && !widget.windowTitle().isEmpty() &&
           !dynamic_cast<const SimulatedMacWindow*>(&widget);
}

/// The application's visible windows, the front-most first.
std::vector<QWidget*> openWindows() {
    std::vector<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isApplicationWindow(*widget)) {
            windows.push_back(widget);
        }
    }
    // Qt gives the top-level widgets in no stacking order, so only the active window's place is
    // certain: it is moved to the front, and the others stay as Qt listed them.
    if (QWidget* active = QApplication::activeWindow(); active && isApplicationWindow(*active)) {
        std::erase(windows, active);
        windows.insert(windows.begin(), active);
    }
    return windows;
}

/// The front-most menu, alert or window.
QWidget* frontWidget() {
    // A menu comes before a modal window because a popup can be opened from within one and then
    // lies above it.
    if (QMenu* menu = frontMenu()) {
        return menu;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    const std::vector<QWidget*> windows = openWindows();
    if (!windows.empty()) {
        return windows.front();
    }
    // With none of the application's windows open, the Mac's own window is the front-most.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && dynamic_cast<SimulatedMacWindow*>(widget)) {
            return widget;
        }
    }
    return nullptr;
}

QString actionText(const QAction& action) {
    // A row made from a widget may have no text of its own, in which case the widget's accessible
    // name stands for it; a text set on the action wins.
    if (const auto* row = qobject_cast<const QWidgetAction*>(&action)) {
        if (const QWidget* widget = row->defaultWidget(); widget && action.text().isEmpty()) {
            return widget->accessibleName();
        }
    }
    return visibleText(action.text());
}

/// The control that a row of controls shows its state with, when it has one.
QAbstractButton* rowControl(const QAction& action) {
    const auto* row = qobject_cast<const QWidgetAction*>(&action);
    QWidget* widget = row ? row->defaultWidget() : nullptr;
    if (!widget) {
        return nullptr;
    }
    // The row's widget may itself be the switch; otherwise the first checkable button inside it is
    // taken. Buttons that cannot be checked are ignored, so a row holding only a push button has
    // no control here.
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->isCheckable()) {
        return button;
    }
    for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
        if (button->isCheckable()) {
            return button;
        }
    }
    return nullptr;
}

std::optional<double> number(const QString& word) {
    bool ok = false;
    const double value = word.toDouble(&ok);
    if (!ok || !std::isfinite(value) || word.trimmed() != word) {
        return std::nullopt;
    }
    return value;
}

} // namespace

SimulatedConsole::SimulatedConsole(Parts parts)
    : parts_(parts), windowServer_(parts.loop, parts.mac) {
    // A filter on the application object sees the events of its widgets too, which is how
    // `eventFilter` notices a modal window whoever opens it.
    qApp->installEventFilter(this);
}

SimulatedConsole::~SimulatedConsole() {
    qApp->removeEventFilter(this);
}

// Splits at white space outside quotes. A quote only switches quoting on or off and does not end a
// word: `click "Open Settings"` gives two words, and `a"b c"d` gives the one word `ab cd`. There
// is no escape for a quote, and a line that ends inside quotes gives nothing.
std::optional<QStringList> SimulatedConsole::split(const QString& line) {
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (const QChar character : line) {
        if (character == '"') {
            quoted = !quoted;
            // A quote starts a word even when nothing follows, so that `""` gives an empty word
            // instead of vanishing.
            inWord = true;
        } else if (character.isSpace() && !quoted) {
            if (inWord) {
                words.append(std::exchange(word, {}));
                inWord = false;
            }
        } else {
            word.append(character);
            inWord = true;
        }
    }
    if (quoted) {
        return std::nullopt;
    }
    if (inWord) {
        words.append(word);
    }
    return words;
}

// `sidecar` and `usb` are barred only in the forms listed here; `sidecar ok`, for one, stays
// available while the program runs.
bool SimulatedConsole::isSetupOnly(const QStringList& words) {
    if (words.isEmpty()) {
        return false;
    }
    const QString& command = words.front();
    return command == "mac" || command == "launch" ||
           (command == "sidecar" && words.size() == 2 &&
            (words[1] == "missing" || words[1] == "no-force-usb")) ||
           (command == "usb" && words.size() == 2 && words[1] == "no-notifications");
}

// ---- Commands ----

Answer SimulatedConsole::execute(const QStringList& words) {
    if (words.isEmpty()) {
        return refused("No command");
    }
    if (isSetupOnly(words)) {
        return refused(QString("\"%1\" is for the setup only").arg(words.join(' ')));
    }
    const QString& command = words.front();
    const qsizetype count = words.size();
    SimulatedMac& mac = parts_.mac;
    // The branches return from this lambda, not from `execute`, so settling follows whatever they
    // answer, refusals included. Each condition checks the number of words too: `lock now` matches
    // no branch and ends as an unknown command.
    Answer answer = [&] {
        if (command == "plug" && (count == 2 || count == 3)) {
            return plug(words);
        }
        if (command == "unplug" && count == 2) {
            // An iPad can be offered or connected without a cable, so being known to either side
            // is enough, and only one known to neither is refused.
            const bool wasOffered = mac.sidecar().offered().contains(words[1]) ||
                                    mac.sidecar().connected().contains(words[1]);
            if (!mac.usb().unplug(words[1]) && !wasOffered) {
                return refused(QString("No iPad %1 is plugged in").arg(words[1]));
            }
            mac.sidecar().unplug(words[1]);
            return done();
        }
        if (command == "offer" && count == 3 && (words[2] == "on" || words[2] == "off")) {
            if (words[2] == "on") {
                mac.sidecar().offer(words[1]);
            } else {
                mac.sidecar().withdraw(words[1]);
            }
            return done();
        }
        if (command == "monitor" && count == 2 && (words[1] == "on" || words[1] == "off")) {
            return monitor(words[1] == "on");
        }
        if ((command == "lock" || command == "unlock" || command == "wake") && count == 1) {
            return session(command);
        }
        if (command == "vpn" && count == 2 && (words[1] == "on" || words[1] == "off")) {
            mac.networkStore().setVPN(words[1] == "on");
            return done();
        }
        if (command == "power" && count == 2) {
            const auto source = SimulatedPower::sourceNamed(words[1]);
            if (!source || !mac.power().setSource(*source)) {
                return refused(QString("This Mac cannot run from \"%1\"").arg(words[1]));
            }
            return done();
        }
        if (command == "tilt" && count == 2) {
            const std::optional<double> degrees = number(words[1]);
            if (!degrees) {
                return refused(QString("\"%1\" is no angle").arg(words[1]));
            }
            mac.hid().setTilt(*degrees);
            return done();
        }
        if (command == "sidecar" && count >= 2) {
            return sidecar(words);
        }
        if (command == "pointer" && count == 2) {
            return pointer(words[1]);
        }
        if (command == "wait" && count == 2) {
            return wait(words[1]);
        }
        if (command == "menu" && count == 1) {
            return menu();
        }
        if (command == "click" && count == 2) {
            return click(words[1]);
        }
        if (command == "reopen" && count == 1) {
            if (!delegate_) {
                return refused("The application has not launched");
            }
            delegate_->applicationShouldHandleReopen();
            return done();
        }
        if (command == "appearance" && count == 2) {
            const auto mode = SimulatedAppearance::named(words[1]);
            if (!mode) {
                return refused(QString("\"%1\" is no appearance").arg(words[1]));
            }
            parts_.appearance.apply(*mode);
            return done();
        }
        if (command == "screenshot" && count == 2) {
            return screenshot(words[1]);
        }
        // Only a placeholder: the real answer is put together below, after settling.
        if (command == "state" && count == 1) {
            return done();
        }
        if (command == "quit" && count == 1) {
            parts_.application.terminate();
            return done();
        }
        return refused(QString("Unknown command \"%1\"").arg(words.join(' ')));
    }();
    // Lets the consequences of the command happen before it is answered, so that a test can look
    // at the result as soon as it has read the answer.
    settle();
    if (command == "state" && !answer.contains("error")) {
        return state();
    }
    return answer;
}

// The port is 1 when none is given. The iPad is offered to Sidecar only after the cable went in,
// so a refused plug leaves Sidecar as it was.
Answer SimulatedConsole::plug(const QStringList& words) {
    int port = 1;
    if (words.size() == 3) {
        bool ok = false;
        port = words[2].toInt(&ok);
        if (!ok || words[2].trimmed() != words[2]) {
            return refused(QString("\"%1\" is no port").arg(words[2]));
        }
    }
    if (!parts_.mac.usb().plug(words[1], port)) {
        return refused(QString("iPad %1 cannot be plugged into port %2").arg(words[1]).arg(port));
    }
    parts_.mac.sidecar().offer(words[1]);
    return done();
}

Answer SimulatedConsole::monitor(bool on) {
    SimulatedDisplays& displays = parts_.mac.displays();
    if (on) {
        // An id of 0 means that no display was added.
        if (displays.add(SimulatedDisplay::Kind::monitor, "1") == 0) {
            return refused("The monitor is connected already");
        }
        return done();
    }
    for (const SimulatedDisplay& display : displays.snapshot()) {
        if (display.kind == SimulatedDisplay::Kind::monitor) {
            // Returns right after the removal, so the list is not walked any further once it has
            // changed.
            displays.remove(display.id);
            return done();
        }
    }
    return refused("No monitor is connected");
}

Answer SimulatedConsole::session(const QString& command) {
    SimulatedMac& mac = parts_.mac;
    using Center = Notifications::Center;
    // The lock state changes before the notification goes out, so an observer that asks for it
    // already gets the new one. Waking leaves the lock state alone and reports the Mac first, then
    // its screens.
    if (command == "lock") {
        mac.session().setLocked(true);
        mac.notifications().post(Center::distributed, NotificationName::screenIsLocked);
    } else if (command == "unlock") {
        mac.session().setLocked(false);
        mac.notifications().post(Center::distributed, NotificationName::screenIsUnlocked);
    } else {
        mac.notifications().post(Center::workspace, NotificationName::didWake);
        mac.notifications().post(Center::workspace, NotificationName::screensDidWake);
    }
    return done();
}

Answer SimulatedConsole::sidecar(const QStringList& words) {
    SimulatedSidecar& framework = parts_.mac.sidecar();
    if (words.size() == 2 && words[1] == "ok") {
        framework.setAnswer(SimulatedSidecar::Answer::ok());
        return done();
    }
    if (words.size() == 2 && words[1] == "hang") {
        framework.setAnswer(SimulatedSidecar::Answer::hang());
        return done();
    }
    if (words.size() == 3 && words[1] == "fail") {
        bool ok = false;
        // Negative codes are accepted: `sidecar fail -5` sets -5.
        const qlonglong code = words[2].toLongLong(&ok);
        if (!ok || words[2].trimmed() != words[2]) {
            return refused(QString("\"%1\" is no error code").arg(words[2]));
        }
        framework.setAnswer(SimulatedSidecar::Answer::fail(code));
        return done();
    }
    return refused(QString("Unknown command \"%1\"").arg(words.join(' ')));
}

Answer SimulatedConsole::pointer(const QString& where) {
    if (where != "mac" && where != "ipad") {
        return refused(QString("No display \"%1\"").arg(where));
    }
    const bool toIPad = where == "ipad";
    for (const SimulatedDisplay& display : parts_.mac.displays().snapshot()) {
        // "mac" means whatever is not an iPad, so the pointer goes to the first such display in
        // the list, which may be an external monitor.
        if ((display.kind == SimulatedDisplay::Kind::ipad) == toIPad) {
            parts_.mac.displays().movePointerTo(display.id);
            return done();
        }
    }
    return refused(QString("No display \"%1\" is online").arg(where));
}

Answer SimulatedConsole::wait(const QString& seconds) {
    const std::optional<double> value = number(seconds);
    if (!value || *value < 0) {
        return refused(QString("\"%1\" is no number of seconds").arg(seconds));
    }
    // Rounded to whole milliseconds: 0.25 gives 250, and 0.0004 gives 0.
    const Duration duration(std::llround(*value * 1000));
    MainLoop& loop = parts_.loop;
    // With the manual clock time is moved forward at once and nobody waits. With the real clock a
    // nested event loop runs for that time, so timers and input go on being handled; lines that
    // arrive are queued, as `busy_` is set.
    if (loop.clock() == MainLoop::Clock::manual) {
        windowServer_.advance(duration);
        return done();
    }
    QEventLoop waiting;
    QTimer::singleShot(duration, &waiting, &QEventLoop::quit);
    waiting.exec();
    return done();
}

Answer SimulatedConsole::menu() {
    if (!parts_.statusBar.click()) {
        return refused("There is no status item to click");
    }
    // The menu may open only after the click has been handled, so it is looked for after settling.
    // It is left open for a following `click`.
    settle();
    QMenu* menu = frontMenu();
    if (!menu) {
        return refused("No menu opened");
    }
    Answer rows = Answer::array();
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible()) {
            continue;
        }
        const QAbstractButton* control = rowControl(*action);
        rows.push_back({{"text", text(actionText(*action))},
                        {"enabled", action->isEnabled() && (!control || control->isEnabled())},
                        {"checked", control ? control->isChecked() : action->isChecked()}});
    }
    return Answer{{"rows", rows}};
}

Answer SimulatedConsole::click(const QString& wanted) {
    // Rows of an open menu are tried first, by their text. If none matches, the search goes on
    // below among the widgets inside the menu.
    if (QMenu* menu = frontMenu()) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible() || actionText(*action) != wanted) {
                continue;
            }
            if (!action->isEnabled()) {
                return refused(QString("\"%1\" is disabled").arg(wanted));
            }
            // A click on a switch or radio row lands on its control, which keeps the menu open;
            // a plain item closes the menu before it acts, and other rows decide themselves.
            if (QAbstractButton* control = rowControl(*action)) {
                control->click();
                return done();
            }
            if (!qobject_cast<QWidgetAction*>(action)) {
                menu->hide();
            }
            action->trigger();
            return done();
        }
    }
    // Only what the user could reach is searched: the open menu, else the modal window, else the
    // open windows from the front-most on. A control behind an alert is therefore reported as not
    // being in front.
    QWidget* front = frontMenu() ? nullptr : QApplication::activeModalWidget();
    std::vector<QWidget*> places;
    if (front) {
        places.push_back(front);
    } else if (QMenu* menu = frontMenu()) {
        places.push_back(menu);
    } else {
        places = openWindows();
    }
    for (QWidget* place : places) {
        for (QWidget* widget : place->findChildren<QWidget*>()) {
            if (!widget->isVisible() || !matches(*widget, wanted)) {
                continue;
            }
            if (!widget->isEnabled()) {
                return refused(QString("\"%1\" is disabled").arg(wanted));
            }
            // A match that is no button, such as a group with the same accessible name, is passed
            // over and the search goes on.
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                button->click();
                return done();
            }
        }
    }
    return refused(QString("Nothing called \"%1\" is in front").arg(wanted));
}

Answer SimulatedConsole::screenshot(const QString& path) {
    QWidget* front = frontWidget();
    if (!front) {
        return refused("No menu or window is open");
    }
    // `grab` renders the widget itself, so other windows lying over it do not show. The format is
    // fixed, whatever the ending of the path.
    if (!front->grab().save(path, "PNG")) {
        return refused(QString("Could not write %1").arg(path));
    }
    return done();
}

// Only collects and changes nothing; `execute` settles beforehand. Lists are empty when there is
// nothing to report, while the status item and the alert are null.
Answer SimulatedConsole::state() const {
    SimulatedMac& mac = parts_.mac;
    Answer requests = Answer::array();
    for (const SimulatedSidecar::Request& request : mac.sidecar().requests()) {
        requests.push_back(
            {{"time", toSeconds(request.time)},
             {"kind",
              request.kind == SimulatedSidecar::Request::Kind::connect ? "connect" : "disconnect"},
             {"serial", text(request.serial)},
             {"forceUSB", request.forceUSB}});
    }
    Answer connected = Answer::array();
    for (const QString& serial : mac.sidecar().connected()) {
        connected.push_back(text(serial));
    }
    Answer displays = Answer::array();
    for (const SimulatedDisplay& display : mac.displays().snapshot()) {
        // The frame is written as an array in the order x, y, width, height.
        const Rect& frame = display.frame;
        displays.push_back({{"kind", text(kindName(display.kind))},
                            {"uuid", text(display.uuid)},
                            {"frame", {frame.x, frame.y, frame.width, frame.height}},
                            {"mirrored", display.mirrorOf != 0},
                            {"dim", mac.overlayPanels().dim(display.id)}});
    }
    Answer statusItem = nullptr;
    if (const auto item = parts_.statusBar.item()) {
        statusItem = {{"visible", item->visible}, {"tooltip", text(item->toolTip)}};
    }
    Answer windows = Answer::array();
    for (const QWidget* window : openWindows()) {
        windows.push_back(text(window->windowTitle()));
    }
    Answer alert = nullptr;
    if (const QMessageBox* box = frontAlert()) {
        alert = text(box->text());
    }
    return Answer{{"time", toSeconds(parts_.loop.now())},
                  {"timersFired", parts_.loop.timersFired()},
                  {"requests", requests},
                  {"connected", connected},
                  {"displays", displays},
                  {"statusItem", statusItem},
                  {"windows", windows},
                  {"alert", alert},
                  {"loginItem", text(consoleName(parts_.loginItems.status()))}};
}

// ---- Settling ----

void SimulatedConsole::settle() {
    windowServer_.settle();
}

// ---- Input ----

void SimulatedConsole::listen() {
    ::fcntl(standardInput, F_SETFL, ::fcntl(standardInput, F_GETFL) | O_NONBLOCK);
    // Reading depends on the non-blocking mode set just above. Listening may begin before `start`:
    // the lines are kept until then.
    input_ = std::make_unique<QSocketNotifier>(standardInput, QSocketNotifier::Read);
    connect(input_.get(), &QSocketNotifier::activated, this, [this] { readInput(); });
}

void SimulatedConsole::start(const std::function<void()>& launch) {
    // Set before the launch, because an alert during the launch needs `drain` to take commands.
    started_ = true;
    if (parts_.loop.clock() == MainLoop::Clock::real) {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            // A tick can arrive inside the nested event loop of a running command or alert;
            // settling is left to that command.
            if (!busy_) {
                settle();
            }
        });
        timer->start(displayCheckInterval);
    }
    // The launch runs as a command: lines that come meanwhile wait for it, unless it stops at an
    // alert of its own (the lock that cannot be taken, USB that cannot be watched), whose nested
    // event loop is all that runs until somebody answers it.
    busy_ = true;
    launch();
    busy_ = false;
    // What the launch left for later, such as the offer to install from a read-only volume, may
    // put up an alert too; commands are taken while it is up.
    settle();
    // Takes the lines that were queued before the launch or during it.
    drain();
}

// Uses the same queue as standard input, so the order of arrival holds across both, and the line
// may have been run by the time this returns.
void SimulatedConsole::enter(const QString& line) {
    lines_.push_back(line);
    drain();
}

void SimulatedConsole::readInput() {
    char chunk[4096];
    // Reads until nothing is left. With no more input waiting, `read` returns -1 at once and the
    // loop ends; on a blocking descriptor it would stop the event loop here.
    for (;;) {
        const ssize_t length = ::read(standardInput, chunk, sizeof chunk);
        if (length > 0) {
            buffer_.append(chunk, length);
            continue;
        }
        if (length == 0) {
            // The end of the input does not end the program.
            input_->setEnabled(false);
        }
        break;
    }
    // Bytes are decoded only once their line is complete, so a character split between two reads
    // stays whole. After "sta" and then "te\nqu", `state` is queued and "qu" stays in the buffer.
    // Trimming also removes the carriage return of a CRLF ending.
    for (qsizetype end = buffer_.indexOf('\n'); end >= 0; end = buffer_.indexOf('\n')) {
        lines_.push_back(QString::fromUtf8(buffer_.left(end)).trimmed());
        buffer_.remove(0, end + 1);
    }
    drain();
}

void SimulatedConsole::drain() {
    // One command after the other; only an alert lets a command in while another one waits.
    while (started_ && !lines_.empty() && (!busy_ || QApplication::activeModalWidget())) {
        // Copied and taken off the queue before it runs, since the command may open an alert whose
        // event loop calls `drain` again; that call must find the next line, not this one.
        const QString line = lines_.front();
        lines_.pop_front();
        runLine(line);
    }
}

// Runs one line and writes its answer unless it was given early. If `click Delete` opens an alert,
// that command is answered with an empty object while it still waits; `click OK` then runs inside
// it and writes its own answer; when the first command returns, its entry is already true and
// nothing more is written. Two lines so give two answers, in order. A blank line gives none.
void SimulatedConsole::runLine(const QString& line) {
    const std::optional<QStringList> words = split(line);
    if (words && words->isEmpty()) {
        return;
    }
    // The old value is put back at the end rather than false: a command run inside an alert must
    // leave the waiting one marked as busy.
    const bool wasBusy = std::exchange(busy_, true);
    // One entry for each command in progress, the innermost last. A nested command adds and
    // removes its own, so `back()` is this command's entry again when `execute` returns.
    answered_.push_back(false);
    const Answer answer = words ? execute(*words) : refused("A quote is not closed");
    if (!answered_.back()) {
        write(answer);
    }
    answered_.pop_back();
    busy_ = wasBusy;
    if (onAnswered) {
        onAnswered();
    }
}

// Only watches: the event goes on to its receiver. Show events arrive for child widgets as well,
// hence the test for a window. The zero timer puts the work off until the event loop runs again,
// when the modal window is up and `drain` can see it.
bool SimulatedConsole::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow() && widget->isModal()) {
            // The commands that opened it are answered now; the alert then takes commands.
            QTimer::singleShot(0, this, [this] {
                answerInterruptedCommand();
                drain();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

// Goes from the outermost command to the innermost, so answers keep the order of the lines. The
// empty object says only that the command got as far as the modal window; what it returns later is
// dropped.
void SimulatedConsole::answerInterruptedCommand() {
    for (auto&& answered : answered_) {
        if (!answered) {
            settle();
            write(done());
            answered = true;
        }
    }
}

void SimulatedConsole::write(const Answer& answer) {
    // `dump` without an indent keeps the answer on one line and escapes line breaks within texts,
    // so a reader can take each line as one answer.
    const std::string line = answer.dump() + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    // Output to a pipe is buffered in blocks, so without the flush a reader waiting for this
    // answer before sending its next command could wait for ever.
    std::fflush(stdout);
}

} // namespace velmora
