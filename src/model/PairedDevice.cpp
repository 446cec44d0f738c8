/*
 * Stores paired devices as JSON, reads them back, and picks the device to connect among those
 * attached. Reading works in two tiers: a fault in an identifying member or a monitoring flag
 * rejects the whole device, while unreadable arrangements or port assignments are dropped and the
 * device is kept. References to arrangements are checked against those that survived, so the
 * arrangements have to be read first.
 */
#include "model/PairedDevice.h"

#include "support/RawValues.h"
#include "support/Text.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace velmora {
namespace {

struct TransportName {
    SidecarTransport value;
    const char16_t* rawValue;
};

// These texts are written to the stored device and matched when it is read. A device whose
// transport is not among them is rejected as a whole.
constexpr TransportName transportNames[] = {
    {SidecarTransport::automatic, u"automatic"},
    {SidecarTransport::forceUSB, u"forceUSB"},
};

/// The arrangements of a stored device, or nothing when one element is unreadable.
std::optional<std::vector<DisplayArrangement>> readArrangements(const Json& json) {
    if (!json.is_array()) {
        return std::nullopt;
    }
    std::vector<DisplayArrangement> arrangements;
    for (const Json& element : json) {
        // One unreadable element gives up the entire list, so the caller never sees a partly read
        // one.
        auto arrangement = arrangementFromJson(element);
        if (!arrangement) {
            return std::nullopt;
        }
        arrangements.push_back(std::move(*arrangement));
    }
    return arrangements;
}

/// The port map, or nothing when one key is no decimal number or one value no UUID.
std::optional<std::map<std::int64_t, QUuid>> readPortMap(const Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    std::map<std::int64_t, QUuid> ports;
    for (const auto& [key, value] : json.items()) {
        const auto port = parseDecimal<std::int64_t>(key);
        const auto id = json::uuid(value);
        if (!port || !id) {
            return std::nullopt;
        }
        ports[*port] = *id;
    }
    return ports;
}

/// An optional string member: absent when missing, nothing at all when it is no string.
std::optional<std::optional<QString>> readOptionalString(const Json& object, const char* key) {
    // Two levels of optional keep three cases apart: missing or null gives a filled outer value
    // with an empty inner one, a string fills both, and any other type leaves the outer one empty.
    const Json* member = json::member(object, key);
    if (!member) {
        return std::optional<QString>();
    }
    using Read = std::optional<std::optional<QString>>;
    const auto text = json::string(*member);
    return text ? Read(text) : Read();
}

/// A boolean member that counts as true when missing; nothing when it is no boolean.
std::optional<bool> readFlagDefaultingToTrue(const Json& object, const char* key) {
    const Json* member = json::member(object, key);
    // Only a missing or null member takes the default. A member such as the number 1 gives
    // nothing, which makes the caller reject the device.
    return member ? json::boolean(*member) : std::optional(true);
}

/// An arrangement reference, kept only when it names one of the kept arrangements.
std::optional<QUuid> readReference(const Json& object, const char* key,
                                   const std::set<QUuid>& kept) {
    const Json* member = json::member(object, key);
    const auto id = member ? json::uuid(*member) : std::nullopt;
    // Missing, malformed and dangling references all end up as no reference, and none of them is
    // reported as dropped data.
    return id && kept.contains(*id) ? id : std::nullopt;
}

// Reads a member that has to be there. Missing, null and wrongly typed members give the same empty
// result, so the caller needs just one check for each.
template <typename T>
std::optional<T> required(const Json& object, const char* key,
                          std::optional<T> (*read)(const Json&)) {
    const Json* member = json::member(object, key);
    return member ? read(*member) : std::nullopt;
}

} // namespace

QString rawValue(SidecarTransport transport) {
    return rawValueIn(transportNames, transport);
}

std::optional<SidecarTransport> sidecarTransportFromRawValue(const QString& text) {
    return valueNamed(transportNames, text);
}

