#pragma once

// The CoreGraphics functions that the macOS implementation calls: displays, their configuration,
// the pointer and the login session.

#include "system/macos/Abi.h"
#include "system/macos/api/CoreFoundation.h"

#include <cstdint>

namespace velmora::macos {

using CGFloat = double;

struct CGPoint {
    CGFloat x;
    CGFloat y;
};

struct CGSize {
    CGFloat width;
    CGFloat height;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
};

using CGDirectDisplayID = std::uint32_t;
/// CGError is an enumeration of int32_t; 0 is kCGErrorSuccess.
using CGError = std::int32_t;
inline constexpr CGError kCGErrorSuccess = 0;
/// A CGConfigureOption, an enumeration of uint32_t.
using CGConfigureOption = std::uint32_t;

struct CGDisplayConfig;
using CGDisplayConfigRef = CGDisplayConfig*;
struct CGEvent;
using CGEventRef = CGEvent*;
struct CGEventSource;
using CGEventSourceRef = CGEventSource*;

extern "C" {

CGError CGGetOnlineDisplayList(std::uint32_t maxDisplays, CGDirectDisplayID* onlineDisplays,
                               std::uint32_t* displayCount);
boolean_t CGDisplayIsActive(CGDirectDisplayID display);
boolean_t CGDisplayIsAsleep(CGDirectDisplayID display);
boolean_t CGDisplayIsBuiltin(CGDirectDisplayID display);
boolean_t CGDisplayIsInMirrorSet(CGDirectDisplayID display);
boolean_t CGDisplayIsMain(CGDirectDisplayID display);
CGDirectDisplayID CGDisplayMirrorsDisplay(CGDirectDisplayID display);
std::uint32_t CGDisplayModelNumber(CGDirectDisplayID display);
CGRect CGDisplayBounds(CGDirectDisplayID display);
/// Exported by ColorSync, which ApplicationServices brings along.
CFUUIDRef CGDisplayCreateUUIDFromDisplayID(std::uint32_t display);

CGError CGBeginDisplayConfiguration(CGDisplayConfigRef* config);
CGError CGConfigureDisplayOrigin(CGDisplayConfigRef config, CGDirectDisplayID display,
                                 std::int32_t x, std::int32_t y);
CGError CGConfigureDisplayMirrorOfDisplay(CGDisplayConfigRef config, CGDirectDisplayID display,
                                          CGDirectDisplayID master);
CGError CGCancelDisplayConfiguration(CGDisplayConfigRef config);
/// Ends the configuration whether it succeeds or not.
CGError CGCompleteDisplayConfiguration(CGDisplayConfigRef config, CGConfigureOption option);

/// Null for the default source.
CGEventRef CGEventCreate(CGEventSourceRef source);
CGPoint CGEventGetLocation(CGEventRef event);

CFDictionaryRef CGSessionCopyCurrentDictionary();

} // extern "C"

} // namespace velmora::macos
