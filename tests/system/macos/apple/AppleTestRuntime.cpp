// A Mac's runtime sends through trampolines that the tests cannot watch, and NSObject brings its
// own -autorelease.

#include "system/macos/TestRuntime.h"

namespace velmora::macos {

std::optional<ReturnConvention> lastConvention() {
    return std::nullopt;
}

IMP autoreleaseImplementation() {
    return nullptr;
}

} // namespace velmora::macos
