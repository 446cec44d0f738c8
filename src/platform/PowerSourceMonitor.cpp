#include "platform/PowerSourceMonitor.h"

#include "system/IORegistry.h"
#include "system/PowerSources.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace velmora {
namespace {

const QString batteryPowerType = QStringLiteral("Battery Power");
const QString upsPowerType = QStringLiteral("UPS Power");
const QString acPowerType = QStringLiteral("AC Power");

const QString batteryClass = QStringLiteral("AppleSmartBattery");
const QString partnerClass = QStringLiteral("IOPortTransportComponentCCUSBPDSOP");

// The name that many chargers give themselves, which tells nothing; compared in lower case.
const QString genericAdapterName = QStringLiteral("pd charger");

// USB IDs 0 and 0xFFFF stand for none.
constexpr std::int64_t lowestUsbID = 1;
constexpr std::int64_t highestUsbID = 65534;
// The partner's design capacity in tenths of a watt-hour, and its charge in percent. 0 stands for
// unknown, and so does the highest 16-bit value for the capacity.
constexpr std::int64_t highestDesignCapacity = 65534;
constexpr std::int64_t highestStateOfCharge = 100;

// A USB Power Delivery fixed-supply capability at 5 V: the supply type in bits 31 and 30 (00) and
// the voltage in 50 mV units in bits 19 to 10 (100).
constexpr std::uint32_t fixedSupplyMask = 0xC00FFC00;
constexpr std::uint32_t fixedSupplyAt5V = 0x19000;
constexpr unsigned unconstrainedPowerBit = 27;
constexpr unsigned dualRolePowerBit = 29;

// The values of "FedExternalConnected" and "FedPortPowerRole" that mean a partner is attached, and
// that the Mac itself supplies the port.
constexpr std::int64_t externalConnected = 1;
constexpr std::int64_t macIsSource = 1;

PowerSource sourceWithoutDetails(PowerSource::Kind kind) {
    return {.id = {.kind = kind}};
}

Value registryProperty(const QString& key, const RegistryEntry* service) {
    return service ? service->property(key) : Value();
}

const Value::Dictionary emptyDictionary;

/// The property as an array, when each element is a dictionary; else an empty one.
Value::Array arrayOfDictionaries(const Value& value) {
    const Value::Array* array = value.asArray();
    if (!array || !std::ranges::all_of(*array, [](const Value& element) {
            return element.asDictionary() != nullptr;
        })) {
        return {};
    }
    return *array;
}

const Value& entry(const Value::Dictionary& dictionary, const QString& key) {
    static const Value absent;
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? absent : found->second;
}

std::optional<std::int64_t> integerIn(const Value& value, std::int64_t lowest,
                                      std::int64_t highest) {
    const auto integer = value.asInteger();
    return integer && *integer >= lowest && *integer <= highest ? integer : std::nullopt;
}

std::optional<std::int64_t> usbID(const QString& key, const Value::Dictionary& dictionary) {
    return integerIn(entry(dictionary, key), lowestUsbID, highestUsbID);
}

/// The voltages of the adapter's menu, ascending and without duplicates; none unless every entry
/// of the menu is a dictionary.
std::vector<std::int64_t> offeredMillivolts(const Value::Dictionary& adapterDetails) {
    std::vector<std::int64_t> millivolts;
    for (const Value& offer : arrayOfDictionaries(entry(adapterDetails, "UsbHvcMenu"))) {
        const auto voltage = offer["MaxVoltage"].asInteger();
        if (voltage && *voltage > 0) {
            millivolts.push_back(*voltage);
        }
    }
    std::ranges::sort(millivolts);
    const auto duplicates = std::ranges::unique(millivolts);
    millivolts.erase(duplicates.begin(), duplicates.end());
    return millivolts;
}

/// Many chargers call themselves by the generic name, which would make them all one source.
std::optional<QString> adapterName(const Value::Dictionary& adapterDetails) {
    for (const char* key : {"Name", "Description"}) {
        const auto text = entry(adapterDetails, key).asString();
        if (!text) {
            continue;
        }
        const QString name = text->trimmed();
        if (!name.isEmpty() && name.toLower() != genericAdapterName) {
            return name;
        }
    }
    return std::nullopt;
}

bool isConnectedPortPartner(const Value& fedDetails, const Value& portController) {
    return fedDetails["FedExternalConnected"].asInteger() == externalConnected &&
           fedDetails["FedPortPowerRole"].asInteger() != macIsSource &&
           portController["PortControllerMaxPower"].asInteger() > 0;
}

struct PortPartner {
    const Value::Dictionary* fedDetails = &emptyDictionary;
    const Value::Dictionary* portController = &emptyDictionary;
};

/// The one port with a partner that supplies the Mac. With several, nothing says which one the
/// Mac draws from, so none is used.
PortPartner portPartner(const Value::Array& fedDetails, const Value::Array& portControllers) {
    const std::size_t count = std::min(fedDetails.size(), portControllers.size());
    std::optional<std::size_t> found;
    for (std::size_t index = 0; index < count; ++index) {
        if (!isConnectedPortPartner(fedDetails[index], portControllers[index])) {
            continue;
        }
        if (found) {
            return {};
        }
        found = index;
    }
    if (!found) {
        return {};
    }
    return {.fedDetails = fedDetails[*found].asDictionary(),
            .portController = portControllers[*found].asDictionary()};
}

bool reportsBattery(const Value::Dictionary& partner) {
    return integerIn(entry(partner, "FedDesignCapacity"), 1, highestDesignCapacity) ||
           integerIn(entry(partner, "FedStateOfCharge"), 1, highestStateOfCharge);
}

/// The number as the system hands it over as an unsigned 32-bit integer: its low 32 bits.
std::optional<std::uint32_t> unsigned32(const Value& value) {
    if (const auto integer = value.asInteger()) {
        return static_cast<std::uint32_t>(*integer);
    }
    const auto number = value.asNumber();
    if (!number || !std::isfinite(*number) || std::abs(*number) >= 0x1p63) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(*number));
}

