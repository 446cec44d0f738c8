#pragma once

#include "system/NetworkStore.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace velmora {

class MainLoop;

/// How the simulated store answers a copy of its values.
enum class NetworkCopyFault {
    none,
    /// No answer at all.
    noAnswer,
    /// An answer that is not a dictionary.
    notDictionary,
    /// A dictionary with one value that is not a dictionary among the real ones.
    unreadableValue,
};

/// What the simulated store refuses, from now until it is told otherwise.
struct NetworkStoreFaults {
    bool refuseSession = false;
    /// Setting a session's notification keys, or making its run-loop source, fails.
    bool refuseWatch = false;
    NetworkCopyFault copy = NetworkCopyFault::none;
};

/// The network configuration store of the simulated Mac: its keys and dictionary values as a
/// Mac's dynamic store holds them. It starts with Wi-Fi on en0 as the primary service.
///
/// A change of values tells each watch whose patterns match a changed key, once for all that
/// changed together, on the main thread as a run-loop source would. It records the name of every
/// session that was opened and the patterns of the watches in force.
///
/// Everything may be called from any thread. It outlives its sessions.
class SimulatedNetworkStore : public NetworkStore {
public:
    explicit SimulatedNetworkStore(MainLoop& loop);
    ~SimulatedNetworkStore() override;

    std::unique_ptr<NetworkStoreSession> openSession(const QString& name) override;
    Value copyValues(const NetworkStoreSession* session, const QStringList& patterns) override;

    /// Brings a VPN service up on the tunnel interface utun4, with an address and the primary
    /// IPv4 route, or takes it down again.
    void setVPN(bool on);
    bool isVPNOn() const;

    /// Sets or, with an absent value, removes one key, as a Mac's own services do.
    void setValue(const QString& key, Value value);
    Value value(const QString& key) const;

    void setFaults(NetworkStoreFaults faults);
    QStringList sessionNames() const;
    /// The patterns of each watch in force, in the order they were made.
    std::vector<QStringList> watchedPatterns() const;

private:
    class Session;
    struct Watch;
    using Changes = std::map<QString, Value>;

    /// Applies `changes` and tells the watches of the keys that really changed.
    void apply(const Changes& changes);
    Subscription watch(const QStringList& patterns, std::function<void()> onChange);

    MainLoop& loop_;
    mutable std::mutex mutex_;
    Value::Dictionary values_;
    NetworkStoreFaults faults_;
    QStringList sessionNames_;
    std::vector<std::shared_ptr<Watch>> watches_;
};

} // namespace velmora
