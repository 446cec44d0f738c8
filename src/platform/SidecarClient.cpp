/*
 * Loads a framework at run time, obtains its shared manager object and turns requests for devices,
 * displays and connections into messages to it. The constructor settles once whether the manager
 * can be used; later calls start from that result and fetch the device objects anew instead of
 * keeping them. Selectors and type encodings are compared with constants, and answers are checked
 * before they become descriptors, strings or display numbers. Connecting and disconnecting report
 * through a shared reply object, which delivers one result even if a request both fails to send
 * and is answered.
 */
#include "platform/SidecarClient.h"

#include "support/MainLoop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace velmora {
namespace {

using Kind = SidecarBridgeError::Kind;
using Signature = SidecarClient::Signature;

// The manager and configuration classes must descend from it, and isObject asks the same of
// returned objects, since NSObject supplies respondsToSelector: and the other basic methods.
constexpr auto rootClass = "NSObject";
constexpr auto managerClass = "SidecarDisplayManager";
constexpr auto configClass = "SidecarDisplayConfig";
constexpr auto plainInitializer = "init";

// The contract with the framework: every selector that the bridge sends.
constexpr Signature sharedManager{"sharedManager", "@16@0:8"};
// An encoding gives the return type, the size of the arguments, then each argument with its
// offset: "@16@0:8" returns an object and takes 16 bytes, the receiver at 0 and the selector at 8.
constexpr Signature devicesList{"devices", "@16@0:8"};
constexpr Signature connectedDevicesList{"connectedDevices", "@16@0:8"};
// Here the result is void, the device sits at 16 and the completion block, "@?", at 24, which
// makes 32 bytes.
constexpr Signature connectToDevice{"connectToDevice:completion:", "v32@0:8@16@?24"};
constexpr Signature disconnectFromDevice{"disconnectFromDevice:completion:", "v32@0:8@16@?24"};
constexpr Signature configForDevice{"configForDevice:", "@24@0:8@16"};
constexpr Signature configDisplayID{"displayID", "@16@0:8"};
constexpr Signature deviceIdentifierProperty{"identifier", "@16@0:8"};
constexpr Signature deviceNameProperty{"name", "@16@0:8"};
constexpr Signature deviceModelProperty{"model", "@16@0:8"};
constexpr Signature connectWithConfig{"connectToDevice:withConfig:completion:",
                                      "v40@0:8@16@24@?32"};
// "q" is a signed 64-bit integer, the type of usbTransport; the two must change together.
constexpr Signature setTransport{"setTransport:", "v24@0:8q16"};

/// What every later call relies on, checked once at construction, in this order.
constexpr Signature managerMethods[] = {devicesList, connectedDevicesList, connectToDevice,
                                        disconnectFromDevice};

/// The code of a request that failed in the bridge, before the framework had it.
constexpr std::int64_t bridgeFailureCode = -1;

SidecarBridgeError bridgeError(Kind kind, QString name = {}) {
    return {kind, std::move(name)};
}

QString devicePropertyName(const Signature& property) {
    return QString("SidecarDevice.%1").arg(QLatin1String(property.selector));
}

/// The encoding of a method that was found: unreadable or different, it is a changed method.
std::optional<SidecarBridgeError> checkEncoding(const std::optional<QString>& found,
                                                const Signature& expected) {
    const QString selector = QLatin1String(expected.selector);
    if (!found) {
        return bridgeError(Kind::signatureMismatch, selector);
    }
    // The text must match exactly, so a narrower argument is refused too: "v20@0:8i16" fails where
    // "v24@0:8q16" is expected. The error then carries the encoding that was found, in brackets.
    if (*found != QLatin1String(expected.encoding)) {
        return bridgeError(Kind::signatureMismatch, QString("%1 [%2]").arg(selector, *found));
    }
    return std::nullopt;
}

// Absence has to stay absence here, because the completion reads a missing error as success.
std::optional<SidecarOperationError> operationError(const std::optional<SystemError>& error) {
    if (!error) {
        return std::nullopt;
    }
    return SidecarOperationError{error->domain, error->code, error->description};
}

/// A number object that holds a whole number from 1 to 2^32 - 1; 0 stands for no display.
std::optional<DisplayID> displayIDFrom(const Value& number) {
    constexpr auto largest = std::numeric_limits<DisplayID>::max();
    if (const auto integer = number.asInteger()) {
        return *integer > 0 && *integer <= largest ? std::optional(DisplayID(*integer))
                                                   : std::nullopt;
    }
    // Reals and booleans are number objects too.
    const auto real = number.asNumber();
    // 3.0 gives 3, while 2.5, 0.0 and 4294967296.0 give nothing. NaN compares unequal to itself
    // and infinity exceeds the upper limit, so both are gone before the cast, which would be
    // undefined for them.
    if (!real || std::trunc(*real) != *real || *real < 1 || *real > largest) {
        return std::nullopt;
    }
    return static_cast<DisplayID>(*real);
}

/// The caller's completion of one request. It runs at most once, on the main thread as a piece
/// of work of its own, whichever thread the framework answers on and however often.
class Reply : public std::enable_shared_from_this<Reply> {
public:
    Reply(MainLoop& loop, SidecarClientProtocol::Completion completion)
        : loop_(loop), completion_(std::move(completion)) {}

