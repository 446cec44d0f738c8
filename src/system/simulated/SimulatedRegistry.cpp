/*
 * Keeps registry entries in a map by ID and hands out references and iterators that hold IDs, not
 * entries, so a lookup made later sees the registry as it is then. Adding or removing an entry
 * goes through notify, which appends the ID to the pending list of each matching notification and
 * may queue its callback. The callback then drains that list through an iterator, and draining it
 * to the end is what allows the next callback. One recursive mutex guards the entries, the faults
 * and the notifications' changing state, because methods that hold it call one another. Callbacks
 * run after notify's queued task has let go of it.
 */
#include "system/simulated/SimulatedRegistry.h"

#include <algorithm>
#include <deque>

namespace velmora {

// Shared by the registry, the port that made it and its iterator, so releasing one of them leaves
// the others valid. The changing fields are read and written under the registry's mutex.
struct SimulatedRegistry::Notification {
    NotificationPort::Event event;
    QString className;
    std::function<void(RegistryIterator&)> callback;
    // Not owned: the queue has to outlive the notification's use, since notify posts to it through
    // this pointer.
    SerialQueue* queue;
    std::deque<EntryID> pending;
    /// Its iterator came up empty, so the next match runs the callback.
    bool armed = false;
    /// Its iterator or its port was released.
    bool cancelled = false;
};

/// A service as a caller holds it. It keeps its ID after the entry has gone, as a terminated
/// service does.
class SimulatedRegistry::EntryReference : public RegistryEntry {
public:
    EntryReference(SimulatedRegistry& registry, EntryID id, bool hidesEntryID)
        : registry_(registry), id_(id), hidesEntryID_(hidesEntryID) {}

    std::optional<std::uint64_t> entryID() const override {
        return hidesEntryID_ ? std::nullopt : std::optional(id_);
    }

    // Works on a copy of the entry fetched for this call. A removed entry and a missing key both
    // give an empty Value, so the caller cannot tell them apart.
    Value property(const QString& key) const override {
        const auto entry = registry_.entry(id_);
        if (!entry) {
            return {};
        }
        const auto found = entry->properties.find(key);
        return found == entry->properties.end() ? Value() : found->second;
    }

    // Starts at the entry itself and climbs by parent ID, so the nearest value wins: with a key on
    // both a device and its hub, the device's is returned. The climb ends at a parent of 0 or at
    // an ID that is no longer in the registry. The lock is taken afresh at each step, so the chain
    // may change in between.
    Value searchProperty(const QString& key) const override {
        for (auto entry = registry_.entry(id_); entry; entry = registry_.entry(entry->parent)) {
            const auto found = entry->properties.find(key);
            if (found != entry->properties.end()) {
                return found->second;
            }
            if (entry->parent == 0) {
                break;
            }
        }
        return {};
    }

    bool setProperty(const QString& key, const Value& value) override {
        return registry_.setProperty(id_, key, value);
    }

private:
    SimulatedRegistry& registry_;
    const EntryID id_;
    const bool hidesEntryID_;
};

/// Either a fixed list of services or the iterator of a notification.
class SimulatedRegistry::Iterator : public RegistryIterator {
public:
    Iterator(SimulatedRegistry& registry, std::vector<EntryID> ids)
        : registry_(registry), ids_(ids.begin(), ids.end()) {}
    Iterator(SimulatedRegistry& registry, std::shared_ptr<Notification> notification, bool owns)
        : registry_(registry), notification_(std::move(notification)), owns_(owns) {}

    // Just the iterator given to the caller of addMatchingNotification owns its notification.
    // Releasing it sets a flag, and notify drops the flagged notification on its next run.
    ~Iterator() override {
        if (owns_) {
            const std::lock_guard lock(registry_.mutex_);
            notification_->cancelled = true;
        }
    }