std::optional<DisplayArrangement>
PairedDevice::arrangement(const std::optional<DisplayLayout>& layout) const {
    // The first match in the list's order wins, and the caller gets a copy, so changing it leaves
    // the device as it is.
    const auto found = std::ranges::find_if(arrangements, [&](const DisplayArrangement& saved) {
        return saved.layout.matches(layout);
    });
    return found == arrangements.end() ? std::nullopt : std::optional(*found);
}

std::optional<DisplayArrangement> PairedDevice::nextArrangement() const {
    if (!nextArrangementID) {
        return std::nullopt;
    }
    // An id that no longer names an arrangement counts as no choice.
    const auto found = std::ranges::find(arrangements, *nextArrangementID, &DisplayArrangement::id);
    return found == arrangements.end() ? std::nullopt : std::optional(*found);
}

std::optional<PairedDevice>
PairedDevice::selectDeviceToConnect(std::span<const PairedDevice> devices,
                                    std::span<const USBDeviceDescriptor> attached,
                                    const std::optional<QString>& preferring) {
    // Should one fingerprint be reported twice, the earlier attachment counts.
    std::map<QString, std::uint64_t> attachmentOrders;
    for (const USBDeviceDescriptor& descriptor : attached) {
        if (descriptor.fingerprint) {
            // `try_emplace` leaves an existing entry alone, so the minimum below settles repeats:
            // orders 5 and then 3 for one fingerprint leave 3, whichever comes first.
            auto [entry, added] =
                attachmentOrders.try_emplace(*descriptor.fingerprint, descriptor.attachmentOrder);
            entry->second = std::min(entry->second, descriptor.attachmentOrder);
        }
    }
    const auto attachmentOrder = [&](const PairedDevice& device) {
        const auto found = attachmentOrders.find(device.usbFingerprint);
        return found == attachmentOrders.end() ? std::numeric_limits<std::uint64_t>::max()
                                               : found->second;
    };

    std::vector<const PairedDevice*> candidates;
    for (const PairedDevice& device : devices) {
        // Only monitored devices that are attached right now can be chosen, and the preference
        // below picks among these alone.
        if (device.isMonitored && attachmentOrders.contains(device.usbFingerprint)) {
            candidates.push_back(&device);
        }
    }
    if (candidates.empty()) {
        return std::nullopt;
    }
    // A preferred identifier that no candidate has is not an error; the choice then falls through
    // to the ordering below.
    if (preferring) {
        for (const PairedDevice* candidate : candidates) {
            if (candidate->sidecarIdentifier == *preferring) {
                return *candidate;
            }
        }
    }
    const PairedDevice* best = candidates.front();
    for (const PairedDevice* candidate : candidates) {
        // Pairs compare by their first element and use the second only on a tie. A device with
        // attachment order 3 and pairing order 9 therefore beats one with 5 and 1, while two
        // devices sharing a fingerprint are told apart by pairing order. On a complete tie the
        // earlier candidate stays, since the comparison is strict.
        const auto key = [&](const PairedDevice* device) {
            return std::pair(attachmentOrder(*device), device->pairingOrder);
        };
        if (key(candidate) < key(best)) {
            best = candidate;
        }
    }
    return *best;
}

Json toJson(const PairedDevice& device) {
    Json object = Json::object();
    object["usbFingerprint"] = json::fromString(device.usbFingerprint);
    object["sidecarIdentifier"] = json::fromString(device.sidecarIdentifier);
    object["displayName"] = json::fromString(device.displayName);
    // Optional members are left out when empty, which the reader takes as absent.
    if (device.model) {
        object["model"] = json::fromString(*device.model);
    }
    object["isMonitored"] = device.isMonitored;
    object["transport"] = json::fromString(rawValue(device.transport));
    object["pairingOrder"] = device.pairingOrder;
    object["blankWhenInactive"] = device.blankWhenInactive;
    // Starting from an explicit array writes an empty list as [] and not as null.
    Json arrangements = Json::array();
    for (const DisplayArrangement& arrangement : device.arrangements) {
        arrangements.push_back(toJson(arrangement));
    }
    object["arrangements"] = std::move(arrangements);
    object["resetLayoutOnDisconnect"] = device.resetLayoutOnDisconnect;
    if (device.nextArrangementID) {
        object["nextArrangementID"] = json::fromUuid(*device.nextArrangementID);
    }
    Json ports = Json::object();
    // JSON keys are strings, so the port number is written in decimal and `readPortMap` parses it
    // back.
    for (const auto& [port, id] : device.arrangementIDsByPort) {
        ports[std::to_string(port)] = json::fromUuid(id);
    }
    object["arrangementIDsByPort"] = std::move(ports);
    if (device.standArrangementID) {
        object["standArrangementID"] = json::fromUuid(*device.standArrangementID);
    }
    return object;
}