    /// The block that the framework calls with its answer. It touches nothing of the client.
    ObjectRuntime::CompletionBlock block() {
        // The block shares ownership of the reply, which therefore outlives connect or disconnect
        // for as long as the framework keeps the block. shared_from_this needs a shared owner, so
        // a Reply has to be created with make_shared.
        return
            [self = shared_from_this()](std::optional<SystemError> error) { self->answer(error); };
    }

    /// Tells the caller at once of a request that the framework never received.
    void fail(const SidecarBridgeError& error) {
        // Claiming the flag comes first: if the framework has already answered, its posted result
        // stands and this failure is dropped.
        if (!answered_.test_and_set()) {
            // Taken out, so that what the completion holds goes on the main thread.
            std::exchange(completion_, nullptr)(SidecarOperationError{
                SidecarOperationError::bridgeDomain, bridgeFailureCode, error.errorDescription()});
        }
    }

private:
    void answer(const std::optional<SystemError>& error) {
        // The test and the set are one atomic step, so of two threads that answer at the same
        // moment just one goes on to post.
        if (answered_.test_and_set()) {
            return;
        }
        // The error is converted and captured by value, as the reference need not outlive this
        // call. Emptying completion_ inside the posted work releases its captures there, even if
        // the framework drops its block later on another thread.
        loop_.post([self = shared_from_this(), error = operationError(error)] {
            std::exchange(self->completion_, nullptr)(error);
        });
    }

    // Held by reference, so the loop must outlive every block that the framework may still call.
    MainLoop& loop_;
    SidecarClientProtocol::Completion completion_;
    std::atomic_flag answered_;
};

} // namespace

SidecarClient::SidecarClient(MainLoop& loop, ObjectRuntime& runtime)
    : loop_(loop), runtime_(runtime) {
    // Either manager_ or availabilityError_ is filled here, and nothing repeats the attempt later.
    auto manager = loadManager();
    if (manager) {
        manager_ = std::move(*manager);
    } else {
        availabilityError_ = manager.error();
    }
}

// Each step relies on the one before: loading the library registers its classes, the class must be
// found before its method can be checked, and the method must match before it is sent. The first
// failure ends the chain and names its cause.
SidecarClient::Result<ObjectRef> SidecarClient::loadManager() const {
    if (!runtime_.loadLibrary(libraryPath)) {
        return bridgeError(Kind::frameworkUnavailable);
    }
    const ObjectRef type = runtime_.findClass(managerClass);
    if (!type || !runtime_.isSubclass(type, rootClass)) {
        return bridgeError(Kind::missingClass, managerClass);
    }
    if (auto failed = checkClassMethod(type, sharedManager)) {
        return *failed;
    }
    ObjectRef manager = runtime_.sendForObject(type, sharedManager.selector, {});
    if (!isObject(manager)) {
        return bridgeError(Kind::managerUnavailable);
    }
    if (auto failed = validateManager(manager)) {
        return *failed;
    }
    return manager;
}

