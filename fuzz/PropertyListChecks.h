#pragma once

// What must hold of any bytes read as a property list, as the settings profile is read at launch
// and written after every change.

#include "BinaryLayout.h"
#include "Fuzzing.h"
#include "support/PropertyList.h"

#include <cmath>
#include <variant>

namespace velmora::fuzzing {

/// Whether `reread` is `value` as an XML property list keeps it: dates to the second, and a real
/// that is not a number as some such real. Everything else is the same, reals to the bit.
inline bool sameThroughXml(const Value& value, const Value& reread) {
    const Value::Variant& written = value.variant();
    const Value::Variant& read = reread.variant();
    if (written.index() != read.index()) {
        return false;
    }
    if (const double* real = std::get_if<double>(&written)) {
        const double readReal = std::get<double>(read);
        return std::isnan(*real)
                   ? std::isnan(readReal)
                   : std::bit_cast<std::uint64_t>(*real) == std::bit_cast<std::uint64_t>(readReal);
    }
    if (const Value::Date* date = std::get_if<Value::Date>(&written)) {
        const double seconds = std::get<Value::Date>(read).secondsSinceReference;
        return seconds == std::floor(seconds) &&
               std::abs(seconds - date->secondsSinceReference) < 1;
    }
    if (const Value::Array* array = value.asArray()) {
        const Value::Array& readArray = *reread.asArray();
        return std::equal(array->begin(), array->end(), readArray.begin(), readArray.end(),
                          sameThroughXml);
    }
    if (const Value::Dictionary* dictionary = value.asDictionary()) {
        const Value::Dictionary& readDictionary = *reread.asDictionary();
        return std::equal(dictionary->begin(), dictionary->end(), readDictionary.begin(),
                          readDictionary.end(), [](const auto& first, const auto& second) {
                              return first.first == second.first &&
                                     sameThroughXml(first.second, second.second);
                          });
    }
    return value == reread;
}

/// `bytes` read within the memory bound, and absent when they are no property list.
inline Value readModestly(const QByteArray& bytes) {
    const MemoryBound memory(static_cast<std::size_t>(bytes.size()));
    Value value = PropertyList::parse(bytes);
    memory.check(value.isAbsent() ? 0 : valueCount(value));
    return value;
}

/// The code units of the strings and keys that `value` holds, and the bytes of its data.
inline std::size_t textHeld(const Value& value) {
    const Value::Variant& variant = value.variant();
    if (const QString* text = std::get_if<QString>(&variant)) {
        return static_cast<std::size_t>(text->size());
    }
    if (const QByteArray* data = std::get_if<QByteArray>(&variant)) {
        return static_cast<std::size_t>(data->size());
    }
    std::size_t held = 0;
    if (const Value::Array* array = value.asArray()) {
        for (const Value& element : *array) {
            held += textHeld(element);
        }
    } else if (const Value::Dictionary* dictionary = value.asDictionary()) {
        for (const auto& [key, element] : *dictionary) {
            held += static_cast<std::size_t>(key.size()) + textHeld(element);
        }
    }
    return held;
}

/// XML refers to nothing: each value that it holds takes at least the bytes of `<key/>`, and each
/// code unit of its text and byte of its data at least one byte more. Anything beyond that is text
/// that expanded as it was read.
inline constexpr std::size_t shortestXmlValue = sizeof("<key/>") - 1;

/// A file whose values refer to shared ones no more than about once for each of its bytes, as
/// Python's plistlib writes a setting that uses one list in a few places, must be read; one that
/// unfolds into far more may be refused, as it makes more values than its bytes can account for.
inline constexpr std::size_t valuesEachSharedFileByteMayHold = 1;

inline void checkPropertyList(const QByteArray& bytes) {
    const Value value = readModestly(bytes);
    if (value.isAbsent()) {
        return;
    }
    const std::size_t values = valueCount(value);
    if (!bytes.startsWith(binary::header.toByteArray())) {
        require(values * shortestXmlValue + textHeld(value) <=
                    static_cast<std::size_t>(bytes.size()),
                "an XML property list held more than its text");
    }

    const auto written = PropertyList::serialize(value, PropertyList::Format::binary);
    require(written.has_value(), "a value that was read cannot be written");
    const Value reread = readModestly(*written);
    require(!reread.isAbsent(), "what was written cannot be read");
    // Comparing the bytes rather than the values lets a real that is not a number equal itself.
    require(PropertyList::serialize(reread, PropertyList::Format::binary) == written,
            "a value changed through a write and a read");

    // XML may refuse what it cannot hold; what it writes must come back.
    if (const auto xml = PropertyList::serialize(value, PropertyList::Format::xml)) {
        const Value fromXml = readModestly(*xml);
        require(!fromXml.isAbsent(), "what was written as XML cannot be read");
        require(sameThroughXml(value, fromXml), "a value changed through XML");
    }

    const QByteArray shared = binary::SharingWriter().write(value);
    const Value fromShared = readModestly(shared);
    require(!fromShared.isAbsent() ||
                values > valuesEachSharedFileByteMayHold * static_cast<std::size_t>(shared.size()),
            "a file that shares its equal values cannot be read");
    require(fromShared.isAbsent() ||
                PropertyList::serialize(fromShared, PropertyList::Format::binary) == written,
            "a value changed through a file that shares its equal values");
}

} // namespace velmora::fuzzing
