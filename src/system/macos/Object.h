#pragma once

#include "system/macos/Message.h"

#include <utility>

namespace velmora::macos {

/// An object that we own a reference to, released when the last copy goes. An object that we only
/// borrow is a plain `id`: the result of a message not named alloc, new, copy or mutableCopy, which
/// lives as long as its autorelease pool or its owner.
class ObjcRef {
public:
    ObjcRef() = default;
    /// Takes over a reference that is ours already: the result of alloc, new, copy or mutableCopy.
    static ObjcRef adopt(id object) { return ObjcRef(object); }
    /// Takes a reference of our own to a borrowed object.
    static ObjcRef retain(id object) { return ObjcRef(retained(object)); }

    ObjcRef(const ObjcRef& other) : object_(retained(other.object_)) {}
    ObjcRef(ObjcRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ObjcRef& operator=(ObjcRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~ObjcRef() { release(object_); }

    id get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    /// Gives up our reference, to a callee that consumes it.
    id take() { return std::exchange(object_, nullptr); }

private:
    explicit ObjcRef(id object) : object_(object) {}

    // Through messages rather than the runtime's shortcuts, which only a Mac's runtime has.
    static id retained(id object) {
        static const SEL name = selector("retain");
        return send<id()>(object, name);
    }
    static void release(id object) {
        static const SEL name = selector("release");
        send<void()>(object, name);
    }

    id object_ = nullptr;
};

/// Whether `object` is an instance of the class called `className` or of a subclass; false for
/// nil and for a class that is not loaded.
inline bool isKindOfClass(id object, const char* className) {
    const Class type = objc_getClass(className);
    return type && send<BOOL(id)>(object, "isKindOfClass:", asObject(type));
}

} // namespace velmora::macos
