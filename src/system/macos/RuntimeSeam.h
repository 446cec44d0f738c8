#pragma once

#include "system/macos/Abi.h"
#include "system/macos/api/ObjcRuntime.h"

namespace velmora::macos {

// The entry points of the object runtime that are not the same on every runtime the helpers run
// on. A Mac's are in AppleRuntime.cpp, which sends every message through objc_msgSend and its
// variants. The tests bring their own for Debian's GNU runtime, which has neither those nor
// autorelease pools, and the build links one or the other.

/// The function that sends `selector` to `receiver`, to be cast to the method's exact type with
/// the receiver and the selector first. `receiver` is not nil.
IMP messageFunction(id receiver, SEL selector, ReturnConvention convention);

void* pushAutoreleasePool();
void popAutoreleasePool(void* pool);

} // namespace velmora::macos
