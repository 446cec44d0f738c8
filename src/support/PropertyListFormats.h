#pragma once

#include "support/Value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <optional>

// The two formats of property lists behind `PropertyList::parse` and `serialize`, which choose
// between them and check what both formats share.
namespace velmora::PropertyList {

/// How every binary property list starts.
inline constexpr QByteArrayView binaryHeader = "bplist00";

/// Absent unless `bytes` are a whole binary property list, header included.
Value parseBinary(QByteArrayView bytes);
Value parseXml(const QByteArray& bytes);

/// `value` must be writable: present throughout, no deeper than the limit, and with keys and
/// strings that `isWritableText` accepts.
QByteArray serializeBinary(const Value& value);
/// Nothing for what XML cannot hold.
std::optional<QByteArray> serializeXml(const Value& value);

/// No half of a surrogate pair without its other half: UTF-16 that holds only code points. Keys
/// are text like any other: the binary format holds every code point in them, U+0000 too.
bool isWritableText(QStringView text);

} // namespace velmora::PropertyList
