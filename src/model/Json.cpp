/*
 * Turns bytes into JSON values and back, and reads single values out as Qt and standard types. A
 * value of the wrong type gives an empty result rather than an exception, so a caller looks a
 * member up, passes it to a typed reader and decides itself what a gap means.
 */
#include "model/Json.h"

#include "support/Text.h"

namespace velmora {

std::optional<Json> parseJson(const QByteArray& bytes) {
    // The last argument turns exceptions off, so malformed input comes back as a discarded value.
    Json parsed = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    return parsed.is_discarded() ? std::nullopt : std::optional(std::move(parsed));
}

QByteArray serializeJson(const Json& json) {
    // Our strings come from QString and so are always valid UTF-8; replacing is only a safeguard.
    const std::string text = json.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray::fromStdString(text);
}

namespace json {

const Json* member(const Json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    // The pointer refers into `object` and is good only while that object lives and keeps the
    // member.
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

std::optional<QString> string(const Json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(value.get_ref<const std::string&>());
}

std::optional<bool> boolean(const Json& value) {
    return value.is_boolean() ? std::optional(value.get<bool>()) : std::nullopt;
}

std::optional<std::int64_t> integer(const Json& value) {
    // The unsigned test must come first, because `is_number_integer` is true for unsigned values
    // too: 9223372036854775808 would otherwise be converted to a negative number.
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        return unsignedValue <= std::uint64_t(INT64_MAX)
                   ? std::optional(static_cast<std::int64_t>(unsignedValue))
                   : std::nullopt;
    }
    return value.is_number_integer() ? std::optional(value.get<std::int64_t>()) : std::nullopt;
}

std::optional<double> number(const Json& value) {
    return value.is_number() ? std::optional(value.get<double>()) : std::nullopt;
}

std::optional<QUuid> uuid(const Json& value) {
    const auto text = string(value);
    return text ? parseUuid(*text) : std::nullopt;
}

Json fromString(const QString& string) {
    return string.toStdString();
}

Json fromUuid(const QUuid& uuid) {
    return uuidText(uuid).toStdString();
}

} // namespace json
} // namespace velmora
