#pragma once

#include "system/NetworkStore.h"
#include "system/macos/CFRef.h"
#include "system/macos/api/SystemConfiguration.h"

namespace velmora::macos {

/// A session with SystemConfiguration's dynamic store. A session has one set of notification keys,
/// so it has one watch at a time: another is refused while the first is kept.
class MacNetworkStoreSession : public NetworkStoreSession {
public:
    /// Null when the store refuses.
    static std::unique_ptr<MacNetworkStoreSession> open(const QString& name);

    SCDynamicStoreRef store() const { return store_.get(); }
    Subscription watch(const QStringList& patterns, std::function<void()> onChange) override;

private:
    MacNetworkStoreSession() = default;

    static void changed(SCDynamicStoreRef store, CFArrayRef changedKeys, void* info);

    CFRef<SCDynamicStoreRef> store_;
    std::function<void()> onChange_;
    bool watching_ = false;
};

class MacNetworkStore : public NetworkStore {
public:
    std::unique_ptr<NetworkStoreSession> openSession(const QString& name) override;
    Value copyValues(const NetworkStoreSession* session, const QStringList& patterns) override;
};

} // namespace velmora::macos
