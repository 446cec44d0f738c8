#pragma once

#include "system/macos/api/IOKit.h"

#include <utility>

namespace velmora::macos {

/// An IOKit object (a service, a registry entry or an iterator) that we own a reference to. IOKit
/// hands out owned references only: from iterators, lookups and notifications alike.
class IOObject {
public:
    IOObject() = default;
    explicit IOObject(io_object_t object) : object_(object) {}
    IOObject(const IOObject&) = delete;
    IOObject& operator=(const IOObject&) = delete;
    IOObject(IOObject&& other) noexcept : object_(std::exchange(other.object_, ioObjectNull)) {}
    IOObject& operator=(IOObject&& other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~IOObject() {
        if (object_ != ioObjectNull) {
            IOObjectRelease(object_);
        }
    }

    io_object_t get() const { return object_; }
    explicit operator bool() const { return object_ != ioObjectNull; }

private:
    io_object_t object_ = ioObjectNull;
};

} // namespace velmora::macos
