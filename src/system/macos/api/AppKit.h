#pragma once

// What the macOS implementation uses of AppKit beyond its messages: the notification names it
// exports, and the values of the enumerations and options that the messages take. AppKit has no
// C functions that we call.

#include "system/macos/api/ObjcRuntime.h"

#include <cstdint>

namespace velmora::macos {

extern "C" {

extern const id NSApplicationDidFinishLaunchingNotification;
extern const id NSApplicationWillTerminateNotification;
extern const id NSWindowDidChangeOcclusionStateNotification;

} // extern "C"

/// NSApplicationActivationPolicy, an NSInteger.
inline constexpr long NSApplicationActivationPolicyAccessory = 1;

/// NSStatusItem's length, a CGFloat, that makes the item as wide as the menu bar is high: the
/// SDK's NSSquareStatusItemLength, a macro there, so named otherwise here.
inline constexpr double squareStatusItemLength = -2;

/// NSEventMask, an unsigned long long: a bit for each event type.
inline constexpr unsigned long long NSEventMaskLeftMouseDown = 1ULL << 1;
inline constexpr unsigned long long NSEventMaskRightMouseDown = 1ULL << 3;

/// NSWindowStyleMask, an NSUInteger. Borderless is 0.
inline constexpr unsigned long NSWindowStyleMaskNonactivatingPanel = 1UL << 7;
/// NSBackingStoreType, an NSUInteger.
inline constexpr unsigned long NSBackingStoreBuffered = 2;
/// NSWindowAnimationBehavior, an NSInteger.
inline constexpr long NSWindowAnimationBehaviorNone = 2;
/// NSWindowLevel, an NSInteger: kCGScreenSaverWindowLevel.
inline constexpr long NSScreenSaverWindowLevel = 1000;

/// NSWindowCollectionBehavior, an NSUInteger.
inline constexpr unsigned long NSWindowCollectionBehaviorCanJoinAllSpaces = 1UL << 0;
inline constexpr unsigned long NSWindowCollectionBehaviorStationary = 1UL << 4;
inline constexpr unsigned long NSWindowCollectionBehaviorIgnoresCycle = 1UL << 6;
inline constexpr unsigned long NSWindowCollectionBehaviorFullScreenAuxiliary = 1UL << 8;

/// NSWindowOcclusionState, an NSUInteger.
inline constexpr unsigned long NSWindowOcclusionStateVisible = 1UL << 1;

} // namespace velmora::macos
