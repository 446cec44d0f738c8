#pragma once

// What the macOS implementation uses of Foundation beyond its messages: the values of the
// enumerations and options that the messages take. The functions it calls are CoreFoundation's.

namespace velmora::macos {

/// NSSearchPathDirectory, an NSUInteger.
inline constexpr unsigned long NSApplicationDirectory = 1;
inline constexpr unsigned long NSApplicationSupportDirectory = 14;
inline constexpr unsigned long NSItemReplacementDirectory = 99;

/// NSSearchPathDomainMask, an NSUInteger.
inline constexpr unsigned long NSUserDomainMask = 1;
inline constexpr unsigned long NSLocalDomainMask = 2;

/// NSNotificationSuspensionBehavior, an NSUInteger.
inline constexpr unsigned long NSNotificationSuspensionBehaviorDeliverImmediately = 4;

/// NSKeyValueObservingOptions, an NSUInteger.
inline constexpr unsigned long NSKeyValueObservingOptionNew = 1;

/// The code of NSCocoaErrorDomain's NSFileReadCorruptFileError.
inline constexpr long NSFileReadCorruptFileError = 259;

} // namespace velmora::macos
