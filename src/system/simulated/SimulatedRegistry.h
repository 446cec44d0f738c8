#pragma once

#include "system/IORegistry.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace velmora {

/// What the simulated registry refuses, from now until it is told otherwise.
struct RegistryFaults {
    /// No notification port can be made.
    bool refusePort = false;
    /// No matching dictionary can be made for this class.
    QString refuseMatchingFor;
    /// Registering a notification of this kind returns this kernel code; 0 for none.
    std::int32_t firstMatchRegistrationCode = 0;
    std::int32_t terminateRegistrationCode = 0;
    /// Iterating over services fails.
    bool refuseServices = false;
};

/// The I/O registry of the simulated Mac: entries with a class, its ancestor classes, a parent in
/// the service plane, properties and optional paths. Adding and removing entries delivers matching
/// notifications on the queue of each port, as IOKit does: a notification whose iterator has been
/// drained runs its callback once for the next batch.
///
/// Everything may be called from any thread. It outlives the queues of its ports.
class SimulatedRegistry : public IORegistry {
public:
    using EntryID = std::uint64_t;

    struct Entry {
        /// The entry's own class first, then its ancestors: matching a class matches subclasses.
        QStringList classes;
        Value::Dictionary properties;
        /// The parent in the service plane; 0 for the root.
        EntryID parent = 0;
        /// Its paths, each with its plane: "IOService:/…", "IODeviceTree:/product".
        QStringList paths;
        /// An entry ID that the system cannot report.
        bool hidesEntryID = false;
    };

    SimulatedRegistry();
    ~SimulatedRegistry() override;

    std::unique_ptr<RegistryIterator> services(const QString& className) override;
    std::unique_ptr<RegistryEntry> firstService(const QString& className,
                                                const Value::Dictionary& properties) override;
    std::unique_ptr<RegistryEntry> entryAtPath(const QString& path) override;
    std::unique_ptr<NotificationPort> makeNotificationPort(SerialQueue& queue) override;

    /// Adds an entry, with a new ID unless `id` is given, and tells the notifications that match.
    EntryID add(Entry entry, std::optional<EntryID> id = std::nullopt);
    /// Removes the entry and those below it, and tells the notifications that match.
    bool remove(EntryID id);
    bool setProperty(EntryID id, const QString& key, const Value& value);
    std::optional<Entry> entry(EntryID id) const;
    /// The entries of `className`, in the order they were added.
    std::vector<EntryID> entriesOf(const QString& className) const;

    void setFaults(RegistryFaults faults);
    /// The notifications armed now, as "firstMatch IOUSBHostDevice".
    QStringList armedNotifications() const;

private:
    class EntryReference;
    class Iterator;
    class Port;
    struct Notification;

    void notify(NotificationPort::Event event, EntryID id);

    mutable std::recursive_mutex mutex_;
    std::map<EntryID, Entry> entries_;
    EntryID nextID_ = 0x100000100;
    RegistryFaults faults_;
    std::vector<std::shared_ptr<Notification>> notifications_;
};

} // namespace velmora
