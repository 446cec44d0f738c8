#pragma once

// The code-signing functions of the Security framework that the macOS implementation calls. Their
// objects are CoreFoundation objects, released with CFRelease.

#include "system/macos/api/CoreFoundation.h"

#include <cstdint>

namespace velmora::macos {

/// OSStatus is an SInt32; 0 is errSecSuccess.
using OSStatus = std::int32_t;
/// SecCSFlags is a uint32_t.
using SecCSFlags = std::uint32_t;

inline constexpr OSStatus errSecSuccess = 0;
inline constexpr SecCSFlags kSecCSDefaultFlags = 0;
inline constexpr SecCSFlags kSecCSCheckAllArchitectures = 1U << 0;

struct SecCode;
struct SecRequirement;

/// Running code.
using SecCodeRef = SecCode*;
/// Code on disk: the same object type, read only.
using SecStaticCodeRef = const SecCode*;
using SecRequirementRef = SecRequirement*;

extern "C" {

OSStatus SecCodeCopySelf(SecCSFlags flags, SecCodeRef* self);
OSStatus SecCodeCopyStaticCode(SecCodeRef code, SecCSFlags flags, SecStaticCodeRef* staticCode);
OSStatus SecCodeCopyDesignatedRequirement(SecStaticCodeRef code, SecCSFlags flags,
                                          SecRequirementRef* requirement);
OSStatus SecStaticCodeCreateWithPath(CFURLRef path, SecCSFlags flags, SecStaticCodeRef* staticCode);
OSStatus SecStaticCodeCheckValidity(SecStaticCodeRef staticCode, SecCSFlags flags,
                                    SecRequirementRef requirement);

} // extern "C"

} // namespace velmora::macos
