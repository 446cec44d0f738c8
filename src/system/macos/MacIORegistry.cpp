#include "system/macos/MacIORegistry.h"

#include "system/macos/CFValue.h"

namespace velmora::macos {
namespace {

/// Yields the entries of an iterator, which it may own or only borrow.
class Iterator : public RegistryIterator {
public:
    explicit Iterator(io_iterator_t iterator) : iterator_(iterator) {}

    std::unique_ptr<RegistryEntry> next() override {
        IOObject entry(IOIteratorNext(iterator_));
        return entry ? std::make_unique<MacRegistryEntry>(std::move(entry)) : nullptr;
    }

private:
    const io_iterator_t iterator_;
};

class OwnedIterator : public Iterator {
public:
    explicit OwnedIterator(IOObject iterator)
        : Iterator(iterator.get()), owned_(std::move(iterator)) {}

private:
    IOObject owned_;
};

CFRef<CFMutableDictionaryRef> matching(const QString& className) {
    return CFRef<CFMutableDictionaryRef>::adopt(IOServiceMatching(className.toUtf8().constData()));
}

void noWork(void* /*context*/) {}

} // namespace

std::optional<std::uint64_t> MacRegistryEntry::entryID() const {
    std::uint64_t id = 0;
    if (IORegistryEntryGetRegistryEntryID(entry_.get(), &id) != kernSuccess) {
        return std::nullopt;
    }
    return id;
}

Value MacRegistryEntry::property(const QString& key) const {
    const auto value = CFRef<CFTypeRef>::adopt(IORegistryEntryCreateCFProperty(
        entry_.get(), toCFString(key).get(), kCFAllocatorDefault, 0));
    return toValue(value.get());
}

Value MacRegistryEntry::searchProperty(const QString& key) const {
    const auto value = CFRef<CFTypeRef>::adopt(IORegistryEntrySearchCFProperty(
        entry_.get(), ioServicePlane, toCFString(key).get(), kCFAllocatorDefault,
        kIORegistryIterateRecursively | kIORegistryIterateParents));
    return toValue(value.get());
}

bool MacRegistryEntry::setProperty(const QString& key, const Value& value) {
    const CFRef<CFTypeRef> object = toPropertyList(value);
    return object && IORegistryEntrySetCFProperty(entry_.get(), toCFString(key).get(),
                                                  object.get()) == kernSuccess;
}

std::unique_ptr<RegistryIterator> MacIORegistry::services(const QString& className) {
    CFRef<CFMutableDictionaryRef> dictionary = matching(className);
    if (!dictionary) {
        return nullptr;
    }
    io_iterator_t iterator = ioObjectNull;
    if (IOServiceGetMatchingServices(kIOMainPortDefault, dictionary.take(), &iterator) !=
        kernSuccess) {
        return nullptr;
    }
    return std::make_unique<OwnedIterator>(IOObject(iterator));
}

std::unique_ptr<RegistryEntry> MacIORegistry::firstService(const QString& className,
                                                           const Value::Dictionary& properties) {
    CFRef<CFMutableDictionaryRef> dictionary = matching(className);
    if (!dictionary) {
        return nullptr;
    }
    if (!properties.empty()) {
        const CFRef<CFTypeRef> wanted = toPropertyList(properties);
        if (!wanted) {
            return nullptr;
        }
        CFDictionarySetValue(dictionary.get(), toCFString(ioPropertyMatchKey).get(), wanted.get());
    }
    IOObject service(IOServiceGetMatchingService(kIOMainPortDefault, dictionary.take()));
    return service ? std::make_unique<MacRegistryEntry>(std::move(service)) : nullptr;
}

std::unique_ptr<RegistryEntry> MacIORegistry::entryAtPath(const QString& path) {
    const QByteArray bytes = path.toUtf8();
    // A longer path does not fit the call.
    if (static_cast<unsigned long>(bytes.size()) >= ioStringCapacity) {
        return nullptr;
    }
    IOObject entry(IORegistryEntryFromPath(kIOMainPortDefault, bytes.constData()));
    return entry ? std::make_unique<MacRegistryEntry>(std::move(entry)) : nullptr;
}

std::unique_ptr<NotificationPort> MacIORegistry::makeNotificationPort(SerialQueue& queue) {
    const IONotificationPortRef port = IONotificationPortCreate(kIOMainPortDefault);
    return port ? std::make_unique<MacNotificationPort>(queue, port) : nullptr;
}

/// One notification. It lives as long as the port; its iterator is released earlier.
struct MacNotificationPort::Notification {
    MacNotificationPort& port;
    std::function<void(RegistryIterator&)> callback;
    /// Zero once the caller has released it.
    io_iterator_t iterator = ioObjectNull;
};

/// The iterator handed to the caller. Releasing it ends the notification.
class MacNotificationPort::OwningIterator : public RegistryIterator {
public:
    OwningIterator(Notification& notification, IOObject iterator)
        : notification_(notification), iterator_(std::move(iterator)), entries_(iterator_.get()) {}
    ~OwningIterator() override { notification_.iterator = ioObjectNull; }

    std::unique_ptr<RegistryEntry> next() override { return entries_.next(); }

private:
    Notification& notification_;
    IOObject iterator_;
    Iterator entries_;
};

MacNotificationPort::MacNotificationPort(SerialQueue& queue, IONotificationPortRef port)
    : queue_(queue), port_(port), delivery_(dispatch_queue_create("IONotificationPort", nullptr)) {
    IONotificationPortSetDispatchQueue(port_, delivery_);
}

// Once the port is destroyed IOKit starts no delivery, and the empty work waits for one that has
// begun, so that none touches a notification after this.
MacNotificationPort::~MacNotificationPort() {
    IONotificationPortDestroy(port_);
    dispatch_sync_f(delivery_, nullptr, &noWork);
    dispatch_release(delivery_);
}

Expected<std::unique_ptr<RegistryIterator>, NotificationPort::Failure>
MacNotificationPort::addMatchingNotification(Event event, const QString& className,
                                             std::function<void(RegistryIterator&)> callback) {
    CFRef<CFMutableDictionaryRef> dictionary = matching(className);
    if (!dictionary) {
        return Failure{.step = Failure::Step::matchingDictionary};
    }
    auto notification = std::make_unique<Notification>(
        Notification{.port = *this, .callback = std::move(callback)});
    const char* type =
        event == Event::firstMatch ? ioFirstMatchNotification : ioTerminatedNotification;
    io_iterator_t iterator = ioObjectNull;
    const kern_return_t result = IOServiceAddMatchingNotification(
        port_, type, dictionary.take(), &deliver, notification.get(), &iterator);
    if (result != kernSuccess) {
        return Failure{.step = Failure::Step::registration, .code = result};
    }
    notification->iterator = iterator;
    auto owning = std::make_unique<OwningIterator>(*notification, IOObject(iterator));
    notifications_.push_back(std::move(notification));
    return std::unique_ptr<RegistryIterator>(std::move(owning));
}

// On the port's dispatch queue. It reads only what stays fixed while the port exists.
void MacNotificationPort::deliver(void* refCon, io_iterator_t /*iterator*/) {
    auto& notification = *static_cast<Notification*>(refCon);
    MacNotificationPort& port = notification.port;
    port.queue_.async(port.lifetime_.guard([&notification] {
        if (notification.iterator == ioObjectNull) {
            return;
        }
        Iterator entries(notification.iterator);
        notification.callback(entries);
    }));
}

} // namespace velmora::macos
