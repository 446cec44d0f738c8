/*
 * Keeps a live list of the iPads attached over USB, fed by I/O registry notifications for USB host
 * devices. start() moves onto the monitor's serial queue, registers a match and a terminate
 * notification, and drains both iterators once, so the first list is its return value. Later
 * batches enter through matchedCallback() and terminatedCallback(), which update
 * devicesByRegistryID_ and hand a freshly sorted copy to the change handler. The map, the port,
 * the iterators and the running flag are used on that queue alone, which takes the place of a
 * lock.
 */
#include "platform/USBDeviceMonitor.h"

#include "model/UIString.h"

#include <QCryptographicHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace velmora {
namespace {

const QString deviceClass = QStringLiteral("IOUSBHostDevice");
constexpr std::int64_t appleVendorID = 1452;

/// Any number will do, as its integer part: the system reads the vendor as an integer.
bool isApple(const RegistryEntry& service) {
    const auto vendor = service.property("idVendor").asNumber();
    // A missing or non-numeric property gives false, and a value such as 1452.7 truncates to 1452
    // and still counts.
    return vendor && std::trunc(*vendor) == appleVendorID;
}

bool namesAnIPad(const RegistryEntry& service) {
    const auto name = service.property("USB Product Name").asString();
    if (!name) {
        return false;
    }
    const QLocale locale;
    // Both sides are lowered under the same locale, so "iPad" always matches itself, and the
    // substring test also accepts a longer name such as "iPad Pro".
    return locale.toLower(*name).contains(locale.toLower(QStringLiteral("iPad")));
}

/// Absent when the device reports its serial number under neither name.
std::optional<QString> fingerprint(const RegistryEntry& service) {
    for (const char* key : {"USB Serial Number", "kUSBSerialNumberString"}) {
        // The second name is read only when the first yields no string, and what leaves this
        // function is the digest, not the serial number.
        if (const auto serial = service.property(key).asString()) {
            return sha256Hex(*serial);
        }
    }
    return std::nullopt;
}

USBMonitorError errorFor(const NotificationPort::Failure& failure) {
    // No kernel code goes with this step, so `code` keeps its default of 0; a failure in another
    // step passes its code on to the error text.
    if (failure.step == NotificationPort::Failure::Step::matchingDictionary) {
        return {.kind = USBMonitorError::Kind::matchingRequestFailed};
    }
    return {.kind = USBMonitorError::Kind::notificationRegistrationFailed, .code = failure.code};
}

} // namespace

QString USBMonitorError::errorDescription() const {
    switch (kind) {
    case Kind::notificationRegistrationFailed:
        return localized(UIString::notificationRegistrationFailed,
                         {{"code", QString::number(code)}});
    case Kind::notificationPortFailed:
        return localized(UIString::notificationPortFailed);
    case Kind::matchingRequestFailed:
        return localized(UIString::matchingRequestFailed);
    }
    return {};
}

