/*
 * Keeps network settings as one map from key to value and answers pattern queries over it. Both
 * setVPN and setValue go through apply, which compares new values with stored ones, keeps the
 * differences and posts one callback per watch concerned to the main loop. A watch is made through
 * a session but is held by the store until its Subscription is dropped. One mutex guards the
 * values, the faults, the session names and the list of watches.
 */
#include "system/simulated/SimulatedNetworkStore.h"

#include "support/MainLoop.h"

#include <QRegularExpression>

#include <algorithm>
#include <atomic>

namespace velmora {
namespace {

const QString wifiService = "8A1F6C2E-3B4D-4E5F-9A0B-1C2D3E4F5A6B";
const QString vpnService = "C4D5E6F7-0819-4A2B-8C3D-4E5F60718293";
const QString wifiInterface = "en0";
const QString tunnelInterface = "utun4";
const QString globalIPv4 = "State:/Network/Global/IPv4";
// Stays with Wi-Fi when the VPN comes up, because vpnValues moves the IPv4 primary alone.
const QString globalIPv6 = "State:/Network/Global/IPv6";

QString setupKey(const QString& service, const QString& entity) {
    return QString("Setup:/Network/Service/%1/%2").arg(service, entity);
}

QString serviceStateKey(const QString& service, const QString& entity) {
    return QString("State:/Network/Service/%1/%2").arg(service, entity);
}

// For en0 and IPv4 this gives State:/Network/Interface/en0/IPv4. The tunnel's key from here is
// also what isVPNOn looks up, so vpnValues has to go on writing it.
QString interfaceStateKey(const QString& interface, const QString& entity) {
    return QString("State:/Network/Interface/%1/%2").arg(interface, entity);
}

Value::Dictionary primary(const QString& service, const QString& interface) {
    return {{"PrimaryService", service}, {"PrimaryInterface", interface}};
}

/// Wi-Fi with an IPv4 address, and a link-local and a global IPv6 address.
Value::Dictionary wifiValues() {
    const Value ipv4Addresses = Value::Array{"192.0.2.23"};
    const Value ipv6Addresses = Value::Array{"fe80::1c2b:3a4d:5e6f:7081", "2001:db8:1::23"};
    const Value::Dictionary ipv4 = {{"Addresses", ipv4Addresses},
                                    {"SubnetMasks", Value::Array{"255.255.255.0"}}};
    // One prefix length for each address, in the same order.
    const Value::Dictionary ipv6 = {{"Addresses", ipv6Addresses},
                                    {"PrefixLength", Value::Array{64, 64}}};
    // The service's copy is taken before InterfaceName and Router go in, so the interface's own
    // entry keeps just addresses and masks.
    Value::Dictionary serviceIPv4 = ipv4;
    serviceIPv4["InterfaceName"] = wifiInterface;
    serviceIPv4["Router"] = "192.0.2.1";
    Value::Dictionary serviceIPv6 = ipv6;
    serviceIPv6["InterfaceName"] = wifiInterface;
    return {
        {setupKey(wifiService, "Interface"), Value::Dictionary{{"DeviceName", wifiInterface},
                                                               {"Hardware", "AirPort"},
                                                               {"Type", "Ethernet"},
                                                               {"UserDefinedName", "Wi-Fi"}}},
        {serviceStateKey(wifiService, "IPv4"), serviceIPv4},
        {serviceStateKey(wifiService, "IPv6"), serviceIPv6},
        {interfaceStateKey(wifiInterface, "IPv4"), ipv4},
        {interfaceStateKey(wifiInterface, "IPv6"), ipv6},
        {globalIPv4, primary(wifiService, wifiInterface)},
        {globalIPv6, primary(wifiService, wifiInterface)},
    };
}

/// A VPN service of an app's network extension: its tunnel, and the IPv4 route it takes over.
std::map<QString, Value> vpnValues(bool on) {
    const Value address = Value::Array{"198.51.100.2"};
    if (!on) {
        // The absent values make apply erase the three VPN keys, while the global key is handed
        // back to Wi-Fi rather than erased. On a freshly made store all four already equal what is
        // held, so switching the VPN off there tells no watch.
        return {{setupKey(vpnService, "Interface"), {}},
                {serviceStateKey(vpnService, "IPv4"), {}},
                {interfaceStateKey(tunnelInterface, "IPv4"), {}},
                {globalIPv4, primary(wifiService, wifiInterface)}};
    }
    // These are the same four keys that the branch above undoes. A key added here alone would stay
    // behind once the VPN goes down.
    return {
        {setupKey(vpnService, "Interface"),
         Value::Dictionary{{"Type", "VPN"}, {"SubType", "com.example.tunnel"}}},
        {serviceStateKey(vpnService, "IPv4"), Value::Dictionary{{"Addresses", address},
                                                                {"InterfaceName", tunnelInterface},
                                                                {"Router", "198.51.100.2"}}},
        {interfaceStateKey(tunnelInterface, "IPv4"),
         Value::Dictionary{{"Addresses", address}, {"DestAddresses", address}}},
        {globalIPv4, primary(vpnService, tunnelInterface)},
    };
}

} // namespace

/// Patterns match anywhere in a key, as the store's extended regular expressions do.
struct SimulatedNetworkStore::Watch {
    std::vector<QRegularExpression> patterns;
    // The texts as given, for watchedPatterns to report; matching uses the compiled patterns.
    QStringList patternTexts;
    std::function<void()> onChange;
    /// A notification is posted and has not run yet, so later changes join it.
    std::atomic<bool> pending = false;
    // Covers a callback that was already posted when the subscription was dropped: the posted task
    // reads this before it calls onChange.
    std::atomic<bool> cancelled = false;

