#pragma once

#include "system/macos/CFRef.h"
#include "system/macos/api/CoreFoundation.h"

#include <utility>

namespace velmora::macos {

/// A run-loop source on the main run loop in the common modes, so that it fires while a menu is
/// tracked or a window resized too. It is invalidated when dropped, after which its callback never
/// runs again.
class MainRunLoopSource {
public:
    explicit MainRunLoopSource(CFRef<CFRunLoopSourceRef> source) : source_(std::move(source)) {
        CFRunLoopAddSource(CFRunLoopGetMain(), source_.get(), kCFRunLoopCommonModes);
    }
    MainRunLoopSource(const MainRunLoopSource&) = delete;
    MainRunLoopSource& operator=(const MainRunLoopSource&) = delete;
    ~MainRunLoopSource() { CFRunLoopSourceInvalidate(source_.get()); }

private:
    CFRef<CFRunLoopSourceRef> source_;
};

} // namespace velmora::macos
