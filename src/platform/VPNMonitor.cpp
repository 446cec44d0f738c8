/*
 * Decides whether a VPN is up from values copied out of the system's network configuration store,
 * and calls back when the answer changes. start() opens a session and a watch; each notification
 * runs refresh(), which copies the watched keys afresh, checks their shape and hands them to
 * isVPNActive(). There qualifies() judges one entry at a time, looking up other entries of the
 * same snapshot to recognise a VPN service or the primary IPv6 interface. The address parsers at
 * the end turn stored text into bytes, so that addresses such as loopback and link-local can be
 * ruled out.
 */
#include "platform/VPNMonitor.h"

#include "system/NetworkStore.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <ranges>
#include <vector>

namespace velmora {
namespace {

const QString globalIPv6Key = "State:/Network/Global/IPv6";

/// The parts of a key State:/Network/<kind>/<id>/IPv4 or …/IPv6 that the decision reads.
struct AddressKey {
    QString kind;
    QString id;
    bool isIPv6 = false;
};

// State:/Network/Service/ABC/IPv4 gives five pieces, of which the third is the kind and the fourth
// the id. State:/Network/Global/IPv6 gives only four and is refused, so the global entry is never
// judged as an address holder itself.
std::optional<AddressKey> addressKey(const QString& key) {
    const bool isIPv4 = key.endsWith("/IPv4");
    const bool isIPv6 = key.endsWith("/IPv6");
    if (!isIPv4 && !isIPv6) {
        return std::nullopt;
    }
    static constexpr qsizetype pieceCount = 5;
    const QStringList pieces = key.split(u'/', Qt::SkipEmptyParts);
    if (pieces.size() != pieceCount || pieces[0] != "State:" || pieces[1] != "Network") {
        return std::nullopt;
    }
    return AddressKey{.kind = pieces[2], .id = pieces[3], .isIPv6 = isIPv6};
}

/// Nothing unless every element is a string.
std::optional<QStringList> stringList(const Value& value) {
    const Value::Array* array = value.asArray();
    if (!array) {
        return std::nullopt;
    }
    QStringList strings;
    for (const Value& element : *array) {
        auto string = element.asString();
        if (!string) {
            return std::nullopt;
        }
        strings << std::move(*string);
    }
    return strings;
}

// Falls back to one shared absent value, so callers can read a field without testing for the key
// first. A found entry is referenced inside the snapshot, which must outlive it.
const Value& entry(const Value::Dictionary& snapshot, const QString& key) {
    static const Value absent;
    const auto found = snapshot.find(key);
    return found == snapshot.end() ? absent : found->second;
}

// PPP counts only with the subtype L2TP, as it also serves plain links such as PPPoE. Without an
// Interface entry the type equals none of the names, and the State: keys decide.
bool isVPNService(const Value::Dictionary& snapshot, const QString& serviceID) {
    const QString service = "/Network/Service/" + serviceID;
    const Value& interface = entry(snapshot, "Setup:" + service + "/Interface");
    const auto type = interface["Type"].asString();
    if (type == "VPN" || type == "IPSec") {
        return true;
    }
    if (type == "PPP" && interface["SubType"].asString() == "L2TP") {
        return true;
    }
    // Some VPN services publish only their own state.
    return snapshot.contains("State:" + service + "/VPN") ||
           snapshot.contains("State:" + service + "/IPSec");
}

bool isTunnelInterface(const std::optional<QString>& name) {
    static const QRegularExpression tunnel("^(utun|tun|ipsec)[0-9]+$");
    return name && tunnel.match(*name).hasMatch();
}

bool isPrimaryIPv6Interface(const Value::Dictionary& snapshot,
                            const std::optional<QString>& interfaceName) {
    const auto primary = entry(snapshot, globalIPv6Key)["PrimaryInterface"].asString();
    // Tests that there is a primary first, since two empty optionals compare equal.
    return primary && primary == interfaceName;
}

/// Not the unspecified address, nor link-local, loopback or multicast.
bool isRoutable(const IPv4Address& address) {
    static constexpr std::uint8_t loopbackNet = 127;
    static constexpr std::uint8_t linkLocalNet[] = {169, 254};
    static constexpr std::uint8_t multicastBits = 0xE0;
    static constexpr std::uint8_t multicastMask = 0xF0;
    const bool isUnspecified = std::ranges::all_of(address, [](auto byte) { return byte == 0; });
    const bool isLinkLocal = address[0] == linkLocalNet[0] && address[1] == linkLocalNet[1];
    const bool isMulticast = (address[0] & multicastMask) == multicastBits;
    return !isUnspecified && !isLinkLocal && address[0] != loopbackNet && !isMulticast;
}

bool isRoutable(const IPv6Address& address) {
    static constexpr std::uint8_t multicastByte = 0xFF;
    static constexpr std::uint8_t linkLocalBits[] = {0xFE, 0x80};
    static constexpr std::uint8_t linkLocalMask = 0xC0;
    const bool zeroUpToLast = std::ranges::all_of(address | std::views::take(address.size() - 1),
                                                  [](auto byte) { return byte == 0; });
    const bool isUnspecified = zeroUpToLast && address.back() == 0;
    const bool isLoopback = zeroUpToLast && address.back() == 1;
    // Link-local is fe80::/10, so only the top two bits of the second byte count: 0xBF & 0xC0 is
    // 0x80 and matches, 0xC0 does not.
    const bool isLinkLocal =
        address[0] == linkLocalBits[0] && (address[1] & linkLocalMask) == linkLocalBits[1];
    return !isUnspecified && !isLoopback && !isLinkLocal && address[0] != multicastByte;
}

bool holdsRoutableAddress(const QStringList& addresses, bool isIPv6) {
    return std::ranges::any_of(addresses, [isIPv6](const QString& text) {
        if (isIPv6) {
            const auto address = parseIPv6Address(text);
            return address && isRoutable(*address);
        }
        const auto address = parseIPv4Address(text);
        return address && isRoutable(*address);
    });
}

bool qualifies(const Value::Dictionary& snapshot, const QString& key, const Value& value) {
    const auto parts = addressKey(key);
    if (!parts) {
        return false;
    }
    const auto addresses = stringList(value["Addresses"]);
    if (!addresses) {
        return false;
    }
    const bool isService = parts->kind == "Service";
    // An Interface key carries the interface's name as its id, whereas a service names its
    // interface in a field, which may be absent.
    const std::optional<QString> interfaceName =
        isService ? value["InterfaceName"].asString() : std::optional(parts->id);
    const bool isVPN = isService && isVPNService(snapshot, parts->id);
    // A service of another type still counts when it runs over a tunnel: one on utun3 goes on, one
    // on en0 stops here, as does one without an interface name.
    if (!isVPN && !isTunnelInterface(interfaceName)) {
        return false;
    }
    // An IPv6 tunnel that is no VPN service may carry only local traffic unless it is primary.
    if (parts->isIPv6 && !isVPN && !isPrimaryIPv6Interface(snapshot, interfaceName)) {
        return false;
    }
    return holdsRoutableAddress(*addresses, parts->isIPv6);
}

/// A dictionary of dictionaries, else nothing.
const Value::Dictionary* readableSnapshot(const Value& answer) {
    const Value::Dictionary* snapshot = answer.asDictionary();
    if (!snapshot) {
        return nullptr;
    }
    // One entry of another type makes the whole answer unreadable. An empty dictionary passes, and
    // isVPNActive() then answers false.
    const bool allDictionaries = std::ranges::all_of(
        *snapshot, [](const auto& pair) { return pair.second.asDictionary() != nullptr; });
    return allDictionaries ? snapshot : nullptr;
}

} // namespace

// The watch and the copy share this list, so a change to a key that the decision reads triggers a
// new evaluation. A key newly read by qualifies() or its helpers has to be matched here too.
const QStringList& VPNMonitor::watchedPatterns() {
    static const QStringList patterns = {
        "Setup:/Network/Service/[^/]+/Interface$",
        "State:/Network/Service/[^/]+/(IPv4|IPv6|VPN|IPSec)$",
        "State:/Network/Interface/(utun|tun|ipsec)[0-9]+/IPv[46]$",
        "State:/Network/Global/IPv6$",
    };
    return patterns;
}

bool VPNMonitor::isVPNActive(const Value::Dictionary& snapshot) {
    return std::ranges::any_of(snapshot, [&snapshot](const auto& pair) {
        return qualifies(snapshot, pair.first, pair.second);
    });
}

VPNMonitor::VPNMonitor(NetworkStore& store) : networkStore_(store) {}

// Defined here because the header only declares NetworkStoreSession, and deleting it through
// std::unique_ptr needs the complete type.
VPNMonitor::~VPNMonitor() = default;

void VPNMonitor::start() {
    if (isStarted()) {
        return;
    }
    session_ = networkStore_.openSession(QCoreApplication::applicationName());
    if (session_) {
        // Set up before the first reading, so that a change between the two is not missed. The
        // callback holds this, so the subscription must not outlive the monitor.
        notifications_ = session_->watch(watchedPatterns(), [this] { refresh(); });
    }
    refresh();
}

void VPNMonitor::refresh() {
    const Value answer = networkStore_.copyValues(session_.get(), watchedPatterns());
    const Value::Dictionary* snapshot = readableSnapshot(answer);
    if (!snapshot) {
        return;
    }
    const bool connected = isVPNActive(*snapshot);
    if (connected == isConnected_) {
        return;
    }
    // Stored before the call, so that a handler reading isConnected() sees the new answer. As the
    // field starts out false, a first answer of false is not reported.
    isConnected_ = connected;
    if (onChange) {
        onChange(connected);
    }
}

void VPNMonitor::stop() {
    // The watch goes first, as it relies on the session. An empty subscription also makes
    // isStarted() false, so start() works again.
    notifications_ = Subscription();
    session_.reset();
}

namespace {

constexpr int decimal = 10;
constexpr int hexadecimal = 16;

int digitValue(char16_t code, int radix) {
    if (code >= u'0' && code <= u'9') {
        return code - u'0';
    }
    if (radix == hexadecimal && code >= u'a' && code <= u'f') {
        return code - u'a' + decimal;
    }
    if (radix == hexadecimal && code >= u'A' && code <= u'F') {
        return code - u'A' + decimal;
    }
    return -1;
}

/// All of `text` as a number of one to `maximumDigits` digits. A decimal number has no leading
/// zero, which some parsers would read as octal.
std::optional<unsigned> parseNumber(QStringView text, int radix, qsizetype maximumDigits) {
    if (text.isEmpty() || text.size() > maximumDigits) {
        return std::nullopt;
    }
    if (radix == decimal && text.size() > 1 && text.front() == u'0') {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const QChar character : text) {
        const int digit = digitValue(character.unicode(), radix);
        if (digit < 0) {
            return std::nullopt;
        }
        // The digit limit keeps this from overflowing: callers allow three decimal or four
        // hexadecimal digits, at most 999 or 65535. In base 16, 1f gives 1 * 16 + 15 = 31.
        value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(digit);
    }
    return value;
}

using Groups = std::vector<std::uint16_t>;

/// The groups of one side of an IPv6 address's "::". Only the final side may end in an IPv4
/// address.
std::optional<Groups> parseIPv6Groups(QStringView text, bool isFinal) {
    static constexpr qsizetype groupDigits = 4;
    static constexpr unsigned byteBits = 8;
    Groups groups;
    // Nothing on one side of "::" is valid and means no groups, whereas split() would give one
    // empty piece, which parseNumber() refuses.
    if (text.isEmpty()) {
        return groups;
    }
    const auto pieces = text.split(u':');
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        const QStringView piece = pieces[index];
        const bool isLast = index + 1 == pieces.size();
        if (isFinal && isLast && piece.contains(u'.')) {
            const auto ipv4 = parseIPv4Address(piece);
            if (!ipv4) {
                return std::nullopt;
            }
            groups.push_back(static_cast<std::uint16_t>(((*ipv4)[0] << byteBits) | (*ipv4)[1]));
            groups.push_back(static_cast<std::uint16_t>(((*ipv4)[2] << byteBits) | (*ipv4)[3]));
            continue;
        }
        const auto group = parseNumber(piece, hexadecimal, groupDigits);
        if (!group) {
            return std::nullopt;
        }
        groups.push_back(static_cast<std::uint16_t>(*group));
    }
    return groups;
}

} // namespace

