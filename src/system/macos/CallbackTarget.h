#pragma once

#include "system/macos/Object.h"
#include "system/macos/api/ObjcRuntime.h"

#include <functional>
#include <memory>

namespace velmora::macos {

/// An object that AppKit and Foundation can message, for the places where they take an object and
/// a selector rather than a block: the target of a control's action, an observer of distributed
/// notifications, an observer of key-value changes. Each of those messages runs one function of
/// ours with the object that the message names: the sender, the notification, the observed object.
///
/// Once this is dropped, messages still on their way to the object do nothing, and a run under way
/// on another thread is waited for. Drop it only after taking it back from whoever messages it.
class CallbackTarget {
public:
    using Function = std::function<void(id object)>;

    explicit CallbackTarget(Function function);
    ~CallbackTarget();
    CallbackTarget(const CallbackTarget&) = delete;
    CallbackTarget& operator=(const CallbackTarget&) = delete;

    /// The object, ours as long as this lives.
    id get() const { return object_.get(); }

    /// The action, or the observer's method: `-velmoraFire:(id)object`.
    static SEL action();
    /// The method that key-value observing calls, whose object is the one observed.
    static SEL keyValueObserver();

    struct Slot;

private:
    ObjcRef object_;
    std::shared_ptr<Slot> slot_;
};

} // namespace velmora::macos
