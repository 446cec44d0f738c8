/*
 * Keeps a list of observers by centre and name, and runs the matching ones when a notification is
 * posted: at once for the process centre, through the main loop for the others. The list has its
 * own mutex, and each observer has another that is held while its callback runs, so callbacks run
 * without the list locked.
 */
#include "system/simulated/SimulatedNotifications.h"

#include "support/MainLoop.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace velmora {

struct SimulatedNotifications::Observer {
    Center center;
    QString name;
    std::function<void()> callback;
    // Held while the callback runs, so that dropping it waits for that run. Recursive, because an
    // observer may drop itself.
    std::recursive_mutex running;
    // Read and written under running.
    bool active = true;
};

struct SimulatedNotifications::Registry {
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Observer>> observers;

    std::vector<std::shared_ptr<Observer>> observersOf(Center center, const QString& name) const {
        const std::lock_guard lock(mutex);
        // A copy, so that callbacks may add or drop observers without disturbing the loop in
        // deliver.
        std::vector<std::shared_ptr<Observer>> found;
        std::ranges::copy_if(observers, std::back_inserter(found), [&](const auto& observer) {
            return observer->center == center && observer->name == name;
        });
        return found;
    }

    /// Runs the observers registered now, in the order in which they were added.
    void deliver(Center center, const QString& name) const {
        for (const auto& observer : observersOf(center, name)) {
            const std::lock_guard lock(observer->running);
            // An observer in the copied list may have been dropped since, perhaps by the callback
            // before it.
            if (observer->active) {
                observer->callback();
            }
        }
    }

    void remove(const std::shared_ptr<Observer>& observer) {
        const std::lock_guard lock(mutex);
        std::erase(observers, observer);
    }
};

SimulatedNotifications::SimulatedNotifications(MainLoop& loop)
    : loop_(loop), registry_(std::make_shared<Registry>()) {}

SimulatedNotifications::~SimulatedNotifications() = default;

Subscription SimulatedNotifications::observe(Center center, const QString& name,
                                             std::function<void()> observer) {
    auto added = std::make_shared<Observer>(center, name, std::move(observer));
    {
        const std::lock_guard lock(registry_->mutex);
        registry_->observers.push_back(added);
    }
    // Taken off the list first, then marked inactive under running. The second step waits for a
    // run on another thread and stops deliveries that had already copied the list.
    return Subscription([registry = std::weak_ptr(registry_), added] {
        if (const auto alive = registry.lock()) {
            alive->remove(added);
        }
        const std::lock_guard lock(added->running);
        added->active = false;
    });
}

void SimulatedNotifications::post(Center center, const QString& name) {
    if (center == Center::process) {
        registry_->deliver(center, name);
        return;
    }
    // Observers are looked up when the task runs, so one added after the post but before the
    // delivery is told too.
    loop_.post([registry = registry_, center, name] { registry->deliver(center, name); });
}

std::size_t SimulatedNotifications::observerCount(Center center, const QString& name) const {
    return registry_->observersOf(center, name).size();
}

} // namespace velmora
