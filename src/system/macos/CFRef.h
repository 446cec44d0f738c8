#pragma once

#include "system/macos/api/CoreFoundation.h"

#include <utility>

namespace velmora::macos {

/// A CoreFoundation object that we own a reference to, released when the last copy goes. Functions
/// named Create or Copy give a reference that is ours (`adopt`); the others lend one (`retain`
/// takes one of our own, a plain reference only borrows).
template <typename Ref>
class CFRef {
public:
    CFRef() = default;
    static CFRef adopt(Ref ref) { return CFRef(ref); }
    static CFRef retain(Ref ref) {
        if (ref) {
            CFRetain(ref);
        }
        return CFRef(ref);
    }

    CFRef(const CFRef& other) : CFRef(retain(other.ref_).take()) {}
    CFRef(CFRef&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
    CFRef& operator=(CFRef other) noexcept {
        std::swap(ref_, other.ref_);
        return *this;
    }
    ~CFRef() {
        if (ref_) {
            CFRelease(ref_);
        }
    }

    Ref get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }
    /// Gives up our reference, to a callee that consumes it.
    Ref take() { return std::exchange(ref_, nullptr); }

private:
    explicit CFRef(Ref ref) : ref_(ref) {}

    Ref ref_ = nullptr;
};

} // namespace velmora::macos
