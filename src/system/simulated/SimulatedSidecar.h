#pragma once

#include "support/Duration.h"
#include "support/SerialQueue.h"
#include "support/Value.h"
#include "system/Displays.h"
#include "system/simulated/SimulatedRuntime.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace velmora {

class MainLoop;
class SimulatedDisplays;
class SimulatedNotifications;

/// An iPad as the simulated Sidecar framework lists it.
struct SimulatedSidecarDevice {
    /// The iPad's USB serial number, by which the simulated Mac knows it.
    QString serial;
    /// What "identifier" answers: a string or number object, nil for an absent value, or a UUID
    /// object.
    std::variant<Value, QUuid> identifier;
    /// What "name" and "model" answer: a string or number object, or nil for an absent value.
    Value name;
    Value model;

    bool operator==(const SimulatedSidecarDevice&) const = default;

    /// The iPad of a USB serial number as the framework offers it: "sidecar-SERIAL", named
    /// "iPad SERIAL".
    static SimulatedSidecarDevice iPad(const QString& serial);
};

/// What a misbehaving method answers in place of its own result.
enum class SidecarMalformedAnswer {
    nil,
    /// A string object, where an array or another object belongs.
    string,
    /// An object whose class does not descend from NSObject; for a device list, an array that
    /// holds one after the devices.
    foreign,
};

/// What of the Sidecar framework the simulated Mac has, as its version of macOS decides.
struct SidecarInstallation {
    bool framework = true;
    /// The forced-USB connection, "connectToDevice:withConfig:completion:".
    bool forcedUSB = true;
};

/// How the simulated framework misbehaves, from now until it is told otherwise.
struct SidecarFaults {
    /// What these selectors answer instead: "sharedManager", "devices", "connectedDevices",
    /// "configForDevice:".
    std::map<QString, SidecarMalformedAnswer> malformed;
    /// What "displayID" answers instead of the display's own ID, as a number or string object;
    /// nil for an absent value.
    std::optional<Value> displayID;
    /// Requests are answered inside the request, on the caller's thread.
    bool answerInline = false;
};

/// The private Sidecar framework of the simulated Mac, on its object runtime: the classes
/// SidecarDisplayManager, SidecarDevice and SidecarDisplayConfig in the library at `libraryPath`,
/// with the selectors and type encodings that macOS gives them.
///
/// It offers iPads, connects them on request, and while one is connected its display is one of
/// the Mac's, right of the rightmost. Requests are answered as `setAnswer` says, on a queue of the
/// framework's own; every change of a list is posted on the process centre from there. It records
/// every connect and disconnect request, and can be made to lack or change any class or method,
/// to answer in malformed ways and to answer inside the request.
///
/// Everything may be called from any thread. The runtime, displays, notifications and loop that
/// it is given outlive it.
class SimulatedSidecar {
public:
    static constexpr auto libraryPath =
        "/System/Library/PrivateFrameworks/SidecarCore.framework/SidecarCore";
    static constexpr auto errorDomain = "SidecarErrorDomain";
    /// The code of a connect request for an iPad that is no longer offered.
    static constexpr std::int64_t notOfferedCode = -100;

    /// How requests are answered.
    struct Answer {
        enum class Kind {
            ok,
            /// An error object with `code` and `message`.
            fail,
            /// No answer, until `ok` or `fail` answers those left hanging.
            hang,
            /// The request raises an exception, and is never answered.
            raise,
        };

        Kind kind = Kind::ok;
        std::int64_t code = 0;
        QString message;

        static Answer ok() { return {}; }
        /// With the system's description of an error that has none of its own.
        static Answer fail(std::int64_t code);
        static Answer fail(std::int64_t code, QString message) {
            return {Kind::fail, code, std::move(message)};
        }
        static Answer hang() { return {Kind::hang}; }
        static Answer raise() { return {Kind::raise}; }
    };

    struct Request {
        enum class Kind { connect, disconnect };

        /// On the loop's clock.
        Duration time{};
        Kind kind = Kind::connect;
        QString serial;
        /// Asked for with a configuration whose transport is the USB cable.
        bool forceUSB = false;

