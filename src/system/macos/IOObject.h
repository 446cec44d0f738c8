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
    IOObject(IOObject&& other) noexcept : object_(std::exchange(other.object_, IO_OBJECT_NULL)) {}
    IOObject& operator=(IOObject&& other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~IOObject() {
        if (object_ != IO_OBJECT_NULL) {
            IOObjectRelease(object_);
        }
    }

    io_object_t get() const { return object_; }
    explicit operator bool() const { return object_ != IO_OBJECT_NULL; }

private:
    io_object_t object_ = IO_OBJECT_NULL;
};

} // namespace velmora::macos
