#pragma once

// The blocks runtime, which lives in libSystem on a Mac. Block.h lays out the blocks themselves.

namespace velmora::macos {

extern "C" {

void* _Block_copy(const void* block);
void _Block_release(const void* block);
/// The class of a block that lives in its creator's frame. Only its address is used.
extern void* _NSConcreteStackBlock[32];

} // extern "C"

} // namespace velmora::macos
