#pragma once

#include "support/Value.h"
#include "system/macos/CFRef.h"
#include "system/macos/api/CoreFoundation.h"
#include "system/macos/api/ObjcRuntime.h"

#include <QString>
#include <QStringList>

namespace velmora::macos {

// The one conversion between property-list objects and our values. Booleans, integers, reals,
// strings, data, dates, arrays and dictionaries each stay what they are: a CFBoolean is no number,
// and a CFNumber is an integer or a real as it was made.

/// What the object holds; absent for null and for an object of any other type. An element or
/// entry of another type stays in its place as an absent value, so that arrays keep their order;
/// an entry whose key is not a string is left out.
Value toValue(CFTypeRef object);
/// The text of a string object, which must not be null.
QString toQString(CFStringRef string);

/// What an object of the object runtime holds when it is one of Foundation's property-list classes,
/// which are CoreFoundation's types under other names; absent for nil and for any other object,
/// which CoreFoundation must not be handed.
Value objectValue(id object);
/// A new property-list object; null for an absent value and for an array or dictionary that holds
/// one, and for an unsigned integer above the signed range, which no public type of CFNumber holds.
CFRef<CFTypeRef> toPropertyList(const Value& value);
CFRef<CFStringRef> toCFString(const QString& string);
CFRef<CFArrayRef> toCFArray(const QStringList& strings);

} // namespace velmora::macos
