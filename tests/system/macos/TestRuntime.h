#pragma once

#include "system/macos/Abi.h"
#include "system/macos/api/ObjcRuntime.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora::macos {

// What the tests need of the runtime they run against beyond what the program calls: a Mac's own,
// or Debian's GNU runtime with the stand-ins of gnu/GnuRuntime.cpp.

extern "C" {
id class_createInstance(Class type, std::size_t extraBytes);
Class objc_getMetaClass(const char* name);
BOOL class_addIvar(Class type, const char* name, std::size_t size, std::uint8_t alignment,
                   const char* types);
void objc_exception_throw(id exception);
}

/// The convention that the last message on this thread was sent with, where the tests can see it.
std::optional<ReturnConvention> lastConvention();
/// An implementation of -autorelease for the root class of the tests, where the runtime's root
/// classes have none; null where NSObject brings its own.
IMP autoreleaseImplementation();

} // namespace velmora::macos
