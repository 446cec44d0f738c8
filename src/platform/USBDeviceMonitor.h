#pragma once

#include "model/DeviceDescriptors.h"
#include "platform/USBPort.h"
#include "support/Expected.h"
#include "support/Interface.h"
#include "support/Logger.h"
#include "support/SerialQueue.h"
#include "system/IORegistry.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

/// Why USB monitoring cannot start.
struct USBMonitorError {
    enum class Kind {
        /// `code` is the kernel's return code.
        notificationRegistrationFailed,
        notificationPortFailed,
        matchingRequestFailed,
    };

    Kind kind;
    std::int32_t code = 0;

    QString errorDescription() const;

    bool operator==(const USBMonitorError&) const = default;
};

/// The SHA-256 digest of `text`'s UTF-8 bytes, as 64 lower-case hexadecimal digits: an iPad's
/// identity is this digest of its USB serial number, so the serial itself is never kept.
QString sha256Hex(const QString& text);

/// Ordered by attachment, then by registry entry ID.
std::vector<USBDeviceDescriptor> sortByAttachment(std::vector<USBDeviceDescriptor> devices);

/// Reports the iPads attached over USB, as the owner holds the monitor.
class USBDeviceMonitoring : public Interface {
public:
    using ChangeHandler = std::function<void(std::vector<USBDeviceDescriptor> devices)>;

    /// Arms the notifications and returns the iPads attached now, sorted. While running it
    /// returns the current list and arms nothing again. Not from `queue()`.
    virtual Expected<std::vector<USBDeviceDescriptor>, USBMonitorError> start() = 0;
    /// Releases the notifications and forgets the devices. On `queue()`.
    virtual void stop() = 0;
    /// Where the notifications arrive and the change handler runs.
    virtual SerialQueue& queue() = 0;
};

/// Watches the I/O registry for USB host devices coming and going, keeps the Apple iPads among
/// them, and after every batch of notifications hands the whole sorted list to its change handler.
/// Its state lives on its own queue.
class USBDeviceMonitor : public USBDeviceMonitoring {
public:
    /// Starts nothing. `onChange` runs on the queue, labelled `bundleIdentifier` + ".usb-monitor".
    USBDeviceMonitor(MainLoop& loop, IORegistry& registry, const BuiltInUSBPorts& ports,
                     const QString& bundleIdentifier, ChangeHandler onChange);
    /// Stops it first: the system's callbacks must not outlive it.
    ~USBDeviceMonitor() override;

    Expected<std::vector<USBDeviceDescriptor>, USBMonitorError> start() override;
    void stop() override;
    SerialQueue& queue() override { return queue_; }

    /// The built-in USB-C port that `device`, or the hub it hangs on, is attached to.
    std::optional<std::int64_t> portNumber(const RegistryEntry& device) const;

private:
    Expected<std::vector<USBDeviceDescriptor>, USBMonitorError> startOnQueue();
    Expected<std::unique_ptr<RegistryIterator>, USBMonitorError>
    addNotification(NotificationPort::Event event,
                    void (USBDeviceMonitor::*callback)(RegistryIterator&));
    void releaseNotifications();

    void handleMatched(RegistryIterator& iterator, bool initial);
    void handleTerminated(RegistryIterator& iterator);
    void matchedCallback(RegistryIterator& iterator);
    void terminatedCallback(RegistryIterator& iterator);
    std::optional<USBDeviceDescriptor> describeIPad(const RegistryEntry& service, bool initial);
    std::vector<USBDeviceDescriptor> sortedDevices() const;

    const Logger logger_{"USB"};
    IORegistry& registry_;
    const BuiltInUSBPorts& ports_;
    SerialQueue queue_;
    const ChangeHandler onChange_;
    // Declared after the port that made them, so that they go first.
    std::unique_ptr<NotificationPort> notificationPort_;
    std::unique_ptr<RegistryIterator> matchedIterator_;
    std::unique_ptr<RegistryIterator> terminatedIterator_;
    std::map<std::uint64_t, USBDeviceDescriptor> devicesByRegistryID_;
    /// Never reset, so that arrivals after a restart still come after those before it.
    std::uint64_t nextAttachmentOrder_ = 1;
    bool isRunning_ = false;
};

} // namespace velmora