// Covers the methods that listing, plain connecting and disconnecting need. configForDevice and
// connectWithConfig are checked where they are used, so a framework without them loses the display
// lookup or the forced cable, not the whole bridge.
SidecarClient::Check SidecarClient::validateManager(const ObjectRef& manager) const {
    for (const Signature& method : managerMethods) {
        if (auto failed = checkInstanceMethod(manager, method)) {
            return failed;
        }
    }
    return std::nullopt;
}

SidecarClient::Check SidecarClient::checkClassMethod(const ObjectRef& type,
                                                     const Signature& signature) const {
    const auto method = runtime_.classMethod(type, signature.selector);
    if (!method) {
        return bridgeError(Kind::missingSelector, signature.selector);
    }
    return checkEncoding(method->typeEncoding, signature);
}

SidecarClient::Check SidecarClient::checkInstanceMethod(const ObjectRef& object,
                                                        const Signature& signature) const {
    // Nil answers no to everything, as a message to nil does.
    if (!object || !runtime_.respondsToSelector(object, signature.selector)) {
        return bridgeError(Kind::missingSelector, signature.selector);
    }
    // An object that answers yes without a method of its class forwards the message somewhere
    // whose signature cannot be known.
    const ObjectRef type = runtime_.classOf(object);
    const auto method = type ? runtime_.instanceMethod(type, signature.selector) : std::nullopt;
    if (!method) {
        return bridgeError(Kind::signatureMismatch, signature.selector);
    }
    return checkEncoding(method->typeEncoding, signature);
}

// Nil fails, and so does an object whose class cannot be had or lies outside NSObject.
bool SidecarClient::isObject(const ObjectRef& object) const {
    if (!object) {
        return false;
    }
    const ObjectRef type = runtime_.classOf(object);
    return type && runtime_.isSubclass(type, rootClass);
}

bool SidecarClient::supportsForceUSB() const {
    if (!supportsForceUSB_) {
        // The answer comes from building a configuration and discarding it; no transport is set
        // and no connection starts. A negative result is cached as well, and without a manager it
        // is false.
        supportsForceUSB_ = manager_ && static_cast<bool>(makeUSBConnectConfig(manager_));
    }
    return *supportsForceUSB_;
}

SidecarClient::Result<ObjectRef> SidecarClient::usableManager() const {
    if (availabilityError_) {
        return *availabilityError_;
    }
    if (!manager_) {
        return bridgeError(Kind::managerUnavailable);
    }
    return manager_;
}

// Sends the selector without checking it, which holds because both list selectors are in
// managerMethods. A new list must be added there before it is passed in.
SidecarClient::Result<std::vector<ObjectRef>> SidecarClient::objects(const Signature& list) const {
    const auto manager = usableManager();
    if (!manager) {
        return manager.error();
    }
    auto elements = runtime_.arrayElements(runtime_.sendForObject(*manager, list.selector, {}));
    const auto isDevice = [this](const ObjectRef& element) { return isObject(element); };
    // One unsuitable element rejects the whole list, whereas an empty array passes and gives an
    // empty result.
    if (!elements || !std::ranges::all_of(*elements, isDevice)) {
        return bridgeError(Kind::malformedResponse, list.selector);
    }
    return std::move(*elements);
}

