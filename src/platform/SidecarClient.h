#pragma once

#include "model/DeviceDescriptors.h"
#include "model/SidecarErrors.h"
#include "support/Expected.h"
#include "support/Interface.h"
#include "system/Displays.h"
#include "system/ObjectRuntime.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {

class MainLoop;

namespace NotificationName {

// Posted by the Sidecar framework on the process centre, from a thread of its choosing, with no
// sender that anything relies on.
inline constexpr auto sidecarDevicesChanged = "SidecarDevicesChangedNotification";
inline constexpr auto sidecarConnectedDevicesChanged =
    "SidecarDisplayManagerConnectedDevicesChangedNotification";

} // namespace NotificationName

/// What the coordinator needs of the Sidecar framework: its device lists, the display that a
/// connected iPad drives, and connecting and disconnecting. Main thread.
class SidecarClientProtocol : public Interface {
public:
    /// Runs once, on the main thread, with no error on success.
    using Completion = std::function<void(std::optional<SidecarOperationError> error)>;
    template <typename T>
    using Result = Expected<T, SidecarBridgeError>;

    /// Why the framework cannot be used; absent when it can. Fixed for the life of the client.
    virtual const std::optional<SidecarBridgeError>& availabilityError() const = 0;
    /// Whether a connection can be forced over the USB cable. Decided at the first read.
    virtual bool supportsForceUSB() const = 0;

    /// The devices that Sidecar can use now, in its order.
    virtual Result<std::vector<SidecarDeviceDescriptor>> availableDevices() const = 0;
    /// The devices with an active Sidecar session, in its order.
    virtual Result<std::vector<SidecarDeviceDescriptor>> connectedDevices() const = 0;
    /// The CoreGraphics display of a connected device; absent when the framework cannot tell.
    virtual Result<std::optional<DisplayID>> displayID(const QString& deviceIdentifier) const = 0;

    /// A failure of the bridge itself completes before this returns; the framework's answer
    /// completes later, as a piece of main-thread work of its own.
    virtual void connect(const QString& deviceIdentifier, bool forceUSB, Completion completion) = 0;
    /// Completes as `connect` does.
    virtual void disconnect(const QString& deviceIdentifier, Completion completion) = 0;
};

/// The bridge to the private framework SidecarCore, which is loaded at run time rather than
/// linked. Every method is checked for presence and type encoding before it is called: a
/// framework that is missing or has changed makes the bridge unusable for good, with the reason
/// in `availabilityError()`, and is sent nothing that could misbehave. It logs nothing; its
/// failures are values. Main thread.
class SidecarClient : public SidecarClientProtocol {
public:
    static constexpr auto libraryPath =
        "/System/Library/PrivateFrameworks/SidecarCore.framework/SidecarCore";
    /// The value of "setTransport:" that selects the USB cable.
    static constexpr std::int64_t usbTransport = 2;

    /// A selector of the framework and the one type encoding that the bridge accepts for it.
    struct Signature {
        const char* selector;
        const char* encoding;
    };

    /// Loads the framework and checks what every later call relies on. Never fails: a problem
    /// ends in `availabilityError()`.
    SidecarClient(MainLoop& loop, ObjectRuntime& runtime);

    const std::optional<SidecarBridgeError>& availabilityError() const override {
        return availabilityError_;
    }
    bool supportsForceUSB() const override;

    Result<std::vector<SidecarDeviceDescriptor>> availableDevices() const override;
    Result<std::vector<SidecarDeviceDescriptor>> connectedDevices() const override;
    Result<std::optional<DisplayID>> displayID(const QString& deviceIdentifier) const override;

    void connect(const QString& deviceIdentifier, bool forceUSB, Completion completion) override;
    void disconnect(const QString& deviceIdentifier, Completion completion) override;

private:
    /// Absent when the check passed.
    using Check = std::optional<SidecarBridgeError>;

    Result<ObjectRef> loadManager() const;
    Check validateManager(const ObjectRef& manager) const;
    Check checkClassMethod(const ObjectRef& type, const Signature& signature) const;
    Check checkInstanceMethod(const ObjectRef& object, const Signature& signature) const;
    bool isObject(const ObjectRef& object) const;

    Result<ObjectRef> usableManager() const;
    Result<std::vector<ObjectRef>> objects(const Signature& list) const;
    Result<std::vector<SidecarDeviceDescriptor>> deviceDescriptors(const Signature& list) const;
    Result<QString> deviceIdentifier(const ObjectRef& device) const;
    Result<QString> stringProperty(const Signature& property, const ObjectRef& device) const;
    Result<ObjectRef> device(const QString& identifier, const Signature& list) const;
    Result<ObjectRef> makeUSBConnectConfig(const ObjectRef& manager) const;

    /// Absent once the framework has the request.
    Check connectForcingUSB(const ObjectRef& manager, const ObjectRef& device,
                            const ObjectRuntime::CompletionBlock& block);
    Check sendRequest(const ObjectRef& manager, const char* selector,
                      const ObjectRuntime::Arguments& arguments);

    MainLoop& loop_;
    ObjectRuntime& runtime_;
    ObjectRef manager_;
    std::optional<SidecarBridgeError> availabilityError_;
    mutable std::optional<bool> supportsForceUSB_;
};

} // namespace velmora