std::optional<PairedDeviceReading> pairedDeviceFromJson(const Json& object) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    PairedDeviceReading reading;
    PairedDevice& device = reading.device;

    const auto fingerprint = required(object, "usbFingerprint", json::string);
    const auto identifier = required(object, "sidecarIdentifier", json::string);
    const auto name = required(object, "displayName", json::string);
    const auto model = readOptionalString(object, "model");
    const auto transportText = required(object, "transport", json::string);
    const auto transport =
        transportText ? sidecarTransportFromRawValue(*transportText) : std::nullopt;
    const auto pairingOrder = required(object, "pairingOrder", json::integer);
    // `model` is empty here only when the member exists and is no string; a device without a model
    // passes.
    if (!fingerprint || !identifier || !name || !model || !transport || !pairingOrder) {
        return std::nullopt;
    }
    device.usbFingerprint = *fingerprint;
    device.sidecarIdentifier = *identifier;
    device.displayName = *name;
    device.model = *model;
    device.transport = *transport;
    device.pairingOrder = *pairingOrder;

    if (const Json* stored = json::member(object, "arrangements")) {
        auto arrangements = readArrangements(*stored);
        // The flag is only ever raised, so a later part that reads well does not hide an earlier
        // loss.
        reading.droppedMalformedData |= !arrangements;
        if (arrangements) {
            // A readable arrangement with an invalid layout is removed by itself, without raising
            // the flag or affecting its neighbours.
            std::erase_if(*arrangements, [](const DisplayArrangement& arrangement) {
                return !arrangement.layout.isValid();
            });
            device.arrangements = std::move(*arrangements);
        }
    }
    // Collected after the invalid layouts are gone, so that no reference below can point to a
    // removed arrangement.
    std::set<QUuid> kept;
    for (const DisplayArrangement& arrangement : device.arrangements) {
        kept.insert(arrangement.id);
    }

    const Json* reset = json::member(object, "resetLayoutOnDisconnect");
    // More lenient than the two flags at the end: a value of the wrong type also counts as true
    // and does not reject the device.
    device.resetLayoutOnDisconnect = reset ? json::boolean(*reset).value_or(true) : true;
    device.nextArrangementID = readReference(object, "nextArrangementID", kept);
    if (const Json* stored = json::member(object, "arrangementIDsByPort")) {
        auto ports = readPortMap(*stored);
        reading.droppedMalformedData |= !ports;
        if (ports) {
            // With arrangements A and B stored and B's layout invalid, ports 1 to A and 2 to B
            // shrink to port 1 alone.
            std::erase_if(*ports, [&](const auto& entry) { return !kept.contains(entry.second); });
            device.arrangementIDsByPort = std::move(*ports);
        }
    }
    device.standArrangementID = readReference(object, "standArrangementID", kept);

    const auto monitored = readFlagDefaultingToTrue(object, "isMonitored");
    const auto blank = readFlagDefaultingToTrue(object, "blankWhenInactive");
    // A wrongly typed flag rejects the device even though everything else has been read by now.
    if (!monitored || !blank) {
        return std::nullopt;
    }
    device.isMonitored = *monitored;
    device.blankWhenInactive = *blank;
    return reading;
}

} // namespace velmora
