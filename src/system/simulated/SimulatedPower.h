#pragma once

#include "system/PowerSources.h"
#include "system/simulated/MacModel.h"
#include "system/simulated/SimulatedRegistry.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace velmora {

class MainLoop;

/// What the simulated power sources get wrong, from now until they are told otherwise.
struct PowerFaults {
    /// The system has no power-source information, and so no providing type either.
    bool noInformation = false;
    /// Reported as the providing type in place of the real one, when not empty.
    QString providingType;
    /// No notification source can be made.
    bool refuseNotifications = false;
};

/// The power of the simulated Mac: the providing source as the power-source functions tell it,
/// and the registry data that a Mac keeps about such a source. On a MacBook the battery's
/// "AppleSmartBattery" service describes the adapter and its three USB-C power ports, and a USB
/// Power Delivery partner has a service of its own; a UPS is a HID power device.
///
/// A change of source tells each observer on the main thread, as a run-loop source would. It
/// counts how often the providing type was asked for, which is once for every sample taken.
///
/// Everything may be called from any thread. It outlives its observers.
class SimulatedPower : public PowerSources {
public:
    using EntryID = SimulatedRegistry::EntryID;

    /// A MacBook has a battery and runs from it; a Mac mini has neither battery nor USB-C power
    /// input and runs from the wall.
    using Model = MacModel;
    /// The battery; Apple's 96 W USB-C adapter; a USB-C power bank that reports its battery; the
    /// adapter fed by a UPS that tells the Mac it is running from its battery.
    enum class Source { battery, wall, bank, ups };

    /// "battery", "wall", "bank" or "ups".
    static std::optional<Source> sourceNamed(QStringView name);

    SimulatedPower(MainLoop& loop, SimulatedRegistry& registry, Model model);
    ~SimulatedPower() override;

    std::optional<QString> providingSourceType() const override;
    Value externalAdapterDetails() const override;
    Subscription observe(std::function<void()> onChange) override;

    /// Runs the Mac from `source` and tells the observers when that changes anything. False, with
    /// nothing changed, for a source that the Mac cannot run from.
    bool setSource(Source source);
    Source source() const;
    /// Tells the observers that something changed, as a Mac does when the charge moves.
    void announceChange();

    /// The battery's service; none on a Mac mini.
    std::optional<EntryID> batteryService() const { return battery_; }
    /// The service of the connected USB Power Delivery partner, while there is one.
    std::optional<EntryID> partnerService() const;

    void setFaults(PowerFaults faults);
    /// How often the providing type was asked for so far.
    int typeQueries() const;

private:
    struct Observer;

    bool canRunFrom(Source source) const;
    void applyRegistryData();
    void notifyObservers();

    MainLoop& loop_;
    SimulatedRegistry& registry_;
    const Model model_;
    const std::optional<EntryID> battery_;

    mutable std::mutex mutex_;
    Source source_;
    PowerFaults faults_;
    std::optional<EntryID> partner_;
    std::optional<EntryID> ups_;
    mutable int typeQueries_ = 0;
    std::vector<std::shared_ptr<Observer>> observers_;
};

} // namespace velmora
