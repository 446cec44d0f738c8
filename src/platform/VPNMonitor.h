#pragma once

#include "support/Subscription.h"
#include "support/Value.h"

#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class NetworkStore;
class NetworkStoreSession;

/// Tells whether a VPN is up, from the network configuration store, and reports each change of
/// that answer. Main thread.
class VPNMonitor {
public:
    /// The store keys that describe network services, tunnel interfaces and the global IPv6 state.
    static const QStringList& watchedPatterns();

    /// Whether a VPN service or a tunnel interface holds a routable address in `snapshot`, the
    /// store's values for `watchedPatterns()`.
    static bool isVPNActive(const Value::Dictionary& snapshot);

    explicit VPNMonitor(NetworkStore& store);
    ~VPNMonitor();
    VPNMonitor(const VPNMonitor&) = delete;
    VPNMonitor& operator=(const VPNMonitor&) = delete;

    /// Opens a session, watches the store and evaluates it. Does nothing while started. Without a
    /// session or a watch the answer is still evaluated once, and a later start tries again.
    void start();
    /// Evaluates the store now. An unreadable answer changes nothing.
    void refresh();
    /// Stops watching and closes the session; the answer and `onChange` stay.
    void stop();

    bool isStarted() const { return static_cast<bool>(notifications_); }
    /// The last answer; false until one was read.
    bool isConnected() const { return isConnected_; }

    /// Called with the new answer each time it changes.
    std::function<void(bool)> onChange;

private:
    NetworkStore& networkStore_;
    // Declared before the watch, which must end first.
    std::unique_ptr<NetworkStoreSession> session_;
    Subscription notifications_;
    bool isConnected_ = false;
};

using IPv4Address = std::array<std::uint8_t, 4>;
using IPv6Address = std::array<std::uint8_t, 16>;

/// Four decimal numbers of 0 to 255 separated by dots, without leading zeros or anything else:
/// none of the short, octal or hexadecimal forms.
std::optional<IPv4Address> parseIPv4Address(QStringView text);
/// Eight groups of one to four hexadecimal digits, at most one run of them written as "::", the
/// last two optionally as an IPv4 address; no zone, prefix length, brackets or blanks.
std::optional<IPv6Address> parseIPv6Address(QStringView text);

} // namespace velmora