    bool matches(const QString& key) const {
        return std::ranges::any_of(patterns, [&key](const QRegularExpression& pattern) {
            return pattern.match(key).hasMatch();
        });
    }
};

// Holds nothing but the store, so closing a session does not end its watches; dropping their
// Subscription does.
class SimulatedNetworkStore::Session : public NetworkStoreSession {
public:
    explicit Session(SimulatedNetworkStore& store) : store_(store) {}

    Subscription watch(const QStringList& patterns, std::function<void()> onChange) override {
        return store_.watch(patterns, std::move(onChange));
    }

private:
    SimulatedNetworkStore& store_;
};

SimulatedNetworkStore::SimulatedNetworkStore(MainLoop& loop) : loop_(loop), values_(wifiValues()) {}

SimulatedNetworkStore::~SimulatedNetworkStore() = default;

std::unique_ptr<NetworkStoreSession> SimulatedNetworkStore::openSession(const QString& name) {
    const std::lock_guard lock(mutex_);
    // A refused name is not recorded. A recorded one stays in the list after its session has
    // closed.
    if (faults_.refuseSession) {
        return nullptr;
    }
    sessionNames_ << name;
    return std::make_unique<Session>(*this);
}

// A Mac answers without a session too, through one of its own for the call.
Value SimulatedNetworkStore::copyValues(const NetworkStoreSession* /*session*/,
                                        const QStringList& patterns) {
    // Compiled before the mutex is taken, which keeps the time under the lock short. A key needs
    // to match just one of the patterns. With no patterns and no fault the answer is an empty
    // dictionary, not an absent value.
    std::vector<QRegularExpression> expressions;
    for (const QString& pattern : patterns) {
        expressions.emplace_back(pattern);
    }
    const std::lock_guard lock(mutex_);
    switch (faults_.copy) {
    case NetworkCopyFault::noAnswer:
        return {};
    case NetworkCopyFault::notDictionary:
        return Value::Array{};
    // This fault needs the real answer first and adds to it below.
    case NetworkCopyFault::unreadableValue:
    case NetworkCopyFault::none:
        break;
    }
    Value::Dictionary matching;
    for (const auto& [key, value] : values_) {
        const bool matches = std::ranges::any_of(expressions, [&key](const auto& expression) {
            return expression.match(key).hasMatch();
        });
        if (matches) {
            matching.emplace(key, value);
        }
    }
    if (faults_.copy == NetworkCopyFault::unreadableValue) {
        // Added whether or not the patterns match this key, so the caller meets a string where it
        // expects a dictionary even if it asked for something else.
        matching.emplace("State:/Network/Interface/utun9/IPv4", "unreadable");
    }
    return matching;
}

void SimulatedNetworkStore::setVPN(bool on) {
    apply(vpnValues(on));
}

bool SimulatedNetworkStore::isVPNOn() const {
    const std::lock_guard lock(mutex_);
    // Read from the values and not from a flag, so setting or removing this key through setValue
    // changes the answer too.
    return values_.contains(interfaceStateKey(tunnelInterface, "IPv4"));
}

void SimulatedNetworkStore::setValue(const QString& key, Value value) {
    apply({{key, std::move(value)}});
}

Value SimulatedNetworkStore::value(const QString& key) const {
    const std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    return found == values_.end() ? Value() : found->second;
}

void SimulatedNetworkStore::setFaults(NetworkStoreFaults faults) {
    const std::lock_guard lock(mutex_);
    // Replaces the whole set of faults. Watches already in force carry on, since refuseWatch is
    // read when a watch is made.
    faults_ = faults;
}

QStringList SimulatedNetworkStore::sessionNames() const {
    const std::lock_guard lock(mutex_);
    return sessionNames_;
}

std::vector<QStringList> SimulatedNetworkStore::watchedPatterns() const {
    const std::lock_guard lock(mutex_);
    std::vector<QStringList> patterns;
    for (const auto& watch : watches_) {
        patterns.push_back(watch->patternTexts);
    }
    return patterns;
}

void SimulatedNetworkStore::apply(const Changes& changes) {
    // Held for the whole batch, so a reader sees either none or all of the changes that belong
    // together, such as the four keys of setVPN.
    const std::lock_guard lock(mutex_);
    QStringList changed;
    for (const auto& [key, value] : changes) {
        const auto found = values_.find(key);
        const Value& current = found == values_.end() ? Value() : found->second;
        // A missing key counts as an absent value, so removing what is not there is no change
        // either. Switching the VPN on twice in a row tells the watches once.
        if (current == value) {
            continue;
        }
        if (value.isAbsent()) {
            // The iterator is valid here: had the key been missing, the absent value would have
            // equalled the current one and the loop would have moved on.
            values_.erase(found);
        } else {
            values_[key] = value;
        }
        changed << key;
    }
    for (const auto& watch : watches_) {
        const bool concerned = std::ranges::any_of(
            changed, [&watch](const QString& key) { return watch->matches(key); });
        // The exchange both tests and sets the flag. If a watch matches and its callback is still
        // waiting, that one run will serve this change as well, and no second one is posted.
        if (!concerned || watch->pending.exchange(true)) {
            continue;
        }
        // The task holds the watch weakly, so a waiting callback does not keep a dropped watch
        // alive.
        loop_.post([weak = std::weak_ptr(watch)] {
            const auto live = weak.lock();
            if (!live || live->cancelled) {
                return;
            }
            // Cleared before the callback runs. A change that arrives while onChange is reading
            // then posts a new run; cleared afterwards, that change could go untold.
            live->pending = false;
            live->onChange();
        });
    }
}

Subscription SimulatedNetworkStore::watch(const QStringList& patterns,
                                          std::function<void()> onChange) {
    const std::lock_guard lock(mutex_);
    if (faults_.refuseWatch) {
        // An empty Subscription is how the caller learns of the refusal; nothing has been
        // registered.
        return {};
    }
    auto watch = std::make_shared<Watch>();
    watch->patternTexts = patterns;
    watch->onChange = std::move(onChange);
    for (const QString& pattern : patterns) {
        watch->patterns.emplace_back(pattern);
    }
    watches_.push_back(watch);
    // Dropping the subscription locks the store's mutex, so the store has to be alive at that
    // point.
    return Subscription([this, watch] {
        const std::lock_guard lock(mutex_);
        watch->cancelled = true;
        std::erase(watches_, watch);
    });
}

} // namespace velmora
