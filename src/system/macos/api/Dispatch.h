#pragma once

// The dispatch functions that the macOS implementation calls. In C++ a dispatch object is a plain
// pointer, retained and released with dispatch_retain and dispatch_release.

namespace velmora::macos {

struct DispatchObject {};
struct DispatchQueue : DispatchObject {};
struct DispatchQueueAttributes;

using dispatch_object_t = DispatchObject*;
using dispatch_queue_t = DispatchQueue*;
/// Null makes a serial queue.
using dispatch_queue_attr_t = DispatchQueueAttributes*;
using dispatch_function_t = void (*)(void* context);

extern "C" {

dispatch_queue_t dispatch_queue_create(const char* label, dispatch_queue_attr_t attributes);
void dispatch_release(dispatch_object_t object);
void dispatch_sync_f(dispatch_queue_t queue, void* context, dispatch_function_t work);
/// The main queue, which dispatch_get_main_queue() names in C. It is never released.
extern DispatchQueue _dispatch_main_q;

} // extern "C"

} // namespace velmora::macos
