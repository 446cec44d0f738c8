#pragma once

#include "support/Value.h"

#include <QByteArray>

#include <optional>

namespace velmora::PropertyList {

enum class Format { binary, xml };

/// The deepest nesting of arrays and dictionaries that is read or written; an array holding only
/// scalars is one deep. Copying, comparing and destroying a value recurse once for each level: at
/// this depth a copy takes under 180 KiB of stack in an unoptimised build with the address
/// sanitizer, a third of the 512 KiB that a secondary thread has on a Mac.
inline constexpr int maximumDepth = 64;

/// The value that `bytes` hold in either format; absent when they are no property list, or one
/// nested deeper than `maximumDepth`. Keys are read as they are, U+0000 and all: what they may
/// hold is for the reader of each setting to say.
Value parse(const QByteArray& bytes);

/// Nothing when `value` holds what `parse` would not read back: an absent value, nesting deeper
/// than `maximumDepth`, or a key or string with half a surrogate pair. XML also holds no control
/// character other than tab and line breaks, U+0000 included, in keys as in strings, and only
/// dates in the years 1 to 9999, which it keeps to the second.
std::optional<QByteArray> serialize(const Value& value, Format format);

} // namespace velmora::PropertyList
