#pragma once

#include "support/Interface.h"
#include "support/Subscription.h"
#include "support/Value.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace velmora {

/// A session with the network configuration store. Keys are named by regular expressions.
class NetworkStoreSession : public Interface {
public:
    /// `onChange` runs on the main thread when a matching key changes. The subscription must be
    /// dropped before the session.
    virtual Subscription watch(const QStringList& patterns, std::function<void()> onChange) = 0;
};

/// The network configuration store. Main thread.
class NetworkStore : public Interface {
public:
    /// Null when the system refuses.
    virtual std::unique_ptr<NetworkStoreSession> openSession(const QString& name) = 0;
    /// The matching keys with their values, asked through `session`, which may be null.
    virtual Value copyValues(const NetworkStoreSession* session, const QStringList& patterns) = 0;
};

} // namespace velmora
