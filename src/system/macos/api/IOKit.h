#pragma once

// The IOKit functions that the macOS implementation calls: the registry, its notifications, HID
// devices and power sources.

#include "system/macos/api/CoreFoundation.h"
#include "system/macos/api/Dispatch.h"

#include <cstdint>

namespace velmora::macos {

using kern_return_t = int;
using IOReturn = kern_return_t;
using mach_port_t = unsigned int;
using io_object_t = mach_port_t;
using io_iterator_t = io_object_t;
using io_service_t = io_object_t;
using io_registry_entry_t = io_object_t;
using IOOptionBits = std::uint32_t;

// The SDK defines several of these values as macros (KERN_SUCCESS, kIOReturnSuccess,
// IO_OBJECT_NULL, the plane and notification names), which would rewrite a name of ours that
// copied them wherever a system header is seen first: ours have names of their own.
inline constexpr kern_return_t kernSuccess = 0;
inline constexpr IOReturn ioReturnSuccess = 0;
/// No object, as IOKit returns it for none found.
inline constexpr io_object_t ioObjectNull = 0;
/// Documented as a synonym for null, which asks for the default main port.
inline constexpr mach_port_t kIOMainPortDefault = 0;
inline constexpr IOOptionBits kIOHIDOptionsTypeNone = 0;

// Planes, notification types and options of the registry.
inline constexpr char ioServicePlane[] = "IOService";
inline constexpr char ioFirstMatchNotification[] = "IOServiceFirstMatch";
inline constexpr char ioTerminatedNotification[] = "IOServiceTerminate";
inline constexpr char ioPropertyMatchKey[] = "IOPropertyMatch";
inline constexpr IOOptionBits kIORegistryIterateRecursively = 0x00000001;
inline constexpr IOOptionBits kIORegistryIterateParents = 0x00000002;
/// The capacity of io_string_t, which holds a registry path with its terminating zero.
inline constexpr unsigned long ioStringCapacity = 512;

struct IONotificationPort;
using IONotificationPortRef = IONotificationPort*;
using IOServiceMatchingCallback = void (*)(void* refCon, io_iterator_t iterator);

struct IOHIDDevice;
using IOHIDDeviceRef = IOHIDDevice*;
/// An IOHIDReportType, an enumeration of int size.
using IOHIDReportType = int;
using IOHIDReportCallback = void (*)(void* context, IOReturn result, void* sender,
                                     IOHIDReportType type, std::uint32_t reportID,
                                     std::uint8_t* report, CFIndex reportLength);

using IOPowerSourceCallbackType = void (*)(void* context);

extern "C" {

kern_return_t IOObjectRelease(io_object_t object);
io_object_t IOIteratorNext(io_iterator_t iterator);

/// The result is consumed by the matching functions below.
CFMutableDictionaryRef IOServiceMatching(const char* name);
/// Consumes one reference to `matching`.
kern_return_t IOServiceGetMatchingServices(mach_port_t mainPort, CFDictionaryRef matching,
                                           io_iterator_t* existing);
/// Consumes one reference to `matching`.
io_service_t IOServiceGetMatchingService(mach_port_t mainPort, CFDictionaryRef matching);

kern_return_t IORegistryEntryGetRegistryEntryID(io_registry_entry_t entry, std::uint64_t* entryID);
CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key,
                                          CFAllocatorRef allocator, IOOptionBits options);
CFTypeRef IORegistryEntrySearchCFProperty(io_registry_entry_t entry, const char* plane,
                                          CFStringRef key, CFAllocatorRef allocator,
                                          IOOptionBits options);
kern_return_t IORegistryEntrySetCFProperty(io_registry_entry_t entry, CFStringRef propertyName,
                                           CFTypeRef property);
/// `path` has at most ioStringCapacity bytes, its zero included.
io_registry_entry_t IORegistryEntryFromPath(mach_port_t mainPort, const char* path);

IONotificationPortRef IONotificationPortCreate(mach_port_t mainPort);
void IONotificationPortDestroy(IONotificationPortRef port);
void IONotificationPortSetDispatchQueue(IONotificationPortRef port, dispatch_queue_t queue);
/// Consumes one reference to `matching`.
kern_return_t IOServiceAddMatchingNotification(IONotificationPortRef port,
                                               const char* notificationType,
                                               CFDictionaryRef matching,
                                               IOServiceMatchingCallback callback, void* refCon,
                                               io_iterator_t* notification);

IOHIDDeviceRef IOHIDDeviceCreate(CFAllocatorRef allocator, io_service_t service);
IOReturn IOHIDDeviceOpen(IOHIDDeviceRef device, IOOptionBits options);
IOReturn IOHIDDeviceClose(IOHIDDeviceRef device, IOOptionBits options);
void IOHIDDeviceRegisterInputReportCallback(IOHIDDeviceRef device, std::uint8_t* report,
                                            CFIndex reportLength, IOHIDReportCallback callback,
                                            void* context);
void IOHIDDeviceScheduleWithRunLoop(IOHIDDeviceRef device, CFRunLoopRef runLoop,
                                    CFStringRef runLoopMode);
void IOHIDDeviceUnscheduleFromRunLoop(IOHIDDeviceRef device, CFRunLoopRef runLoop,
                                      CFStringRef runLoopMode);

CFTypeRef IOPSCopyPowerSourcesInfo();
/// Borrowed from `snapshot`.
CFStringRef IOPSGetProvidingPowerSourceType(CFTypeRef snapshot);
CFDictionaryRef IOPSCopyExternalPowerAdapterDetails();
CFRunLoopSourceRef IOPSNotificationCreateRunLoopSource(IOPowerSourceCallbackType callback,
                                                       void* context);

} // extern "C"

} // namespace velmora::macos
