#pragma once

#include "system/SystemError.h"
#include "system/macos/api/CoreFoundation.h"
#include "system/macos/api/ObjcRuntime.h"

#include <cstdint>

namespace velmora::macos {

/// The domain, code and localized description of an error object; an NSError is one. Any thread.
SystemError systemError(CFErrorRef error);
SystemError systemError(id error);
/// An error of the OSStatus domain, described as the system describes it.
SystemError statusError(std::int32_t status);
/// An error of the Cocoa domain.
SystemError cocoaError(long code);
/// What stands for the error of a call that failed without giving one: Cocoa's error 0.
SystemError unreportedError();

} // namespace velmora::macos
