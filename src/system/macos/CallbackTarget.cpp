#include "system/macos/CallbackTarget.h"

#include "system/macos/FoundationObjects.h"

#include <map>
#include <mutex>
#include <utility>

namespace velmora::macos {

struct CallbackTarget::Slot {
    /// Held while the function runs, so that dropping the target waits for that run. Recursive, as
    /// the function may drop its own target.
    std::recursive_mutex running;
    Function function;
    bool active = true;
};

namespace {

constexpr auto className = "VelmoraCallbackTarget";
constexpr auto actionName = "velmoraFire:";
constexpr auto observerName = "observeValueForKeyPath:ofObject:change:context:";

/// The slots of the objects that exist, by object. The objects carry no state of their own, so
/// that nothing of ours is freed by the runtime.
struct Slots {
    std::mutex mutex;
    std::map<id, std::shared_ptr<CallbackTarget::Slot>> byObject;

    static Slots& shared() {
        static Slots registry;
        return registry;
    }

    std::shared_ptr<CallbackTarget::Slot> find(id object) {
        const std::lock_guard lock(mutex);
        const auto found = byObject.find(object);
        return found == byObject.end() ? nullptr : found->second;
    }
};

void run(id self, id object) noexcept {
    const std::shared_ptr<CallbackTarget::Slot> slot = Slots::shared().find(self);
    if (!slot) {
        return;
    }
    const std::lock_guard lock(slot->running);
    if (slot->active) {
        slot->function(object);
    }
}

// The methods, with the receiver and the selector first as the runtime calls them.

void fire(id self, SEL /*selector*/, id object) noexcept {
    run(self, object);
}

void observeValue(id self, SEL /*selector*/, id /*keyPath*/, id object, id /*change*/,
                  void* /*context*/) noexcept {
    run(self, object);
}

Class targetClass() {
    static const Class type = [] {
        if (const Class existing = objc_getClass(className)) {
            return existing;
        }
        const Class made = objc_allocateClassPair(objc_getClass("NSObject"), className, 0);
        class_addMethod(made, selector(actionName), reinterpret_cast<IMP>(&fire), "v24@0:8@16");
        class_addMethod(made, selector(observerName), reinterpret_cast<IMP>(&observeValue),
                        "v48@0:8@16@24@32^v40");
        objc_registerClassPair(made);
        return made;
    }();
    return type;
}

} // namespace

CallbackTarget::CallbackTarget(Function function) : slot_(std::make_shared<Slot>()) {
    slot_->function = std::move(function);
    const id allocated = send<id()>(asObject(targetClass()), "alloc");
    object_ = ObjcRef::adopt(send<id()>(allocated, "init"));
    Slots& registry = Slots::shared();
    const std::lock_guard lock(registry.mutex);
    registry.byObject.emplace(object_.get(), slot_);
}

CallbackTarget::~CallbackTarget() {
    Slots& registry = Slots::shared();
    {
        const std::lock_guard lock(registry.mutex);
        registry.byObject.erase(object_.get());
    }
    const std::lock_guard lock(slot_->running);
    slot_->active = false;
}

SEL CallbackTarget::action() {
    return selector(actionName);
}

SEL CallbackTarget::keyValueObserver() {
    return selector(observerName);
}

} // namespace velmora::macos
