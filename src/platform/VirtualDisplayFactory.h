#pragma once

#include "system/Displays.h"
#include "system/ObjectRuntime.h"

#include <QString>

#include <optional>
#include <span>

namespace velmora {

/// One required instance method of a private class, as the program was written against it.
struct MethodShape {
    const char* selector;
    const char* encoding;
    /// The same method with the other form of the platform's boolean: "c" (a signed char) on Intel,
    /// "B" (a true boolean) on Apple silicon. Null for a method that takes or returns none.
    const char* otherEncoding = nullptr;
};

/// What the program expects of a private class: its required instance methods, each compared
/// character for character with the class's own. The classes never declare it; it is only the
/// reference for the check.
struct RuntimeProtocol {
    const char* name;
    std::span<const MethodShape> methods;
};

// The four private classes that make a virtual display, as this program uses them.
extern const RuntimeProtocol VLDisplayDescriptor;
extern const RuntimeProtocol VLDisplayMode;
extern const RuntimeProtocol VLDisplaySettings;
extern const RuntimeProtocol VLDisplay;

/// Whether `type` exists and has every method of `protocol` with an identical type encoding. A
/// protocol without methods fits nothing. Sends no message.
bool classImplementsProtocol(ObjectRuntime& runtime, const ObjectRef& type,
                             const RuntimeProtocol& protocol);

/// Whether all four private classes are there and fit their protocols.
bool virtualDisplayAPIAvailable(ObjectRuntime& runtime);

/// Who makes the display, which it reports as its name and product.
struct VirtualDisplayOwner {
    /// The name of this process as the system reports it.
    QString processName;
    /// The application's; empty when the bundle has none.
    QString bundleIdentifier;
};

/// A virtual display that exists as long as `object` is held.
struct VirtualDisplay {
    DisplayID displayID = 0;
    ObjectRef object;
};

/// Makes one virtual display of the fixed size and colours that stands in for a Mac mini's missing
/// one, checking the private classes first. Nothing when they are missing or changed, or when the
/// system refuses or raises. Main thread.
std::optional<VirtualDisplay> createVirtualDisplay(ObjectRuntime& runtime,
                                                   const VirtualDisplayOwner& owner);

} // namespace velmora
