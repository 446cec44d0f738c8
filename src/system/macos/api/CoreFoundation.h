#pragma once

// The CoreFoundation functions that the macOS implementation calls, declared by us with the
// widths and signedness of the 64-bit ABIs. Only what is called is here.

#include <cstdint>

namespace velmora::macos {

using CFIndex = long;
using CFTypeID = unsigned long;
using CFOptionFlags = unsigned long;
using Boolean = unsigned char;
using UInt8 = std::uint8_t;
using SInt32 = std::int32_t;
using UniChar = std::uint16_t;
using CFTimeInterval = double;
using CFAbsoluteTime = double;

// Every reference type is a pointer to an object that only CoreFoundation looks inside.
struct CFAllocator;
struct CFString;
struct CFNumber;
struct CFBoolean;
struct CFData;
struct CFDate;
struct CFArray;
struct CFDictionary;
struct CFUUID;
struct CFRunLoop;
struct CFRunLoopSource;
struct CFArrayCallBacks;
struct CFDictionaryKeyCallBacks;
struct CFDictionaryValueCallBacks;

using CFTypeRef = const void*;
using CFAllocatorRef = const CFAllocator*;
using CFStringRef = const CFString*;
using CFNumberRef = const CFNumber*;
using CFBooleanRef = const CFBoolean*;
using CFDataRef = const CFData*;
using CFDateRef = const CFDate*;
using CFArrayRef = const CFArray*;
using CFDictionaryRef = const CFDictionary*;
using CFMutableDictionaryRef = CFDictionary*;
using CFUUIDRef = const CFUUID*;
using CFRunLoopRef = CFRunLoop*;
using CFRunLoopSourceRef = CFRunLoopSource*;
using CFPropertyListRef = CFTypeRef;

struct CFRange {
    CFIndex location;
    CFIndex length;
};

/// CFNumberType is a CFIndex.
using CFNumberType = CFIndex;
inline constexpr CFNumberType kCFNumberSInt64Type = 4;
inline constexpr CFNumberType kCFNumberFloat64Type = 6;

/// The default allocator is documented as a synonym for null.
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

extern "C" {

CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFTypeID CFGetTypeID(CFTypeRef object);

CFTypeID CFStringGetTypeID();
CFTypeID CFNumberGetTypeID();
CFTypeID CFBooleanGetTypeID();
CFTypeID CFDataGetTypeID();
CFTypeID CFDateGetTypeID();
CFTypeID CFArrayGetTypeID();
CFTypeID CFDictionaryGetTypeID();

CFIndex CFStringGetLength(CFStringRef string);
void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer);
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef allocator, const UniChar* characters,
                                         CFIndex length);

extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;
Boolean CFBooleanGetValue(CFBooleanRef boolean);

Boolean CFNumberIsFloatType(CFNumberRef number);
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value);
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void* value);

CFIndex CFDataGetLength(CFDataRef data);
const UInt8* CFDataGetBytePtr(CFDataRef data);
CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef date);
CFDateRef CFDateCreate(CFAllocatorRef allocator, CFAbsoluteTime at);

extern const CFArrayCallBacks kCFTypeArrayCallBacks;
CFIndex CFArrayGetCount(CFArrayRef array);
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);
CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex count,
                         const CFArrayCallBacks* callBacks);

extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);
void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void** keys,
                                  const void** values);
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values,
                                   CFIndex count, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks);
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);

CFStringRef CFUUIDCreateString(CFAllocatorRef allocator, CFUUIDRef uuid);

extern const CFStringRef kCFRunLoopDefaultMode;
extern const CFStringRef kCFRunLoopCommonModes;
CFRunLoopRef CFRunLoopGetMain();
CFRunLoopRef CFRunLoopGetCurrent();
void CFRunLoopAddSource(CFRunLoopRef runLoop, CFRunLoopSourceRef source, CFStringRef mode);
void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source);
/// Returns a CFRunLoopRunResult, which is an SInt32.
SInt32 CFRunLoopRunInMode(CFStringRef mode, CFTimeInterval seconds,
                          Boolean returnAfterSourceHandled);
void CFRunLoopStop(CFRunLoopRef runLoop);

extern const CFStringRef kCFPreferencesCurrentApplication;
CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID);
void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID);
/// True when the application's values are on disk and what others wrote is read again.
Boolean CFPreferencesAppSynchronize(CFStringRef applicationID);

} // extern "C"

// File URLs and errors.

struct CFURL;
struct CFError;

using CFURLRef = const CFURL*;
/// NSError is toll-free bridged to it.
using CFErrorRef = CFError*;

/// CFURLPathStyle is a CFIndex.
using CFURLPathStyle = CFIndex;
inline constexpr CFURLPathStyle kCFURLPOSIXPathStyle = 0;

extern "C" {

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory);
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle);
/// `value` receives a CFTypeRef that the caller owns, or null; `error` one too, on failure.
Boolean CFURLCopyResourcePropertyForKey(CFURLRef url, CFStringRef key, void* value,
                                        CFErrorRef* error);
extern const CFStringRef kCFURLVolumeIsReadOnlyKey;

extern const CFStringRef kCFErrorDomainOSStatus;
extern const CFStringRef kCFErrorDomainCocoa;
CFErrorRef CFErrorCreate(CFAllocatorRef allocator, CFStringRef domain, CFIndex code,
                         CFDictionaryRef userInfo);
/// Borrowed from the error.
CFStringRef CFErrorGetDomain(CFErrorRef error);
CFIndex CFErrorGetCode(CFErrorRef error);
/// The localized description, as NSError's localizedDescription gives it.
CFStringRef CFErrorCopyDescription(CFErrorRef error);

} // extern "C"

} // namespace velmora::macos
