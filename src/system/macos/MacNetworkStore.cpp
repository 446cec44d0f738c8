#include "system/macos/MacNetworkStore.h"

#include "system/macos/CFValue.h"
#include "system/macos/MainRunLoop.h"

namespace velmora::macos {

std::unique_ptr<MacNetworkStoreSession> MacNetworkStoreSession::open(const QString& name) {
    // The store keeps the session as its callback's context without retaining it.
    std::unique_ptr<MacNetworkStoreSession> session(new MacNetworkStoreSession());
    SCDynamicStoreContext context{.version = 0, .info = session.get()};
    session->store_ = CFRef<SCDynamicStoreRef>::adopt(
        SCDynamicStoreCreate(kCFAllocatorDefault, toCFString(name).get(), &changed, &context));
    return session->store_ ? std::move(session) : nullptr;
}

Subscription MacNetworkStoreSession::watch(const QStringList& patterns,
                                           std::function<void()> onChange) {
    if (watching_ ||
        !SCDynamicStoreSetNotificationKeys(store_.get(), nullptr, toCFArray(patterns).get())) {
        return {};
    }
    auto source = CFRef<CFRunLoopSourceRef>::adopt(
        SCDynamicStoreCreateRunLoopSource(kCFAllocatorDefault, store_.get(), 0));
    if (!source) {
        SCDynamicStoreSetNotificationKeys(store_.get(), nullptr, nullptr);
        return {};
    }
    onChange_ = std::move(onChange);
    watching_ = true;
    auto added = std::make_shared<MainRunLoopSource>(std::move(source));
    return Subscription([this, added]() mutable {
        added.reset();
        SCDynamicStoreSetNotificationKeys(store_.get(), nullptr, nullptr);
        onChange_ = nullptr;
        watching_ = false;
    });
}

void MacNetworkStoreSession::changed(SCDynamicStoreRef /*store*/, CFArrayRef /*changedKeys*/,
                                     void* info) {
    auto& session = *static_cast<MacNetworkStoreSession*>(info);
    if (session.onChange_) {
        session.onChange_();
    }
}

std::unique_ptr<NetworkStoreSession> MacNetworkStore::openSession(const QString& name) {
    return MacNetworkStoreSession::open(name);
}

Value MacNetworkStore::copyValues(const NetworkStoreSession* session, const QStringList& patterns) {
    const auto* own = dynamic_cast<const MacNetworkStoreSession*>(session);
    const auto values = CFRef<CFDictionaryRef>::adopt(SCDynamicStoreCopyMultiple(
        own ? own->store() : nullptr, nullptr, toCFArray(patterns).get()));
    return toValue(values.get());
}

} // namespace velmora::macos