std::optional<IPv4Address> parseIPv4Address(QStringView text) {
    static constexpr qsizetype byteDigits = 3;
    static constexpr unsigned maximumByte = 255;
    const auto pieces = text.split(u'.');
    IPv4Address address{};
    // Ensures that the loop can index four pieces. An empty piece, as in 1..2.3, passes this count
    // and is refused by parseNumber().
    if (static_cast<std::size_t>(pieces.size()) != address.size()) {
        return std::nullopt;
    }
    for (std::size_t index = 0; index < address.size(); ++index) {
        const auto number = parseNumber(pieces[static_cast<qsizetype>(index)], decimal, byteDigits);
        if (!number || *number > maximumByte) {
            return std::nullopt;
        }
        address[index] = static_cast<std::uint8_t>(*number);
    }
    return address;
}

std::optional<IPv6Address> parseIPv6Address(QStringView text) {
    static constexpr std::size_t groupCount = 8;
    static constexpr unsigned byteBits = 8;
    static constexpr unsigned byteMask = 0xFF;

    const qsizetype gap = text.indexOf(u"::");
    // Searching from gap + 1 rather than gap + 2 also catches the overlapping pair in ":::".
    if (gap >= 0 && text.indexOf(u"::", gap + 1) >= 0) {
        return std::nullopt;
    }
    // Without "::" the whole text is the head and the tail is empty. With it only the tail is
    // final, so an IPv4 address before the gap is refused.
    const auto head = parseIPv6Groups(gap < 0 ? text : text.first(gap), gap < 0);
    const auto tail = parseIPv6Groups(gap < 0 ? QStringView() : text.sliced(gap + 2), true);
    if (!head || !tail) {
        return std::nullopt;
    }
    const std::size_t written = head->size() + tail->size();
    // "::" stands for at least one group of zeros.
    if (gap < 0 ? written != groupCount : written >= groupCount) {
        return std::nullopt;
    }
    Groups groups = *head;
    // Pads the head with zeros up to where the tail begins: 2001:db8::1 has a head of two groups,
    // widened to seven, and its tail fills the eighth. The count check above ensures that this
    // never cuts the head.
    groups.resize(groupCount - tail->size(), 0);
    groups.insert(groups.end(), tail->begin(), tail->end());
    IPv6Address address{};
    for (std::size_t index = 0; index < groupCount; ++index) {
        address[2 * index] = static_cast<std::uint8_t>(groups[index] >> byteBits);
        address[2 * index + 1] = static_cast<std::uint8_t>(groups[index] & byteMask);
    }
    return address;
}

} // namespace velmora
