#pragma once

// The functions of the Mac's C library that the macOS implementation calls and that POSIX does
// not have.

namespace velmora::macos {

/// Fails with EEXIST rather than replace an item at the new name.
inline constexpr unsigned int RENAME_EXCL = 0x00000004;

extern "C" {

/// Returns 0, or -1 with errno set.
int renamex_np(const char* from, const char* to, unsigned int flags);

} // extern "C"

} // namespace velmora::macos