    // Returning null is what arms a notification, so a caller that stops early gets no further
    // callback. With A and B pending, the calls give A, B, then null, and the third one arms it.
    // An ID whose entry has gone still yields a reference, which terminate notifications rely on,
    // as the entry is usually erased before their callback runs.
    std::unique_ptr<RegistryEntry> next() override {
        const std::lock_guard lock(registry_.mutex_);
        std::deque<EntryID>& ids = notification_ ? notification_->pending : ids_;
        if (ids.empty()) {
            if (notification_) {
                notification_->armed = true;
            }
            return nullptr;
        }
        const EntryID id = ids.front();
        ids.pop_front();
        const auto found = registry_.entries_.find(id);
        const bool hidesID = found != registry_.entries_.end() && found->second.hidesEntryID;
        return std::make_unique<EntryReference>(registry_, id, hidesID);
    }

private:
    SimulatedRegistry& registry_;
    std::deque<EntryID> ids_;
    std::shared_ptr<Notification> notification_;
    bool owns_ = false;
};

class SimulatedRegistry::Port : public NotificationPort {
public:
    Port(SimulatedRegistry& registry, SerialQueue& queue) : registry_(registry), queue_(queue) {}

    // Cancels without erasing, so iterators that outlive the port still have a valid notification
    // to read, but no new callback starts for it.
    ~Port() override {
        const std::lock_guard lock(registry_.mutex_);
        for (const auto& notification : notifications_) {
            notification->cancelled = true;
        }
    }

