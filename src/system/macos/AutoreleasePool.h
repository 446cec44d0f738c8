#pragma once

#include "system/macos/RuntimeSeam.h"

namespace velmora::macos {

/// Collects the objects autoreleased while it lives, and releases them when it goes. Work that
/// sends messages on a thread other than the main one keeps one for as long as it runs, and so
/// does each message to a private class. Pools nest on each thread.
class [[nodiscard]] AutoreleasePool {
public:
    AutoreleasePool() : pool_(pushAutoreleasePool()) {}
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;
    ~AutoreleasePool() { popAutoreleasePool(pool_); }

private:
    void* const pool_;
};

} // namespace velmora::macos
