#pragma once

// The dynamic store of SystemConfiguration, as far as the macOS implementation calls it.

#include "system/macos/api/CoreFoundation.h"

namespace velmora::macos {

struct SCDynamicStore;
using SCDynamicStoreRef = const SCDynamicStore*;
using SCDynamicStoreCallBack = void (*)(SCDynamicStoreRef store, CFArrayRef changedKeys,
                                        void* info);

struct SCDynamicStoreContext {
    CFIndex version;
    void* info;
    const void* (*retain)(const void* info);
    void (*release)(const void* info);
    CFStringRef (*copyDescription)(const void* info);
};

extern "C" {

SCDynamicStoreRef SCDynamicStoreCreate(CFAllocatorRef allocator, CFStringRef name,
                                       SCDynamicStoreCallBack callout,
                                       SCDynamicStoreContext* context);
/// Null keys or patterns stand for none.
Boolean SCDynamicStoreSetNotificationKeys(SCDynamicStoreRef store, CFArrayRef keys,
                                          CFArrayRef patterns);
CFRunLoopSourceRef SCDynamicStoreCreateRunLoopSource(CFAllocatorRef allocator,
                                                     SCDynamicStoreRef store, CFIndex order);
/// A null store asks through a session made for the call.
CFDictionaryRef SCDynamicStoreCopyMultiple(SCDynamicStoreRef store, CFArrayRef keys,
                                           CFArrayRef patterns);

} // extern "C"

} // namespace velmora::macos