    Expected<std::unique_ptr<RegistryIterator>, Failure>
    addMatchingNotification(Event event, const QString& className,
                            std::function<void(RegistryIterator&)> callback) override {
        const std::lock_guard lock(registry_.mutex_);
        const RegistryFaults& faults = registry_.faults_;
        // The refusal of the class is tested before the registration code, so when both faults are
        // set the caller sees the matchingDictionary step.
        if (faults.refuseMatchingFor == className) {
            return Failure{.step = Failure::Step::matchingDictionary};
        }
        const std::int32_t code = event == Event::firstMatch ? faults.firstMatchRegistrationCode
                                                             : faults.terminateRegistrationCode;
        if (code != 0) {
            return Failure{.step = Failure::Step::registration, .code = code};
        }
        auto notification =
            std::make_shared<Notification>(Notification{.event = event,
                                                        .className = className,
                                                        .callback = std::move(callback),
                                                        .queue = &queue_});
        // Entries already present are handed over through the returned iterator, not through a
        // callback. A terminate notification starts with nothing pending, yet it too has to be
        // drained once, because neither kind starts out armed.
        if (event == Event::firstMatch) {
            const auto present = registry_.entriesOf(className);
            notification->pending.assign(present.begin(), present.end());
        }
        registry_.notifications_.push_back(notification);
        notifications_.push_back(notification);
        return std::unique_ptr<RegistryIterator>(
            std::make_unique<Iterator>(registry_, std::move(notification), true));
    }

private:
    SimulatedRegistry& registry_;
    SerialQueue& queue_;
    std::vector<std::shared_ptr<Notification>> notifications_;
};

SimulatedRegistry::SimulatedRegistry() = default;
SimulatedRegistry::~SimulatedRegistry() = default;

std::unique_ptr<RegistryIterator> SimulatedRegistry::services(const QString& className) {
    const std::lock_guard lock(mutex_);
    if (faults_.refuseServices) {
        return nullptr;
    }
    return std::make_unique<Iterator>(*this, entriesOf(className));
}

// Takes the lowest ID whose entry has every wanted property with an equal value; extra properties
// on the entry do not matter. An empty dictionary therefore accepts the first entry of the class.
std::unique_ptr<RegistryEntry>
SimulatedRegistry::firstService(const QString& className, const Value::Dictionary& properties) {
    const std::lock_guard lock(mutex_);
    for (const EntryID id : entriesOf(className)) {
        const Entry& candidate = entries_.at(id);
        const bool hasAll = std::ranges::all_of(properties, [&](const auto& wanted) {
            const auto found = candidate.properties.find(wanted.first);
            return found != candidate.properties.end() && found->second == wanted.second;
        });
        if (hasAll) {
            return std::make_unique<EntryReference>(*this, id, candidate.hidesEntryID);
        }
    }
    return nullptr;
}

std::unique_ptr<RegistryEntry> SimulatedRegistry::entryAtPath(const QString& path) {
    const std::lock_guard lock(mutex_);
    for (const auto& [id, entry] : entries_) {
        if (entry.paths.contains(path)) {
            return std::make_unique<EntryReference>(*this, id, entry.hidesEntryID);
        }
    }
    return nullptr;
}

std::unique_ptr<NotificationPort> SimulatedRegistry::makeNotificationPort(SerialQueue& queue) {
    const std::lock_guard lock(mutex_);
    return faults_.refusePort ? nullptr : std::make_unique<Port>(*this, queue);
}

// Stores the entry before notifying, because notify looks up its classes by ID. An ID that is
// already in use has its entry replaced, and the firstMatch notifications are told again.
SimulatedRegistry::EntryID SimulatedRegistry::add(Entry entry, std::optional<EntryID> id) {
    const std::lock_guard lock(mutex_);
    const EntryID added = id.value_or(nextID_++);
    entries_[added] = std::move(entry);
    notify(NotificationPort::Event::firstMatch, added);
    return added;
}

bool SimulatedRegistry::remove(EntryID id) {
    const std::lock_guard lock(mutex_);
    if (!entries_.contains(id)) {
        return false;
    }
    // Walks a copy of the map, since the recursive calls erase from the real one. Descendants go
    // first: for a hub 1 with child 2 and grandchild 3, the terminate order is 3, 2, 1.
    for (const auto& [child, entry] : std::map(entries_)) {
        if (entry.parent == id) {
            remove(child);
        }
    }
    // Has to come before the erase, as notify reads the entry's classes and would throw for an ID
    // that is gone.
    notify(NotificationPort::Event::terminate, id);
    entries_.erase(id);
    return true;
}

// Creates the key or overwrites it, and tells no notification. False means that the entry does not
// exist.
bool SimulatedRegistry::setProperty(EntryID id, const QString& key, const Value& value) {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(id);
    if (found == entries_.end()) {
        return false;
    }
    found->second.properties[key] = value;
    return true;
}

std::optional<SimulatedRegistry::Entry> SimulatedRegistry::entry(EntryID id) const {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(id);
    return found == entries_.end() ? std::nullopt : std::optional(found->second);
}

// The map yields ascending IDs, and generated IDs rise with each addition. Callers in this class
// already hold the mutex, which is why it must be recursive.
std::vector<SimulatedRegistry::EntryID>
SimulatedRegistry::entriesOf(const QString& className) const {
    const std::lock_guard lock(mutex_);
    std::vector<EntryID> ids;
    for (const auto& [id, entry] : entries_) {
        if (entry.classes.contains(className)) {
            ids.push_back(id);
        }
    }
    return ids;
}

void SimulatedRegistry::setFaults(RegistryFaults faults) {
    const std::lock_guard lock(mutex_);
    faults_ = std::move(faults);
}

QStringList SimulatedRegistry::armedNotifications() const {
    const std::lock_guard lock(mutex_);
    QStringList armed;
    for (const auto& notification : notifications_) {
        if (!notification->cancelled) {
            const bool first = notification->event == NotificationPort::Event::firstMatch;
            armed << QString(first ? "firstMatch %1" : "terminate %1").arg(notification->className);
        }
    }
    return armed;
}

// The caller holds the mutex and the entry must still be in the map. Cancelled notifications are
// swept out here first.
void SimulatedRegistry::notify(NotificationPort::Event event, EntryID id) {
    std::erase_if(notifications_, [](const auto& notification) { return notification->cancelled; });
    for (const auto& notification : notifications_) {
        if (notification->event != event ||
            !entries_.at(id).classes.contains(notification->className)) {
            continue;
        }
        notification->pending.push_back(id);
        // Disarming on the first match makes one callback serve a batch. If C arrives while armed,
        // a callback is queued; if D follows before the drain, it just joins the pending list, and
        // that callback's iterator gives C, D, then null, which arms it again.
        if (!std::exchange(notification->armed, false)) {
            continue;
        }
        // The weak pointer keeps a queued task from prolonging the notification's life. The
        // cancelled flag is still checked, since the registry's own list may hold a released
        // notification until the next sweep.
        notification->queue->async([this, weak = std::weak_ptr(notification)] {
            const auto live = weak.lock();
            if (!live) {
                return;
            }
            {
                const std::lock_guard lock(mutex_);
                if (live->cancelled) {
                    return;
                }
            }
            // Made without ownership, so that its destruction after the callback does not cancel
            // the notification.
            Iterator iterator(*this, live, false);
            live->callback(iterator);
        });
    }
}

} // namespace velmora
