#pragma once

// The functions of the Mac's C library that the macOS implementation calls and that POSIX does
// not have.

// On the Mac, <stdio.h> declares renamex_np and defines RENAME_EXCL.
#include <cstdio>

namespace velmora::macos {

/// Fails with EEXIST rather than replace an item at the new name. The system's own value where its
/// headers define it; elsewhere the value that they give it, so that this file compiles anywhere.
#ifdef RENAME_EXCL
inline constexpr unsigned int renameExclusive = RENAME_EXCL;
#else
inline constexpr unsigned int renameExclusive = 0x00000004;
#endif

extern "C" {

/// Returns 0, or -1 with errno set.
int renamex_np(const char* from, const char* to, unsigned int flags);

} // extern "C"

} // namespace velmora::macos
