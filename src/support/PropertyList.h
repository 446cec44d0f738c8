#pragma once

#include "support/Value.h"

#include <QByteArray>

#include <optional>

namespace velmora::PropertyList {

enum class Format { binary, xml };

/// The value that `bytes` hold in either format; absent when they are no property list.
Value parse(const QByteArray& bytes);

/// Nothing when `value` is absent or holds an absent value, which no format can express.
std::optional<QByteArray> serialize(const Value& value, Format format);

} // namespace velmora::PropertyList
