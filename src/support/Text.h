#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <charconv>
#include <concepts>
#include <optional>
#include <string_view>

namespace velmora {

/// An optional sign and decimal digits, within the type's range, and nothing else: no blanks.
template <std::integral Integer>
std::optional<Integer> parseDecimal(std::string_view text) {
    if (text.starts_with('+') && !text.starts_with("+-")) {
        text.remove_prefix(1);
    }
    Integer value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end ? std::optional(value) : std::nullopt;
}

/// A UUID written as 36 characters with hyphens, hexadecimal digits in either case, and nothing
/// else: no braces, no blanks.
std::optional<QUuid> parseUuid(QStringView text);
/// The canonical form: 36 characters with hyphens and upper-case hexadecimal digits.
QString uuidText(const QUuid& uuid);

/// Nothing when `bytes` are not well-formed UTF-8.
std::optional<QString> decodeUtf8(const QByteArray& bytes);

/// The whole content of a file; nothing when it cannot be read.
std::optional<QByteArray> readFile(const QString& path);

} // namespace velmora