        bool operator==(const Request&) const = default;
    };

    SimulatedSidecar(MainLoop& loop, SimulatedRuntime& runtime, SimulatedDisplays& displays,
                     SimulatedNotifications& notifications, SidecarInstallation installation = {});
    /// Takes its classes off the runtime; the requests left hanging are never answered.
    ~SimulatedSidecar();
    SimulatedSidecar(const SimulatedSidecar&) = delete;
    SimulatedSidecar& operator=(const SimulatedSidecar&) = delete;

    /// Offers the iPad, or updates the offer of the one with its serial.
    void offer(const SimulatedSidecarDevice& device);
    void offer(const QString& serial) { offer(SimulatedSidecarDevice::iPad(serial)); }
    /// Withdraws the offer; a session goes on.
    void withdraw(const QString& serial);
    /// Withdraws the offer and ends the session, as pulling the cable does.
    void unplug(const QString& serial);

    /// The serials of the iPads offered and connected now, in the framework's order.
    QStringList offered() const;
    QStringList connected() const;

    /// Answers requests from now on, and with `ok` or `fail` also those left hanging.
    void setAnswer(const Answer& answer);
    /// Every connect and disconnect request so far, in order.
    std::vector<Request> requests() const;

    void setFaults(SidecarFaults faults);
    /// Takes a class away, as another version of the framework might.
    void removeClass(const QString& name);
    void removeMethod(const QString& className, const QString& selector);
    /// Gives a method another type encoding; absent for one that cannot be read.
    void setEncoding(const QString& className, const QString& selector,
                     std::optional<QString> encoding);

private:
    struct Method {
        QString selector;
        bool isClassMethod = false;
        std::optional<QString> encoding;
        SimulatedRuntime::Handler handler;
    };
    struct Session {
        SimulatedSidecarDevice device;
        DisplayID display = 0;
    };
    struct Pending {
        Request::Kind kind;
        QString serial;
        ObjectRuntime::CompletionBlock block;
    };
    using Result = SimulatedRuntime::Result;
    using Arguments = ObjectRuntime::Arguments;

    void defineMethods(const SidecarInstallation& installation);
    // The caller holds the mutex.

    /// Defines the class anew with the methods it has now.
    void install(const QString& className);
    /// Defines one method, or defines it anew.
    void define(const QString& className, const Method& method);

    // The methods, each on the caller's thread.
    Result sharedManager();
    Result deviceList(const QString& selector, bool connected);
    Result configForDevice(const Arguments& arguments);
    Result displayIDOf(const ObjectRef& config);
    Result request(Request::Kind kind, const ObjectRef& device, bool forceUSB,
                   const ObjectRuntime::CompletionBlock& block);

    /// Carries out a request on the framework's queue, or at once when it answers inline.
    void dispatch(Pending pending, const Answer& answer);
    void carryOut(const Pending& pending, const Answer& answer);
    /// Nothing on success, else the framework's error.
    std::optional<SystemError> beginSession(const QString& serial);
    void endSession(const QString& serial);
    /// Posts the notification from the framework's queue.
    void announce(const char* name);

    ObjectRef objectFor(const Value& value) const;
    ObjectRef foreignObject() const;
    /// `text` is the content of a string in place of the real answer.
    ObjectRef malformedObject(SidecarMalformedAnswer answer, const QString& text) const;
    /// The caller holds the mutex.
    std::optional<SidecarMalformedAnswer> malformed(const QString& selector) const;

    MainLoop& loop_;
    SimulatedRuntime& runtime_;
    SimulatedDisplays& displays_;
    SimulatedNotifications& notifications_;

    mutable std::mutex mutex_;
    /// The classes that the framework has, by name, with their methods.
    std::map<QString, std::vector<Method>> classes_;
    ObjectRef manager_;
    std::vector<SimulatedSidecarDevice> offered_;
    std::vector<Session> sessions_;
    Answer answer_;
    std::vector<Pending> pending_;
    std::vector<Request> requests_;
    SidecarFaults faults_;
    // Last, so that the jobs left on it run while everything else is still there.
    SerialQueue queue_;
};

} // namespace velmora
