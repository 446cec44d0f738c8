#pragma once

#include "support/Expected.h"
#include "support/Interface.h"
#include "support/SerialQueue.h"
#include "support/Value.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

/// A reference to an entry of the I/O registry.
class RegistryEntry : public Interface {
public:
    virtual std::optional<std::uint64_t> entryID() const = 0;
    virtual Value property(const QString& key) const = 0;
    /// The property of this entry or else of its nearest ancestor in the service plane.
    virtual Value searchProperty(const QString& key) const = 0;
    virtual bool setProperty(const QString& key, const Value& value) = 0;
};

class RegistryIterator : public Interface {
public:
    /// Null when there are no more.
    virtual std::unique_ptr<RegistryEntry> next() = 0;
};

/// Delivers notifications about services on the queue it was made for. It is used and destroyed on
/// that queue, after its iterators, and no callback runs once it is gone.
class NotificationPort : public Interface {
public:
    enum class Event { firstMatch, terminate };

    struct Failure {
        enum class Step { matchingDictionary, registration };

        Step step;
        /// The kernel's return code, for a failed registration.
        std::int32_t code = 0;
    };

    /// The iterator yields the services of `className` that `event` has happened to, for a first
    /// match starting with those present now. Draining it arms the notification: `callback` runs
    /// when it has something to yield again.
    virtual Expected<std::unique_ptr<RegistryIterator>, Failure>
    addMatchingNotification(Event event, const QString& className,
                            std::function<void(RegistryIterator&)> callback) = 0;
};

/// The I/O registry. From any thread. Null stands for a failure or for nothing found.
class IORegistry : public Interface {
public:
    virtual std::unique_ptr<RegistryIterator> services(const QString& className) = 0;
    /// The first service of `className` that has all of `properties`.
    virtual std::unique_ptr<RegistryEntry> firstService(const QString& className,
                                                        const Value::Dictionary& properties) = 0;
    /// `path` starts with its plane, as in "IODeviceTree:/product".
    virtual std::unique_ptr<RegistryEntry> entryAtPath(const QString& path) = 0;
    virtual std::unique_ptr<NotificationPort> makeNotificationPort(SerialQueue& queue) = 0;
};

} // namespace velmora