SidecarClient::Result<std::vector<SidecarDeviceDescriptor>>
SidecarClient::deviceDescriptors(const Signature& list) const {
    const auto devices = objects(list);
    if (!devices) {
        return devices.error();
    }
    std::vector<SidecarDeviceDescriptor> descriptors;
    for (const ObjectRef& device : *devices) {
        // A device without a usable identifier or name fails the whole listing rather than being
        // left out, so callers do not mistake a partial list for a complete one.
        auto identifier = deviceIdentifier(device);
        if (!identifier) {
            return identifier.error();
        }
        auto name = stringProperty(deviceNameProperty, device);
        if (!name) {
            return name.error();
        }
        // The model is only shown, so a device without one is still listed.
        auto model = stringProperty(deviceModelProperty, device);
        descriptors.push_back({.identifier = std::move(*identifier),
                               .name = std::move(*name),
                               .model = model ? std::optional(std::move(*model)) : std::nullopt});
    }
    return descriptors;
}

SidecarClient::Result<std::vector<SidecarDeviceDescriptor>>
SidecarClient::availableDevices() const {
    return deviceDescriptors(devicesList);
}

SidecarClient::Result<std::vector<SidecarDeviceDescriptor>>
SidecarClient::connectedDevices() const {
    return deviceDescriptors(connectedDevicesList);
}

SidecarClient::Result<QString> SidecarClient::deviceIdentifier(const ObjectRef& device) const {
    if (auto failed = checkInstanceMethod(device, deviceIdentifierProperty)) {
        return *failed;
    }
    const ObjectRef identifier =
        runtime_.sendForObject(device, deviceIdentifierProperty.selector, {});
    // The identifier may be a UUID object or plain text; the UUID is tried first. Listing and
    // lookup both come through here, so the same device yields the same form in both.
    if (auto uuid = runtime_.uuidString(identifier)) {
        return std::move(*uuid);
    }
    auto text = runtime_.toValue(identifier).asString();
    if (!text || text->isEmpty()) {
        return bridgeError(Kind::malformedResponse, devicePropertyName(deviceIdentifierProperty));
    }
    return std::move(*text);
}

SidecarClient::Result<QString> SidecarClient::stringProperty(const Signature& property,
                                                             const ObjectRef& device) const {
    if (auto failed = checkInstanceMethod(device, property)) {
        return *failed;
    }
    auto text = runtime_.toValue(runtime_.sendForObject(device, property.selector, {})).asString();
    // Empty text is accepted here, unlike in deviceIdentifier, where it could not tell devices
    // apart.
    if (!text) {
        return bridgeError(Kind::malformedResponse, devicePropertyName(property));
    }
    return std::move(*text);
}

SidecarClient::Result<ObjectRef> SidecarClient::device(const QString& identifier,
                                                       const Signature& list) const {
    const auto devices = objects(list);
    if (!devices) {
        return devices.error();
    }
    // A device that cannot tell its identifier is not the one asked for.
    const auto found = std::ranges::find_if(*devices, [&](const ObjectRef& device) {
        // The comparison is exact, including letter case, so callers should pass an identifier as
        // a descriptor gave it.
        const auto candidate = deviceIdentifier(device);
        return candidate && *candidate == identifier;
    });
    if (found == devices->end()) {
        return bridgeError(Kind::deviceNotFound);
    }
    return *found;
}

SidecarClient::Result<std::optional<DisplayID>>
SidecarClient::displayID(const QString& deviceIdentifier) const {
    const auto manager = usableManager();
    if (!manager) {
        return manager.error();
    }
    // Searched among the connected devices, so an available iPad without a session ends in
    // deviceNotFound rather than in an absent display.
    const auto device = this->device(deviceIdentifier, connectedDevicesList);
    if (!device) {
        return device.error();
    }
    if (auto failed = checkInstanceMethod(*manager, configForDevice)) {
        return *failed;
    }
    const ObjectRef config = runtime_.sendForObject(*manager, configForDevice.selector, {*device});
    // No configuration is a successful answer without a display; a configuration that lacks the
    // displayID method is an error.
    if (!isObject(config)) {
        return std::nullopt;
    }
    if (auto failed = checkInstanceMethod(config, configDisplayID)) {
        return *failed;
    }
    return displayIDFrom(
        runtime_.toValue(runtime_.sendForObject(config, configDisplayID.selector, {})));
}

