#pragma once

#include "support/InsertionOrderedMap.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace velmora {

/// Stored JSON keeps the order in which its keys were written, and finds a key in constant time
/// however large an object grows.
using Json = nlohmann::basic_json<InsertionOrderedMap>;

/// Nothing when `bytes` are not one complete JSON text. Never throws.
std::optional<Json> parseJson(const QByteArray& bytes);
/// Compact UTF-8 text.
QByteArray serializeJson(const Json& json);

// Readers of stored values, each strict about its JSON type: a number is no boolean, a real no
// integer. A member that is missing and one that is JSON null are the same.
namespace json {

/// The member `key` of an object; null when it is missing, JSON null, or `object` is no object.
const Json* member(const Json& object, const char* key);

std::optional<QString> string(const Json& value);
std::optional<bool> boolean(const Json& value);
/// An integer within the signed 64-bit range.
std::optional<std::int64_t> integer(const Json& value);
/// Any JSON number.
std::optional<double> number(const Json& value);
/// A UUID in its 36-character form, in either case.
std::optional<QUuid> uuid(const Json& value);

Json fromString(const QString& string);
/// The canonical upper-case form.
Json fromUuid(const QUuid& uuid);

} // namespace json
} // namespace velmora
