#pragma once

#include "support/Value.h"
#include "system/macos/CFRef.h"
#include "system/macos/api/CoreFoundation.h"
#include "system/macos/api/ObjcRuntime.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <optional>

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
/// one.
CFRef<CFTypeRef> toPropertyList(const Value& value);
CFRef<CFStringRef> toCFString(const QString& string);
CFRef<CFArrayRef> toCFArray(const QStringList& strings);

/// A CFAbsoluteTime is in seconds since the same moment as `Value::Date`.
inline CFAbsoluteTime absoluteTime(Value::Date date) {
    constexpr double microsecondsPerSecond = 1e6;
    return static_cast<double>(date.sinceReference.count()) / microsecondsPerSecond;
}

/// Nothing for a time that is no number or beyond what a date holds.
inline std::optional<Value::Date> dateAt(CFAbsoluteTime seconds) {
    constexpr double microsecondsPerSecond = 1e6;
    // 2^63: the first value past the largest signed 64-bit integer.
    constexpr double limit = 9223372036854775808.0;
    const double microseconds = std::round(seconds * microsecondsPerSecond);
    if (!(microseconds >= -limit && microseconds < limit)) {
        return std::nullopt;
    }
    return Value::Date{std::chrono::microseconds(static_cast<std::int64_t>(microseconds))};
}

} // namespace velmora::macos