// Checks both selectors that a forced connection sends, connectWithConfig on the manager and
// setTransport on the new object, so connectForcingUSB can send them without further checks. The
// transport itself is still unset in the result.
SidecarClient::Result<ObjectRef>
SidecarClient::makeUSBConnectConfig(const ObjectRef& manager) const {
    if (auto failed = checkInstanceMethod(manager, connectWithConfig)) {
        return *failed;
    }
    const ObjectRef type = runtime_.findClass(configClass);
    if (!type || !runtime_.isSubclass(type, rootClass)) {
        return bridgeError(Kind::missingClass, configClass);
    }
    // A nil configuration fails the check below, as it answers no to every selector.
    ObjectRef config = runtime_.create(type, plainInitializer, {});
    if (auto failed = checkInstanceMethod(config, setTransport)) {
        return *failed;
    }
    return config;
}

void SidecarClient::connect(const QString& deviceIdentifier, bool forceUSB, Completion completion) {
    // Created before the first check, so that each early exit can report through it.
    const auto reply = std::make_shared<Reply>(loop_, std::move(completion));
    const auto manager = usableManager();
    if (!manager) {
        reply->fail(manager.error());
        return;
    }
    const auto device = this->device(deviceIdentifier, devicesList);
    if (!device) {
        reply->fail(device.error());
        return;
    }
    const Check refused =
        forceUSB ? connectForcingUSB(*manager, *device, reply->block())
                 : sendRequest(*manager, connectToDevice.selector, {*device, reply->block()});
    // The block may have been called before the send came back as refused; the flag in Reply then
    // lets the earlier answer win.
    if (refused) {
        reply->fail(*refused);
    }
}

void SidecarClient::disconnect(const QString& deviceIdentifier, Completion completion) {
    const auto reply = std::make_shared<Reply>(loop_, std::move(completion));
    const auto manager = usableManager();
    if (!manager) {
        reply->fail(manager.error());
        return;
    }
    // Looks in the connected list, where connect uses the available one, so a device without a
    // session is refused before a request is sent.
    const auto device = this->device(deviceIdentifier, connectedDevicesList);
    if (!device) {
        reply->fail(device.error());
        return;
    }
    if (const Check refused =
            sendRequest(*manager, disconnectFromDevice.selector, {*device, reply->block()})) {
        reply->fail(*refused);
    }
}

SidecarClient::Check SidecarClient::connectForcingUSB(const ObjectRef& manager,
                                                      const ObjectRef& device,
                                                      const ObjectRuntime::CompletionBlock& block) {
    // No fall-back to the plain connection: the user asked for the cable.
    const auto config = makeUSBConnectConfig(manager);
    if (!config) {
        return config.error();
    }
    // The transport must be set before the configuration goes out with the request; if setting it
    // fails, no connection is attempted.
    if (!runtime_.send(*config, setTransport.selector, {usbTransport})) {
        return bridgeError(Kind::managerUnavailable);
    }
    return sendRequest(manager, connectWithConfig.selector, {device, *config, block});
}

// Expects a selector whose encoding has already been checked, at construction or in
// makeUSBConnectConfig. An absent result means that the request was handed over, not that it
// succeeded; the outcome arrives through the block.
SidecarClient::Check SidecarClient::sendRequest(const ObjectRef& manager, const char* selector,
                                                const ObjectRuntime::Arguments& arguments) {
    // A request that raised counts as refused. Should the framework answer it all the same, the
    // answer is dropped: the caller has been told.
    if (!runtime_.send(manager, selector, arguments)) {
        return bridgeError(Kind::managerUnavailable);
    }
    return std::nullopt;
}

} // namespace velmora
