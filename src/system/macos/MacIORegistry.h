#pragma once

#include "support/Lifetime.h"
#include "system/IORegistry.h"
#include "system/macos/IOObject.h"

#include <memory>
#include <vector>

namespace velmora::macos {

/// An entry of the I/O registry that we hold a reference to.
class MacRegistryEntry : public RegistryEntry {
public:
    explicit MacRegistryEntry(IOObject entry) : entry_(std::move(entry)) {}

    io_registry_entry_t handle() const { return entry_.get(); }

    std::optional<std::uint64_t> entryID() const override;
    Value property(const QString& key) const override;
    Value searchProperty(const QString& key) const override;
    bool setProperty(const QString& key, const Value& value) override;

private:
    IOObject entry_;
};

/// IOKit's registry on the default main port.
class MacIORegistry : public IORegistry {
public:
    std::unique_ptr<RegistryIterator> services(const QString& className) override;
    std::unique_ptr<RegistryEntry> firstService(const QString& className,
                                                const Value::Dictionary& properties) override;
    std::unique_ptr<RegistryEntry> entryAtPath(const QString& path) override;
    std::unique_ptr<NotificationPort> makeNotificationPort(SerialQueue& queue) override;
};

/// An IOKit notification port. IOKit delivers on a dispatch queue of the port's own, from which
/// each notification moves to the caller's queue; there the iterator is drained, which arms it
/// again. A delivery that reaches the queue after the port or the iterator has gone does nothing.
class MacNotificationPort : public NotificationPort {
public:
    MacNotificationPort(SerialQueue& queue, IONotificationPortRef port);
    ~MacNotificationPort() override;

    Expected<std::unique_ptr<RegistryIterator>, Failure>
    addMatchingNotification(Event event, const QString& className,
                            std::function<void(RegistryIterator&)> callback) override;

private:
    struct Notification;
    class OwningIterator;

    static void deliver(void* refCon, io_iterator_t iterator);

    SerialQueue& queue_;
    IONotificationPortRef port_;
    dispatch_queue_t delivery_;
    std::vector<std::unique_ptr<Notification>> notifications_;
    Lifetime lifetime_;
};

} // namespace velmora::macos
