/*
 * Tells observers when the updater starts or its automatic checks are switched, while a check is
 * only counted and logged. Observers sit in a shared map by number, and each subscription reaches
 * it through a weak pointer, so it may outlive the updater.
 */
#include "system/simulated/SimulatedUpdater.h"

#include "support/Logger.h"

#include <map>

namespace velmora {
namespace {

const Logger logger("Updater");

} // namespace

struct SimulatedUpdater::Observers {
    std::map<int, std::function<void()>> byID;
    int nextID = 0;
};

SimulatedUpdater::SimulatedUpdater() : observers_(std::make_shared<Observers>()) {}

SimulatedUpdater::~SimulatedUpdater() = default;

void SimulatedUpdater::start() {
    if (isStarted_) {
        return;
    }
    isStarted_ = true;
    notify();
}

void SimulatedUpdater::checkForUpdates() {
    ++checks_;
    logger.notice("No update is available");
}

void SimulatedUpdater::setAutomaticallyChecksForUpdates(bool enabled) {
    // Setting the value it already has calls no observer.
    if (enabled == automaticChecks_) {
        return;
    }
    automaticChecks_ = enabled;
    notify();
}

Subscription SimulatedUpdater::observe(std::function<void()> onChange) {
    // Numbers are not used twice, so a late removal cannot hit a newer observer.
    const int id = observers_->nextID++;
    observers_->byID.emplace(id, std::move(onChange));
    return Subscription([observers = std::weak_ptr(observers_), id] {
        if (const auto alive = observers.lock()) {
            alive->byID.erase(id);
        }
    });
}

void SimulatedUpdater::notify() const {
    // An observer may drop its own subscription.
    const auto observers = observers_->byID;
    for (const auto& [id, observer] : observers) {
        observer();
    }
}

} // namespace velmora
