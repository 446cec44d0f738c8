/*
 * Puts a simulated Sidecar framework on an object runtime and answers its selectors from plain
 * lists of offered iPads and running sessions. The method tables in classes_ are what the
 * runtime's classes are built from, so a class or method taken away or re-encoded is changed in
 * both. A request is recorded first, then hangs, raises, or goes through dispatch to carryOut,
 * which changes the sessions and displays and calls the completion block. One non-recursive mutex
 * guards the lists, faults and tables. Completion blocks and announcements therefore run after it
 * is released, while helpers such as install and malformed count on the caller holding it.
 */
#include "system/simulated/SimulatedSidecar.h"

#include "support/MainLoop.h"
#include "support/Overloaded.h"
#include "system/simulated/SimulatedDisplays.h"
#include "system/simulated/SimulatedNotifications.h"

#include <algorithm>
#include <utility>

namespace velmora {
namespace {

using Result = SimulatedRuntime::Result;
using Arguments = ObjectRuntime::Arguments;
using CompletionBlock = ObjectRuntime::CompletionBlock;
using RequestKind = SimulatedSidecar::Request::Kind;

// These names are also the keys of classes_, by which the handlers check whether a class is still
// there.
constexpr auto managerClass = "SidecarDisplayManager";
constexpr auto deviceClass = "SidecarDevice";
constexpr auto configClass = "SidecarDisplayConfig";
/// A root class of the system that is no NSObject.
constexpr auto foreignClass = "NSProxy";

// Objective-C type encoding: returns an object, takes 16 bytes of arguments, self at offset 0 and
// the selector at 8.
constexpr auto objectGetter = "@16@0:8";
// Returns nothing and takes 32 bytes: self at 0, the selector at 8, the device at 16 and the
// completion block at 24. Handlers count arguments after the selector, so the device is argument 0
// and the block argument 1.
constexpr auto requestEncoding = "v32@0:8@16@?24";

constexpr auto devicesChanged = "SidecarDevicesChangedNotification";
constexpr auto connectedDevicesChanged = "SidecarDisplayManagerConnectedDevicesChangedNotification";

/// The transport of a display configuration that stands for the USB cable.
constexpr std::int64_t usbTransport = 2;

/// What a display configuration holds.
struct ConfigState {
    // Zero differs from usbTransport, so a configuration does not force USB until "setTransport:"
    // is sent with 2.
    std::int64_t transport = 0;
    DisplayID display = 0;
};

// Raises a runtime exception for an object that carries no device state. configForDevice and
// request call this before they take the mutex or change anything, so a wrong argument leaves no
// trace.
const SimulatedSidecarDevice& deviceOf(const ObjectRef& object) {
    const auto* device = SimulatedRuntime::state<SimulatedSidecarDevice>(object);
    if (!device) {
        throw SimulatedRuntime::Exception("not a device");
    }
    return *device;
}

} // namespace

SimulatedSidecarDevice SimulatedSidecarDevice::iPad(const QString& serial) {
    // Serial "A1" gives identifier "sidecar-A1", name "iPad A1" and model "iPad".
    return {.serial = serial,
            .identifier = Value("sidecar-" + serial),
            .name = "iPad " + serial,
            .model = "iPad"};
}

SimulatedSidecar::Answer SimulatedSidecar::Answer::fail(std::int64_t code) {
    // Code -100 gives "The operation couldn’t be completed. (SidecarErrorDomain error -100.)".
    return fail(code, QString("The operation couldn’t be completed. (%1 error %2.)")
                          .arg(QLatin1String(errorDomain))
                          .arg(code));
}

SimulatedSidecar::SimulatedSidecar(MainLoop& loop, SimulatedRuntime& runtime,
                                   SimulatedDisplays& displays,
                                   SimulatedNotifications& notifications,
                                   SidecarInstallation installation)
    : loop_(loop),
      runtime_(runtime),
      displays_(displays),
      notifications_(notifications),
      queue_(loop, "SidecarCore") {
    // Without the framework classes_ stays empty, so removeClass, removeMethod, setEncoding and
    // the destructor find nothing to act on.
    if (!installation.framework) {
        return;
    }
    runtime_.addLibrary(libraryPath);
    // Taken before the first class is defined: install needs it held, and handlers that lock it
    // wait until the tables are complete.
    const std::lock_guard lock(mutex_);
    defineMethods(installation);
    for (const auto& [name, methods] : classes_) {
        install(name);
    }
}

SimulatedSidecar::~SimulatedSidecar() {
    const std::lock_guard lock(mutex_);
    // The runtime must not keep handlers that reach into this object.
    for (const auto& [name, methods] : classes_) {
        runtime_.removeClass(name);
    }
    classes_.clear();
    manager_.reset();
    // Drops the hanging completion blocks without calling them.
    pending_.clear();
}

void SimulatedSidecar::defineMethods(const SidecarInstallation& installation) {
    // Builds the handler for both plain requests, which differ in kind alone. This local name
    // hides the member function, hence the explicit this-> inside.
    const auto request = [this](RequestKind kind) {
        return [this, kind](const ObjectRef&, const Arguments& arguments) {
            return this->request(kind, SimulatedRuntime::argument<ObjectRef>(arguments, 0), false,
                                 SimulatedRuntime::argument<CompletionBlock>(arguments, 1));
        };
    };
    auto& manager = classes_[managerClass];
    manager = {
        {"sharedManager", true, objectGetter, [this](auto&, auto&) { return sharedManager(); }},
        {"devices", false, objectGetter,
         [this](auto&, auto&) { return deviceList("devices", false); }},
        {"connectedDevices", false, objectGetter,
         [this](auto&, auto&) { return deviceList("connectedDevices", true); }},
        {"connectToDevice:completion:", false, requestEncoding, request(RequestKind::connect)},
        {"disconnectFromDevice:completion:", false, requestEncoding,
         request(RequestKind::disconnect)},
        {"configForDevice:", false, "@24@0:8@16",
         [this](auto&, const Arguments& arguments) { return configForDevice(arguments); }},
    };
    // When this is left out the selector is never defined, so a caller that looks for it finds the
    // method missing.
    if (installation.forcedUSB) {
        manager.push_back({"connectToDevice:withConfig:completion:", false, "v40@0:8@16@24@?32",
                           [this](auto&, const Arguments& arguments) {
                               // An object that yields no ConfigState counts as not forced. The
                               // flag goes into the recorded request and nowhere else: the session
                               // begins the same way with or without it.
                               const auto* config = SimulatedRuntime::state<ConfigState>(
                                   SimulatedRuntime::argument<ObjectRef>(arguments, 1));
                               return this->request(
                                   RequestKind::connect,
                                   SimulatedRuntime::argument<ObjectRef>(arguments, 0),
                                   config && config->transport == usbTransport,
                                   SimulatedRuntime::argument<CompletionBlock>(arguments, 2));
                           }});
    }

    // Makes a getter for one Value member of the device behind self, so that "name" and "model"
    // share the same conversion to string, number or nil.
    const auto property = [this](Value SimulatedSidecarDevice::* member) {
        return [this, member](const ObjectRef& self, auto&) {
            return Result(objectFor(deviceOf(self).*member));
        };
    };
    classes_[deviceClass] = {
        {"identifier", false, objectGetter,
         [this](const ObjectRef& self, auto&) {
             // A Value becomes a string, number or nil through objectFor, while a QUuid becomes a
             // UUID object.
             return Result(std::visit(
                 Overloaded{[this](const Value& value) { return objectFor(value); },
                            [this](const QUuid& uuid) { return runtime_.makeUuid(uuid); }},
                 deviceOf(self).identifier));
         }},
        {"name", false, objectGetter, property(&SimulatedSidecarDevice::name)},
        {"model", false, objectGetter, property(&SimulatedSidecarDevice::model)},
    };

    classes_[configClass] = {
        {"setTransport:", false, "v24@0:8q16",
         [](const ObjectRef& self, const Arguments& arguments) {
             const auto* state = SimulatedRuntime::state<ConfigState>(self);
             // The state is read-only, so it is copied, changed and set again, which keeps the
             // display: transport 0 with display 7 becomes transport 2 with display 7 after
             // "setTransport:" with 2.
             ConfigState changed = state ? *state : ConfigState();
             changed.transport = SimulatedRuntime::argument<std::int64_t>(arguments, 0);
             SimulatedRuntime::setState(self, changed);
             return Result();
         }},
        {"displayID", false, objectGetter,
         [this](const ObjectRef& self, auto&) { return displayIDOf(self); }},
    };
}

void SimulatedSidecar::install(const QString& className) {
    runtime_.defineClass(className, "NSObject", libraryPath);
    // The name must be a key of classes_, since at() throws for one that is not.
    for (const Method& method : classes_.at(className)) {
        define(className, method);
    }
    // Instances of the class as it was are no longer the framework's.
    if (className == managerClass) {
        // The next "sharedManager" then makes an instance of the class as it is now.
        manager_.reset();
    }
}

void SimulatedSidecar::define(const QString& className, const Method& method) {
    // Copies the handler, so classes_ keeps its own for when install or setEncoding defines the
    // method again.
    SimulatedRuntime::MethodDefinition definition{method.encoding, method.handler};
    if (method.isClassMethod) {
        runtime_.addClassMethod(className, method.selector, std::move(definition));
    } else {
        runtime_.addInstanceMethod(className, method.selector, std::move(definition));
    }
}

// Makes the manager on first use and answers the same object from then on, until its class is
// redefined or removed.
Result SimulatedSidecar::sharedManager() {
    const std::lock_guard lock(mutex_);
    // Faults are looked up first, so a malformed answer neither creates nor returns the real
    // manager. As a string it holds the class name.
    if (const auto answer = malformed("sharedManager")) {
        return malformedObject(*answer, managerClass);
    }
    if (!manager_) {
        manager_ = runtime_.makeInstance(managerClass);
    }
    return manager_;
}

// Builds the array for both lists; the selector serves as the key of the fault and as the text of
// a malformed string.
Result SimulatedSidecar::deviceList(const QString& selector, bool connected) {
    const std::lock_guard lock(mutex_);
    std::vector<ObjectRef> devices;
    const auto add = [&](const SimulatedSidecarDevice& device) {
        // Without its class the framework has nothing to list them with.
        devices.push_back(
            classes_.contains(deviceClass) ? runtime_.makeInstance(deviceClass, device) : nullptr);
    };
    if (connected) {
        std::ranges::for_each(sessions_, add, &Session::device);
    } else {
        std::ranges::for_each(offered_, add);
    }
    const auto answer = malformed(selector);
    // The foreign object follows the real devices, so two iPads give an array of three. The other
    // malformed answers replace the array as a whole.
    if (answer == SidecarMalformedAnswer::foreign) {
        devices.push_back(foreignObject());
    } else if (answer) {
        return malformedObject(*answer, selector);
    }
    return runtime_.makeArray(devices);
}

Result SimulatedSidecar::configForDevice(const Arguments& arguments) {
    const QString serial = deviceOf(SimulatedRuntime::argument<ObjectRef>(arguments, 0)).serial;
    const std::lock_guard lock(mutex_);
    if (const auto answer = malformed("configForDevice:")) {
        return malformedObject(*answer, configClass);
    }
    const auto session = std::ranges::find(
        sessions_, serial, [](const Session& session) { return session.device.serial; });
    // A device without a running session gets nil, even while it is offered, and so does any
    // device once the configuration class is removed.
    if (session == sessions_.end() || !classes_.contains(configClass)) {
        return ObjectRef();
    }
    // The transport starts at 0 each time, so one set on an earlier configuration does not carry
    // over.
    return runtime_.makeInstance(configClass, ConfigState{.display = session->display});
}

// Answers with the display stored in the configuration when it was made, without looking at the
// sessions, so it still gives that ID after the session has ended.
Result SimulatedSidecar::displayIDOf(const ObjectRef& config) {
    const std::lock_guard lock(mutex_);
    // An empty optional means no fault, whereas an optional that holds an absent value makes the
    // answer nil.
    if (faults_.displayID) {
        return objectFor(*faults_.displayID);
    }
    const auto* state = SimulatedRuntime::state<ConfigState>(config);
    return runtime_.makeNumber(state ? state->display : 0);
}

Result SimulatedSidecar::request(Request::Kind kind, const ObjectRef& device, bool forceUSB,
                                 const CompletionBlock& block) {
    Pending pending{kind, deviceOf(device).serial, block};
    Answer answer;
    {
        const std::lock_guard lock(mutex_);
        // Recorded before the answer is chosen, so requests that hang or raise are listed too.
        requests_.push_back({loop_.now(), kind, pending.serial, forceUSB});
        answer = answer_;
        if (answer.kind == Answer::Kind::hang) {
            // Added under the same lock that read the answer. Otherwise setAnswer could run in
            // between, miss this request and leave it hanging.
            pending_.push_back(std::move(pending));
            return {};
        }
    }
    // Raised after the lock is released; the completion block is dropped uncalled.
    if (answer.kind == Answer::Kind::raise) {
        throw SimulatedRuntime::Exception("the request was refused");
    }
    dispatch(std::move(pending), answer);
    return {};
}

// Must be called without the mutex, because both this and the session methods behind carryOut lock
// it themselves.
void SimulatedSidecar::dispatch(Pending pending, const Answer& answer) {
    bool answerInline = false;
    {
        const std::lock_guard lock(mutex_);
        answerInline = faults_.answerInline;
    }
    // Runs outside the lock, so a completion block may call back into the framework, for instance
    // to read "connectedDevices".
    if (answerInline) {
        carryOut(pending, answer);
        return;
    }
    // The job may run after the caller has returned, so it holds its own copies of the request and
    // the answer.
    queue_.async([this, pending = std::move(pending), answer] { carryOut(pending, answer); });
}

// Receives only ok and fail, as request and setAnswer hold back the other two kinds. The lists
// change before the block is called, so a block that reads them sees the result.
void SimulatedSidecar::carryOut(const Pending& pending, const Answer& answer) {
    // A failed disconnect leaves the session running, and a failed connect begins none.
    if (answer.kind == Answer::Kind::fail) {
        pending.block(SystemError{errorDomain, answer.code, answer.message});
        return;
    }
    if (pending.kind == RequestKind::connect) {
        // Even with the answer ok a connect can fail here, when the iPad is no longer offered.
        pending.block(beginSession(pending.serial));
        return;
    }
    // Disconnecting an iPad that has no session changes nothing and still reports success.
    endSession(pending.serial);
    pending.block(std::nullopt);
}

std::optional<SystemError> SimulatedSidecar::beginSession(const QString& serial) {
    {
        const std::lock_guard lock(mutex_);
        const auto isSerial = [&](const SimulatedSidecarDevice& device) {
            return device.serial == serial;
        };
        // Connecting twice succeeds without a second display or notification. This comes before
        // the look at the offers, so an iPad that was withdrawn while connected also succeeds.
        if (std::ranges::any_of(sessions_, isSerial, &Session::device)) {
            return std::nullopt;
        }
        const auto device = std::ranges::find_if(offered_, isSerial);
        // The offer is checked when the request is carried out, so an iPad withdrawn while its
        // request was hanging ends up here.
        if (device == offered_.end()) {
            return SystemError{errorDomain, notOfferedCode, "The device is not available."};
        }
        // A name that is not a string, such as a number or an absent value, gives the display an
        // empty name.
        const DisplayID display = displays_.add(SimulatedDisplay::Kind::ipad, serial,
                                                device->name.asString().value_or(QString()));
        // Keeps a copy of the device, so a later offer with another name does not change what
        // "connectedDevices" lists for this session.
        sessions_.push_back({*device, display});
    }
    announce(connectedDevicesChanged);
    return std::nullopt;
}

void SimulatedSidecar::endSession(const QString& serial) {
    {
        const std::lock_guard lock(mutex_);
        const auto session = std::ranges::find(
            sessions_, serial, [](const Session& session) { return session.device.serial; });
        if (session == sessions_.end()) {
            return;
        }
        // Comes before the erase, which invalidates the iterator that holds the display's ID.
        displays_.remove(session->display);
        sessions_.erase(session);
    }
    announce(connectedDevicesChanged);
}

// The job keeps the bare pointer, so the name must outlive it, as the string constants passed here
// do.
void SimulatedSidecar::announce(const char* name) {
    queue_.async([this, name] { notifications_.post(Notifications::Center::process, name); });
}

void SimulatedSidecar::offer(const SimulatedSidecarDevice& device) {
    {
        const std::lock_guard lock(mutex_);
        const auto offered =
            std::ranges::find(offered_, device.serial, &SimulatedSidecarDevice::serial);
        // A new serial goes to the end, a changed device takes the place of the old one and keeps
        // its position, and an identical one returns without a notification.
        if (offered == offered_.end()) {
            offered_.push_back(device);
        } else if (*offered == device) {
            return;
        } else {
            *offered = device;
        }
    }
    announce(devicesChanged);
}

void SimulatedSidecar::withdraw(const QString& serial) {
    {
        const std::lock_guard lock(mutex_);
        // Nothing erased means nothing changed, so no notification is posted.
        if (std::erase_if(offered_, [&](const auto& device) { return device.serial == serial; }) ==
            0) {
            return;
        }
    }
    announce(devicesChanged);
}

void SimulatedSidecar::unplug(const QString& serial) {
    // Withdrawn first, so that a connect carried out between the two steps cannot begin a new
    // session that would outlast the unplugging.
    withdraw(serial);
    endSession(serial);
}

QStringList SimulatedSidecar::offered() const {
    const std::lock_guard lock(mutex_);
    QStringList serials;
    for (const SimulatedSidecarDevice& device : offered_) {
        serials << device.serial;
    }
    return serials;
}

QStringList SimulatedSidecar::connected() const {
    const std::lock_guard lock(mutex_);
    QStringList serials;
    for (const Session& session : sessions_) {
        serials << session.device.serial;
    }
    return serials;
}

void SimulatedSidecar::setAnswer(const Answer& answer) {
    std::vector<Pending> answered;
    {
        const std::lock_guard lock(mutex_);
        answer_ = answer;
        // Changing from hang to raise leaves the waiting requests where they are; a later ok or
        // fail answers them in the order they came.
        if (answer.kind == Answer::Kind::ok || answer.kind == Answer::Kind::fail) {
            answered = std::exchange(pending_, {});
        }
    }
    // Outside the lock, since dispatch takes it again. The list was emptied in one step under the
    // lock, so no request is answered twice.
    for (Pending& pending : answered) {
        dispatch(std::move(pending), answer);
    }
}

std::vector<SimulatedSidecar::Request> SimulatedSidecar::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

void SimulatedSidecar::setFaults(SidecarFaults faults) {
    const std::lock_guard lock(mutex_);
    // Replaces all faults at once, so a default SidecarFaults ends the misbehaviour.
    faults_ = std::move(faults);
}

void SimulatedSidecar::removeClass(const QString& name) {
    const std::lock_guard lock(mutex_);
    // Erasing the entry also steers the handlers: without the device class the lists hold nil
    // entries, and without the configuration class "configForDevice:" answers nil.
    if (classes_.erase(name) == 0) {
        return;
    }
    runtime_.removeClass(name);
    if (name == managerClass) {
        manager_.reset();
    }
}

void SimulatedSidecar::removeMethod(const QString& className, const QString& selector) {
    const std::lock_guard lock(mutex_);
    const auto found = classes_.find(className);
    if (found == classes_.end()) {
        return;
    }
    auto& methods = found->second;
    const auto method = std::ranges::find(methods, selector, &Method::selector);
    if (method == methods.end()) {
        return;
    }
    // Read before the erase, after which the iterator is no longer valid.
    const bool isClassMethod = method->isClassMethod;
    methods.erase(method);
    // The runtime takes class methods away only with their class; instance methods go in place,
    // so that the instances made so far lose them too.
    if (isClassMethod) {
        install(className);
    } else {
        runtime_.removeInstanceMethod(className, selector);
    }
}

void SimulatedSidecar::setEncoding(const QString& className, const QString& selector,
                                   std::optional<QString> encoding) {
    const std::lock_guard lock(mutex_);
    const auto found = classes_.find(className);
    if (found == classes_.end()) {
        return;
    }
    for (Method& method : found->second) {
        if (method.selector == selector) {
            // Stored in the table as well, so the encoding survives when install defines the class
            // anew.
            method.encoding = encoding;
            define(className, method);
        }
    }
}

// Absent becomes nil and a string a string object; whatever remains is handed on as a number.
ObjectRef SimulatedSidecar::objectFor(const Value& value) const {
    if (value.isAbsent()) {
        return nullptr;
    }
    if (const auto string = value.asString()) {
        return runtime_.makeString(*string);
    }
    return runtime_.makeNumber(value);
}

ObjectRef SimulatedSidecar::foreignObject() const {
    // Defined on first need and without a superclass. It is not in classes_, so the destructor
    // leaves it on the runtime.
    if (!runtime_.findClass(foreignClass)) {
        runtime_.defineClass(foreignClass, {});
    }
    return runtime_.makeInstance(foreignClass);
}

ObjectRef SimulatedSidecar::malformedObject(SidecarMalformedAnswer answer,
                                            const QString& text) const {
    switch (answer) {
    case SidecarMalformedAnswer::nil:
        // Leaves the switch for the null return at the end.
        break;
    case SidecarMalformedAnswer::string:
        return runtime_.makeString(text);
    case SidecarMalformedAnswer::foreign:
        return foreignObject();
    }
    return nullptr;
}

// Looks up by selector alone; an empty result means that the method gives its real answer.
std::optional<SidecarMalformedAnswer> SimulatedSidecar::malformed(const QString& selector) const {
    const auto found = faults_.malformed.find(selector);
    return found == faults_.malformed.end() ? std::nullopt : std::optional(found->second);
}

} // namespace velmora
