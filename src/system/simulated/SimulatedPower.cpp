/*
 * Simulates where the Mac gets its power and shows it in two ways: through direct queries, and
 * through services and properties in the simulated registry. The chosen source decides both, by
 * way of supplyFor, which describes the adapter or power bank behind it. A change stores the
 * source, rewrites the registry and then posts to the observers. The queries and changes take one
 * mutex.
 */
#include "system/simulated/SimulatedPower.h"

#include "support/MainLoop.h"

#include <atomic>
#include <cstdint>

namespace velmora {
namespace {

// The length of the battery's two per-port arrays. The supply fills the first entry and the others
// stay idle.
constexpr int powerPortCount = 3;

/// What the Mac knows of one external supply: the adapter's details, the Power Delivery state of
/// the port it is plugged into (the first), and the partner's own service.
struct Supply {
    // Served twice: as the battery's AdapterDetails property and as the answer of
    // externalAdapterDetails.
    Value::Dictionary adapterDetails;
    Value::Dictionary fedDetails;
    Value::Dictionary portController;
    Value::Dictionary partner;
};

// The index repeats the offer's place in the UsbHvcMenu array, and UsbHvcHvcIndex names the offer
// in use. In appleAdapter index 3 is 20500 mV at 4700 mA, the same as its AdapterVoltage and
// Current, so these have to be changed together.
Value::Dictionary voltageOffer(std::int64_t index, std::int64_t millivolts,
                               std::int64_t milliamps) {
    return {{"Index", index}, {"MaxVoltage", millivolts}, {"MaxCurrent", milliamps}};
}

/// A USB Power Delivery fixed-supply capability: voltage in 50 mV and current in 10 mA units.
std::int64_t fixedSupply(std::int64_t millivolts, std::int64_t milliamps, std::uint32_t flags = 0) {
    constexpr std::int64_t voltageUnit = 50;
    constexpr std::int64_t currentUnit = 10;
    constexpr unsigned voltageShift = 10;
    // 5000 mV at 3000 mA gives 100 << 10 | 300 = 102700. The current has the low ten bits, so it
    // must stay below 10240 mA or it would run into the voltage. Amounts that are not whole units
    // are rounded down.
    return static_cast<std::int64_t>(
        flags | static_cast<std::uint32_t>(millivolts / voltageUnit) << voltageShift |
        static_cast<std::uint32_t>(milliamps / currentUnit));
}

// These flags lie above the voltage field and are combined with it by OR. Both supplies below set
// them on their first, 5 V capability alone.
constexpr std::uint32_t dualRolePower = 1U << 29;
constexpr std::uint32_t unconstrainedPower = 1U << 27;
constexpr std::uint32_t usbCommunications = 1U << 26;

// Has the same keys as a connected port, all at zero, so a reader finds every key on an idle port
// too.
Value::Dictionary idleFedDetails() {
    return {{"FedExternalConnected", 0}, {"FedPortPowerRole", 0}, {"FedVendorID", 0},
            {"FedProductID", 0},         {"FedDualRolePower", 0}, {"FedDesignCapacity", 0},
            {"FedStateOfCharge", 0}};
}

Value::Dictionary idlePortController() {
    return {{"PortControllerMaxPower", 0}, {"PortControllerPortPDO", Value::Array{}}};
}

Value::Dictionary partnerService(std::int64_t vendor, std::int64_t product, std::int64_t revision) {
    return {{"Vendor ID", vendor},
            {"Product ID", product},
            {"Metadata", Value::Dictionary{{"bcdDevice", revision}}}};
}

Supply appleAdapter() {
    // Shared by the port's Fed values and the partner's service, so that both name the same
    // device.
    constexpr std::int64_t appleVendor = 0x05AC;
    constexpr std::int64_t adapterProduct = 0x7111;
    constexpr std::int64_t adapterRevision = 0x0010;
    return {
        .adapterDetails = {{"Name", "96W USB-C Power Adapter"},
                           {"Description", "pd charger"},
                           {"Manufacturer", "Apple Inc."},
                           {"Watts", 96},
                           {"AdapterVoltage", 20500},
                           {"Current", 4700},
                           {"IsWireless", false},
                           {"UsbHvcHvcIndex", 3},
                           {"UsbHvcMenu",
                            Value::Array{voltageOffer(0, 5000, 3000), voltageOffer(1, 9000, 3000),
                                         voltageOffer(2, 15000, 3000),
                                         voltageOffer(3, 20500, 4700)}}},
        .fedDetails = {{"FedExternalConnected", 1},
                       {"FedPortPowerRole", 0},
                       {"FedVendorID", appleVendor},
                       {"FedProductID", adapterProduct},
                       {"FedDualRolePower", 0},
                       {"FedDesignCapacity", 0},
                       {"FedStateOfCharge", 0}},
        .portController = {{"PortControllerMaxPower", 96000},
                           {"PortControllerPortPDO",
                            Value::Array{fixedSupply(5000, 3000, unconstrainedPower),
                                         fixedSupply(9000, 3000), fixedSupply(15000, 3000),
                                         fixedSupply(20500, 4700)}}},
        .partner = partnerService(appleVendor, adapterProduct, adapterRevision),
    };
}

/// A power bank calls itself by the generic name, can take power as well as give it, and reports
/// its battery's design capacity (in tenths of a watt-hour) and charge.
Supply powerBank() {
    // As in appleAdapter, one set of identifiers feeds both the port and the partner. The offer in
    // use is index 4, 20000 mV at 3250 mA, which makes the 65 W stated.
    constexpr std::int64_t bankVendor = 0x3A17;
    constexpr std::int64_t bankProduct = 0x0042;
    constexpr std::int64_t bankRevision = 0x0102;
    return {
        .adapterDetails = {{"Description", "pd charger"},
                           {"Watts", 65},
                           {"AdapterVoltage", 20000},
                           {"Current", 3250},
                           {"IsWireless", false},
                           {"UsbHvcHvcIndex", 4},
                           {"UsbHvcMenu",
                            Value::Array{voltageOffer(0, 5000, 3000), voltageOffer(1, 9000, 3000),
                                         voltageOffer(2, 12000, 3000), voltageOffer(3, 15000, 3000),
                                         voltageOffer(4, 20000, 3250)}}},
        .fedDetails = {{"FedExternalConnected", 1},
                       {"FedPortPowerRole", 0},
                       {"FedVendorID", bankVendor},
                       {"FedProductID", bankProduct},
                       {"FedDualRolePower", 1},
                       {"FedDesignCapacity", 740},
                       {"FedStateOfCharge", 82}},
        .portController = {{"PortControllerMaxPower", 65000},
                           {"PortControllerPortPDO",
                            Value::Array{fixedSupply(5000, 3000, dualRolePower | usbCommunications),
                                         fixedSupply(9000, 3000), fixedSupply(12000, 3000),
                                         fixedSupply(15000, 3000), fixedSupply(20000, 3250)}}},
        .partner = partnerService(bankVendor, bankProduct, bankRevision),
    };
}

std::optional<Supply> supplyFor(SimulatedPower::Source source) {
    switch (source) {
    case SimulatedPower::Source::battery:
        return std::nullopt;
    case SimulatedPower::Source::wall:
    // A UPS feeds the Mac through the same adapter as the wall. What tells them apart is the
    // providing type and the UPS's own service.
    case SimulatedPower::Source::ups:
        return appleAdapter();
    case SimulatedPower::Source::bank:
        return powerBank();
    }
    // Reached just for a value outside the enumeration, which is treated as no supply.
    return std::nullopt;
}

/// The battery's own properties; the adapter's are set by source.
SimulatedRegistry::Entry batteryEntry() {
    return {.classes = {"AppleSmartBattery", "IOPMPowerSource", "IOService"},
            .properties = {{"BatteryInstalled", true},
                           {"DesignCapacity", 6249},
                           {"CurrentCapacity", 82},
                           {"MaxCapacity", 100}}};
}

SimulatedRegistry::Entry upsEntry() {
    constexpr std::int64_t powerDevicePage = 0x84;
    constexpr std::int64_t upsUsage = 0x04;
    return {.classes = {"IOHIDDevice", "IOService"},
            .properties = {{"Product", "Back-UPS ES 700"},
                           {"Manufacturer", "American Power Conversion"},
                           {"Transport", "USB"},
                           {"PrimaryUsagePage", powerDevicePage},
                           {"PrimaryUsage", upsUsage}}};
}

} // namespace

struct SimulatedPower::Observer {
    std::function<void()> onChange;
    // Stops a callback that was posted before the subscription was dropped and has not run yet.
    std::atomic<bool> cancelled = false;
};

// The match is exact, including case; an unknown or empty name gives no value.
std::optional<SimulatedPower::Source> SimulatedPower::sourceNamed(QStringView name) {
    if (name == u"battery") {
        return Source::battery;
    }
    if (name == u"wall") {
        return Source::wall;
    }
    if (name == u"bank") {
        return Source::bank;
    }
    if (name == u"ups") {
        return Source::ups;
    }
    return std::nullopt;
}

SimulatedPower::SimulatedPower(MainLoop& loop, SimulatedRegistry& registry, Model model)
    : loop_(loop),
      registry_(registry),
      model_(model),
      battery_(model == Model::macBook ? std::optional(registry.add(batteryEntry()))
                                       : std::nullopt),
      source_(model == Model::macBook ? Source::battery : Source::wall) {
    // Brings the registry into line with the starting source. A MacBook starts unplugged, so its
    // battery gets the idle values; without a battery nothing is written. No observer can exist
    // yet, so none is told.
    applyRegistryData();
}

SimulatedPower::~SimulatedPower() = default;

std::optional<QString> SimulatedPower::providingSourceType() const {
    const std::lock_guard lock(mutex_);
    // Counted before the faults are looked at, so failed queries count too.
    ++typeQueries_;
    // The faults have an order: no information wins over a providing type that was set, and that
    // wins over the real source.
    if (faults_.noInformation) {
        return std::nullopt;
    }
    if (!faults_.providingType.isEmpty()) {
        return faults_.providingType;
    }
    switch (source_) {
    case Source::battery:
        return "Battery Power";
    case Source::ups:
        return "UPS Power";
    case Source::wall:
    // A power bank reports the same type as the wall. To tell them apart a caller needs the
    // adapter details or the registry.
    case Source::bank:
        break;
    }
    return "AC Power";
}

// A Mac mini's power supply is built in: there is no external adapter to describe.
Value SimulatedPower::externalAdapterDetails() const {
    const std::lock_guard lock(mutex_);
    const auto supply = model_ == Model::macBook ? supplyFor(source_) : std::nullopt;
    return supply ? Value(supply->adapterDetails) : Value();
}

Subscription SimulatedPower::observe(std::function<void()> onChange) {
    const std::lock_guard lock(mutex_);
    if (faults_.refuseNotifications) {
        // The empty Subscription tells the caller that nothing was registered.
        return {};
    }
    auto observer = std::make_shared<Observer>();
    observer->onChange = std::move(onChange);
    observers_.push_back(observer);
    // Dropping this locks the mutex of the power object, which therefore has to be alive then.
    return Subscription([this, observer] {
        const std::lock_guard lock(mutex_);
        observer->cancelled = true;
        std::erase(observers_, observer);
    });
}

bool SimulatedPower::setSource(Source source) {
    const std::lock_guard lock(mutex_);
    if (!canRunFrom(source)) {
        return false;
    }
    // Choosing the present source again succeeds but rewrites nothing and tells nobody;
    // announceChange is the way to notify without a change.
    if (source == source_) {
        return true;
    }
    source_ = source;
    // Reads source_, so it comes after the assignment. It also comes before the notification, so
    // that an observer reading the registry finds the new supply.
    applyRegistryData();
    notifyObservers();
    return true;
}

SimulatedPower::Source SimulatedPower::source() const {
    const std::lock_guard lock(mutex_);
    return source_;
}

void SimulatedPower::announceChange() {
    const std::lock_guard lock(mutex_);
    notifyObservers();
}

std::optional<SimulatedPower::EntryID> SimulatedPower::partnerService() const {
    const std::lock_guard lock(mutex_);
    return partner_;
}

void SimulatedPower::setFaults(PowerFaults faults) {
    const std::lock_guard lock(mutex_);
    faults_ = std::move(faults);
}

int SimulatedPower::typeQueries() const {
    const std::lock_guard lock(mutex_);
    return typeQueries_;
}

bool SimulatedPower::canRunFrom(Source source) const {
    // Without a battery the Mac needs mains power, straight from the wall or through a UPS;
    // battery and bank are refused.
    return model_ == Model::macBook || source == Source::wall || source == Source::ups;
}

/// Rewrites what the battery's service says about the supply, and the partner and UPS services.
/// The caller holds the mutex, or is the constructor.
void SimulatedPower::applyRegistryData() {
    // The old partner goes on each change, even from wall to UPS where the adapter is the same, so
    // the new one is added as a fresh entry. The exchange empties the member as it hands over the
    // ID.
    if (partner_) {
        registry_.remove(*std::exchange(partner_, std::nullopt));
    }
    const bool onUPS = source_ == Source::ups;
    if (onUPS && !ups_) {
        ups_ = registry_.add(upsEntry());
    } else if (!onUPS && ups_) {
        registry_.remove(*std::exchange(ups_, std::nullopt));
    }
    // The per-port values belong to the battery's service, so without one there is nothing to
    // write. No partner is added either, and partnerService then has no value.
    if (!battery_) {
        return;
    }
    const auto supply = supplyFor(source_);
    // Parentheses matter here: they make three copies of the idle entry, where braces would list
    // the two arguments as elements.
    Value::Array fedDetails(powerPortCount, idleFedDetails());
    Value::Array portControllers(powerPortCount, idlePortController());
    // Unplugged, the property is still a dictionary with this one key, whereas
    // externalAdapterDetails answers with an absent value.
    Value adapterDetails = Value::Dictionary{{"FamilyCode", 0}};
    if (supply) {
        fedDetails.front() = supply->fedDetails;
        portControllers.front() = supply->portController;
        adapterDetails = supply->adapterDetails;
        partner_ = registry_.add({.classes = {"IOPortTransportComponentCCUSBPDSOP", "IOService"},
                                  .properties = supply->partner});
    }
    // All five properties are written on every change, so unplugging overwrites what the last
    // supply left.
    registry_.setProperty(*battery_, "ExternalConnected", supply.has_value());
    registry_.setProperty(*battery_, "IsCharging", supply.has_value());
    registry_.setProperty(*battery_, "AdapterDetails", adapterDetails);
    registry_.setProperty(*battery_, "FedDetails", fedDetails);
    registry_.setProperty(*battery_, "PortControllerInfo", portControllers);
}

/// The caller holds the mutex.
void SimulatedPower::notifyObservers() {
    for (const auto& observer : observers_) {
        // One task per observer and change, with no merging: two changes in a row run each
        // callback twice, and both runs may already see the second source. The weak pointer lets a
        // dropped observer go while its task still waits.
        loop_.post([weak = std::weak_ptr(observer)] {
            const auto live = weak.lock();
            if (live && !live->cancelled) {
                live->onChange();
            }
        });
    }
}

} // namespace velmora