QString sha256Hex(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::vector<USBDeviceDescriptor> sortByAttachment(std::vector<USBDeviceDescriptor> devices) {
    std::ranges::sort(devices, {}, [](const USBDeviceDescriptor& device) {
        // The registry ID settles ties, which are normal because devices present at start all have
        // order 0. As (order, ID) pairs, (1, 100), (0, 900), (0, 300) become (0, 300), (0, 900),
        // (1, 100).
        return std::tuple(device.attachmentOrder, device.registryID);
    });
    return devices;
}

USBDeviceMonitor::USBDeviceMonitor(MainLoop& loop, IORegistry& registry,
                                   const BuiltInUSBPorts& ports, const QString& bundleIdentifier,
                                   ChangeHandler onChange)
    : registry_(registry),
      ports_(ports),
      queue_(loop, bundleIdentifier + ".usb-monitor"),
      onChange_(std::move(onChange)) {}

USBDeviceMonitor::~USBDeviceMonitor() {
    // Releasing as a block on the serial queue keeps it from overlapping a callback, and the
    // destructor's body runs while all members still exist.
    queue_.sync([this] { releaseNotifications(); });
}

Expected<std::vector<USBDeviceDescriptor>, USBMonitorError> USBDeviceMonitor::start() {
    // Filled by the block below; the synchronous call returns after the block has run, so the
    // dereference finds a value.
    std::optional<Expected<std::vector<USBDeviceDescriptor>, USBMonitorError>> result;
    queue_.sync([&] { result.emplace(startOnQueue()); });
    return std::move(*result);
}

void USBDeviceMonitor::stop() {
    // stop() releases directly and does not hop queues, so the caller must already be on the
    // queue. Q_ASSERT checks this in debug builds only.
    Q_ASSERT(queue_.isCurrent());
    releaseNotifications();
}

Expected<std::vector<USBDeviceDescriptor>, USBMonitorError> USBDeviceMonitor::startOnQueue() {
    if (isRunning_) {
        return sortedDevices();
    }
    notificationPort_ = registry_.makeNotificationPort(queue_);
    if (!notificationPort_) {
        return USBMonitorError{.kind = USBMonitorError::Kind::notificationPortFailed};
    }
    auto matched =
        addNotification(NotificationPort::Event::firstMatch, &USBDeviceMonitor::matchedCallback);
    if (!matched) {
        // Returns every member to its stopped state, so that a later start() begins from nothing.
        releaseNotifications();
        return matched.error();
    }
    matchedIterator_ = std::move(*matched);
    auto terminated =
        addNotification(NotificationPort::Event::terminate, &USBDeviceMonitor::terminatedCallback);
    if (!terminated) {
        // The match notification is already registered here, so its iterator and the port have to
        // go as well.
        releaseNotifications();
        return terminated.error();
    }
    terminatedIterator_ = std::move(*terminated);

    isRunning_ = true;
    // `true` gives these devices order 0, ahead of later arrivals, whose numbers start at 1.
    // Matches are stored before the terminate iterator is read, so that a removal reported there
    // finds its entry. The change handler is not called, since the caller gets the list as the
    // result.
    handleMatched(*matchedIterator_, true);
    // Draining the terminate iterator is what arms it.
    handleTerminated(*terminatedIterator_);
    return sortedDevices();
}

Expected<std::unique_ptr<RegistryIterator>, USBMonitorError>
USBDeviceMonitor::addNotification(NotificationPort::Event event,
                                  void (USBDeviceMonitor::*callback)(RegistryIterator&)) {
    // The port delivers nothing once it is gone, and it goes on the queue before the monitor does.
    auto added = notificationPort_->addMatchingNotification(
        event, deviceClass,
        [this, callback](RegistryIterator& iterator) { (this->*callback)(iterator); });
    if (!added) {
        return errorFor(added.error());
    }
    return std::move(*added);
}

void USBDeviceMonitor::releaseNotifications() {
    // Resetting or clearing an empty member does nothing, so this also suits a start that failed
    // halfway and a monitor that never ran.
    matchedIterator_.reset();
    terminatedIterator_.reset();
    notificationPort_.reset();
    devicesByRegistryID_.clear();
    isRunning_ = false;
}

void USBDeviceMonitor::matchedCallback(RegistryIterator& iterator) {
    handleMatched(iterator, false);
    // Runs even when the batch held no iPad, so the handler can receive the same list twice in a
    // row.
    onChange_(sortedDevices());
}

void USBDeviceMonitor::terminatedCallback(RegistryIterator& iterator) {
    handleTerminated(iterator);
    onChange_(sortedDevices());
}

void USBDeviceMonitor::handleMatched(RegistryIterator& iterator, bool initial) {
    bool stored = false;
    // Has to run until the iterator is empty: I/O Kit sends no further notification for it before
    // that. Devices of no interest are therefore skipped without leaving the loop.
    while (const auto service = iterator.next()) {
        if (auto descriptor = describeIPad(*service, initial)) {
            // A repeated registry ID replaces the whole earlier descriptor, attachment order
            // included.
            devicesByRegistryID_.insert_or_assign(descriptor->registryID, std::move(*descriptor));
            stored = true;
        }
    }
    if (stored) {
        logger_.debug("iPad USB attachment state changed");
    }
}

void USBDeviceMonitor::handleTerminated(RegistryIterator& iterator) {
    bool removed = false;
    while (const auto service = iterator.next()) {
        if (const auto id = service->entryID()) {
            // erase() stands left of the `||` so that it runs for every entry; with `removed`
            // first, short-circuiting would leave later devices in the map after the first hit.
            removed = devicesByRegistryID_.erase(*id) > 0 || removed;
        }
    }
    if (removed) {
        logger_.debug("iPad USB detachment state changed");
    }
}

std::optional<USBDeviceDescriptor> USBDeviceMonitor::describeIPad(const RegistryEntry& service,
                                                                  bool initial) {
    if (!isApple(service) || !namesAnIPad(service)) {
        return std::nullopt;
    }
    const auto id = service.entryID();
    // Without an ID the device could neither be keyed in the map nor found again on removal.
    if (!id) {
        return std::nullopt;
    }
    // The counter advances only for an accepted iPad that arrives after the start: two present at
    // start both get 0, the next arrivals 1 and 2.
    return USBDeviceDescriptor{.registryID = *id,
                               .fingerprint = fingerprint(service),
                               .attachmentOrder = initial ? 0 : nextAttachmentOrder_++,
                               .port = portNumber(service)};
}

std::optional<std::int64_t> USBDeviceMonitor::portNumber(const RegistryEntry& device) const {
    const auto path = device.searchProperty("UsbIOPort").asString();
    if (!path) {
        return std::nullopt;
    }
    const auto port = registry_.entryAtPath(*path);
    if (!port) {
        return std::nullopt;
    }
    const auto number = USBPort::portNumber(*port);
    // The number must also be in the list of built-in ports. A number that two ports shared was
    // dropped from that list, so such a port gives no result here.
    if (!number || !ports_.contains(*number)) {
        return std::nullopt;
    }
    return number;
}

std::vector<USBDeviceDescriptor> USBDeviceMonitor::sortedDevices() const {
    std::vector<USBDeviceDescriptor> devices;
    devices.reserve(devicesByRegistryID_.size());
    for (const auto& [id, device] : devicesByRegistryID_) {
        devices.push_back(device);
    }
    return sortByAttachment(std::move(devices));
}

} // namespace velmora
