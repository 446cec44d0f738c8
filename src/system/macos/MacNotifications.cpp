#include "system/macos/MacNotifications.h"

#include "system/macos/AutoreleasePool.h"
#include "system/macos/Block.h"
#include "system/macos/CallbackTarget.h"
#include "system/macos/FoundationObjects.h"
#include "system/macos/api/Foundation.h"

#include <memory>
#include <mutex>
#include <utility>

namespace velmora::macos {
namespace {

/// One observer, shared with the block that the centre keeps.
struct Observer {
    explicit Observer(std::function<void()> function) : function(std::move(function)) {}

    /// Held while the function runs, so that dropping the observer waits for a run on another
    /// thread. Recursive, as the function may drop its own subscription.
    std::recursive_mutex running;
    std::function<void()> function;
    bool active = true;

    void run() {
        const std::lock_guard lock(running);
        if (active) {
            function();
        }
    }

    void stop() {
        const std::lock_guard lock(running);
        active = false;
    }
};

id defaultCenter() {
    return send<id()>(classNamed("NSNotificationCenter"), "defaultCenter");
}

id workspaceCenter() {
    return send<id()>(send<id()>(classNamed("NSWorkspace"), "sharedWorkspace"),
                      "notificationCenter");
}

id distributedCenter() {
    return send<id()>(classNamed("NSDistributedNotificationCenter"), "defaultCenter");
}

/// A block observer on `center`, run on `queue`, or on the posting thread for nil.
Subscription observeWithBlock(id center, const QString& name, id queue,
                              std::shared_ptr<Observer> observer) {
    const Block<void(id)> block([observer](id /*notification*/) { observer->run(); });
    const ObjcRef token = ObjcRef::retain(send<id(id, id, id, id)>(
        center, "addObserverForName:object:queue:usingBlock:", nsString(name).get(), nullptr, queue,
        block.get()));
    const ObjcRef keptCenter = ObjcRef::retain(center);
    return Subscription([keptCenter, token, observer] {
        send<void(id)>(keptCenter.get(), "removeObserver:", token.get());
        observer->stop();
    });
}

/// An observer by selector, which alone can ask for immediate delivery.
Subscription observeDistributed(const QString& name, std::shared_ptr<Observer> observer) {
    auto target =
        std::make_shared<CallbackTarget>([observer](id /*notification*/) { observer->run(); });
    const ObjcRef center = ObjcRef::retain(distributedCenter());
    const ObjcRef nsName = nsString(name);
    send<void(id, SEL, id, id, unsigned long)>(
        center.get(), "addObserver:selector:name:object:suspensionBehavior:", target->get(),
        CallbackTarget::action(), nsName.get(), nullptr,
        NSNotificationSuspensionBehaviorDeliverImmediately);
    return Subscription([center, nsName, target, observer] {
        send<void(id, id, id)>(center.get(), "removeObserver:name:object:", target->get(),
                               nsName.get(), nullptr);
        observer->stop();
    });
}

} // namespace

Subscription MacNotifications::observe(Center center, const QString& name,
                                       std::function<void()> observer) {
    const AutoreleasePool pool;
    auto shared = std::make_shared<Observer>(std::move(observer));
    switch (center) {
    case Center::process:
        return observeWithBlock(defaultCenter(), name, nullptr, std::move(shared));
    case Center::workspace:
        return observeWithBlock(workspaceCenter(), name,
                                send<id()>(classNamed("NSOperationQueue"), "mainQueue"),
                                std::move(shared));
    case Center::distributed:
        return observeDistributed(name, std::move(shared));
    }
    return {};
}

} // namespace velmora::macos