/// The partner's first source capability, when it is an array of numbers.
std::optional<std::uint32_t> firstSourceCapability(const Value::Dictionary& portController) {
    const Value::Array* capabilities = entry(portController, "PortControllerPortPDO").asArray();
    if (!capabilities || capabilities->empty() ||
        !std::ranges::all_of(*capabilities,
                             [](const Value& element) { return element.asNumber().has_value(); })) {
        return std::nullopt;
    }
    return unsigned32(capabilities->front());
}

bool bit(std::uint32_t value, unsigned index) {
    return ((value >> index) & 1U) != 0;
}

} // namespace

std::optional<PowerSource> StablePowerSource::record(const std::optional<PowerSource>& reading) {
    if (!reading || current == reading) {
        candidate.reset();
        return std::nullopt;
    }
    if (candidate && candidate->id == reading->id) {
        current = reading;
        candidate.reset();
        return current;
    }
    candidate = reading;
    return std::nullopt;
}

PowerSourceMonitor::PowerSourceMonitor(MainLoop& loop, PowerSources& power, IORegistry& registry,
                                       ChangeHandler onChange)
    : loop_(loop), power_(power), registry_(registry), onChange_(std::move(onChange)) {}

PowerSourceMonitor::~PowerSourceMonitor() {
    stop();
}

void PowerSourceMonitor::start() {
    // Without the system's announcements the timer alone notices changes.
    notifications_ = power_.observe([this] { takeSample(); });
    fallback_ = loop_.every(samplingInterval, samplingTolerance, [this] { takeSample(); });
    takeSample();
}

void PowerSourceMonitor::stop() {
    notifications_ = Subscription();
    fallback_ = Task();
    confirmation_ = Task();
}

void PowerSourceMonitor::takeSample() {
    // The confirming reading is taken at its time, not earlier.
    if (confirmation_.isPending()) {
        return;
    }
    if (const auto confirmed = readings_.record(readCurrentSource())) {
        onChange_(*confirmed);
    }
    if (readings_.hasCandidate()) {
        confirmation_ = loop_.after(confirmationDelay, [this] { confirm(); });
    }
}

void PowerSourceMonitor::confirm() {
    confirmation_ = Task();
    takeSample();
}

std::optional<PowerSource> PowerSourceMonitor::readCurrentSource() const {
    const auto type = power_.providingSourceType();
    if (type == batteryPowerType) {
        return sourceWithoutDetails(PowerSource::Kind::internalBattery);
    }
    if (type == upsPowerType) {
        return sourceWithoutDetails(PowerSource::Kind::ups);
    }
    if (type == acPowerType) {
        return readExternalSupply();
    }
    return std::nullopt;
}

/// The battery's service describes the adapter and the Power Delivery ports; a Mac without one
/// still reads the adapter from the power-source functions.
PowerSource PowerSourceMonitor::readExternalSupply() const {
    const std::unique_ptr<RegistryEntry> battery = registry_.firstService(batteryClass, {});
    Value adapterDetails = registryProperty("AdapterDetails", battery.get());
    if (!adapterDetails.asDictionary()) {
        adapterDetails = power_.externalAdapterDetails();
    }
    const Value::Dictionary* details = adapterDetails.asDictionary();
    return readExternalSource(
        details ? *details : emptyDictionary,
        arrayOfDictionaries(registryProperty("FedDetails", battery.get())),
        arrayOfDictionaries(registryProperty("PortControllerInfo", battery.get())));
}

PowerSource PowerSourceMonitor::readExternalSource(const Value::Dictionary& adapterDetails,
                                                   const Value::Array& fedDetails,
                                                   const Value::Array& portControllers) const {
    const PortPartner partner = portPartner(fedDetails, portControllers);
    PowerSource source{
        .id = {.kind = PowerSource::Kind::external,
               .vendor = usbID("FedVendorID", *partner.fedDetails),
               .product = usbID("FedProductID", *partner.fedDetails),
               .millivolts = offeredMillivolts(adapterDetails)},
        .name = adapterName(adapterDetails),
        .hasBattery = reportsBattery(*partner.fedDetails),
    };
    if (const auto dualRole = entry(*partner.fedDetails, "FedDualRolePower").asNumber()) {
        source.dualRole = *dualRole != 0;
    }
    const auto capability = firstSourceCapability(*partner.portController);
    if (capability && (*capability & fixedSupplyMask) == fixedSupplyAt5V) {
        source.unconstrained = bit(*capability, unconstrainedPowerBit);
        if (!source.dualRole) {
            source.dualRole = bit(*capability, dualRolePowerBit);
        }
    }
    // Only adapters without USB identifiers need their name to be told apart.
    if (!source.id.vendor && !source.id.product && source.name) {
        source.id.adapterName = source.name->toLower();
    }
    source.repairSwappedIdentifiers([this](std::int64_t vendor, std::int64_t product) {
        return deviceRevision(vendor, product);
    });
    return source;
}

std::optional<std::int64_t> PowerSourceMonitor::deviceRevision(std::int64_t vendorID,
                                                               std::int64_t productID) const {
    const std::unique_ptr<RegistryEntry> partner =
        registry_.firstService(partnerClass, {{"Vendor ID", vendorID}, {"Product ID", productID}});
    if (!partner) {
        return std::nullopt;
    }
    return partner->property("Metadata")["bcdDevice"].asInteger();
}

} // namespace velmora
