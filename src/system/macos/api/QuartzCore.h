#pragma once

// What the macOS implementation uses of QuartzCore: the name of a timing function.

#include "system/macos/api/ObjcRuntime.h"

namespace velmora::macos {

extern "C" {

/// A CAMediaTimingFunctionName, which is an NSString.
extern const id kCAMediaTimingFunctionEaseInEaseOut;

} // extern "C"

} // namespace velmora::macos
