#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>

namespace velmora {

// Stored and shown by name: the cases of an enumeration in a table of entries, each with at least
// its `value` and its `rawValue`, the exact text that settings and resources hold.

/// The entry of `value`, which the table must hold.
template <typename Entry, std::size_t Count>
const Entry& entryFor(const Entry (&entries)[Count], decltype(Entry::value) value) {
    return *std::ranges::find(entries, value, &Entry::value);
}

/// The raw value of `value`, which the table must hold.
template <typename Entry, std::size_t Count>
QString rawValueIn(const Entry (&entries)[Count], decltype(Entry::value) value) {
    return QString::fromUtf16(entryFor(entries, value).rawValue);
}

/// The entry whose raw value is exactly `text`; null for any other text.
template <typename Entry, std::size_t Count>
const Entry* entryNamed(const Entry (&entries)[Count], QStringView text) {
    const auto found = std::ranges::find_if(
        entries, [&](const Entry& entry) { return text == QStringView(entry.rawValue); });
    return found == std::end(entries) ? nullptr : &*found;
}

/// The value whose raw value is exactly `text`.
template <typename Entry, std::size_t Count>
std::optional<decltype(Entry::value)> valueNamed(const Entry (&entries)[Count], QStringView text) {
    const Entry* entry = entryNamed(entries, text);
    return entry ? std::optional(entry->value) : std::nullopt;
}

} // namespace velmora
