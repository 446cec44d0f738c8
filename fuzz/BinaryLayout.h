#pragma once

// Binary property lists that the fuzz targets lay out themselves: around object bytes that the
// fuzzer made, so that each of its inputs has a valid offset table and trailer, and as a writer
// that writes each distinct value once and refers to it from every place that holds it, as Python's
// plistlib and the system's own writer do.

#include "support/Value.h"

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <vector>

namespace velmora::fuzzing::binary {

inline constexpr QByteArrayView header = "bplist00";

// The high half of an object's first byte says what it is, the low half how long it is; a length
// of 15 or more follows as an integer object.
namespace kind {
constexpr std::uint8_t integer = 0x1;
constexpr std::uint8_t real = 0x2;
constexpr std::uint8_t date = 0x3;
constexpr std::uint8_t data = 0x4;
constexpr std::uint8_t asciiString = 0x5;
constexpr std::uint8_t utf16String = 0x6;
constexpr std::uint8_t uid = 0x8;
constexpr std::uint8_t array = 0xa;
constexpr std::uint8_t dictionary = 0xd;
} // namespace kind
constexpr std::uint8_t longLength = 0xf;

/// The fewest of 1, 2, 4 and 8 bytes that hold `value`.
inline int widthFor(std::uint64_t value) {
    int width = 1;
    while (width < 8 && value >> (8 * width) != 0) {
        width *= 2;
    }
    return width;
}

inline void appendUnsigned(QByteArray& bytes, std::uint64_t value, int width) {
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) {
        bytes += static_cast<char>((value >> shift) & 0xff);
    }
}

/// A whole file: the header, then `objects`, then the table of `offsets` (each counted from the
/// start of the file) and the trailer, which names the object at `root`.
inline QByteArray layOut(const QByteArray& objects, const std::vector<std::uint64_t>& offsets,
                         int referenceWidth, std::uint64_t root) {
    const auto tableStart = static_cast<std::uint64_t>(header.size() + objects.size());
    const int offsetWidth = widthFor(offsets.empty() ? 0 : offsets.back());
    QByteArray file = header.toByteArray() + objects;
    for (const std::uint64_t offset : offsets) {
        appendUnsigned(file, offset, offsetWidth);
    }
    constexpr int unusedTrailerBytes = 6;
    file.append(unusedTrailerBytes, '\0');
    file += static_cast<char>(offsetWidth);
    file += static_cast<char>(referenceWidth);
    appendUnsigned(file, offsets.size(), 8);
    appendUnsigned(file, root, 8);
    appendUnsigned(file, tableStart, 8);
    return file;
}

/// Where each object of `objects` starts, the bytes that follow the header: one object after the
/// other, each as long as its marker says. The last may run past the end.
inline std::vector<std::uint64_t> objectStarts(QByteArrayView objects, int referenceWidth) {
    const auto size = static_cast<std::uint64_t>(objects.size());
    const auto byte = [&](std::uint64_t position) {
        return position < size ? static_cast<std::uint8_t>(objects[qsizetype(position)]) : 0;
    };
    std::vector<std::uint64_t> starts;
    std::uint64_t position = 0;
    while (position < size) {
        starts.push_back(position);
        const std::uint8_t marker = byte(position);
        const int low = marker & 0xf;
        std::uint64_t headerLength = 1;
        std::uint64_t count = low;
        if (low == longLength) {
            const int exponent = byte(position + 1) & 0xf;
            const int width = exponent <= 3 ? 1 << exponent : 0;
            count = 0;
            for (int index = 0; index < width; ++index) {
                count = (count << 8) | byte(position + 2 + index);
            }
            headerLength = 2 + width;
        }
        // Counts far past the end only say that this object takes the rest.
        count = std::min(count, size);
        std::uint64_t length = 1;
        switch (marker >> 4) {
        case kind::integer:
        case kind::real:
            length = 1 + (std::uint64_t{1} << std::min(low, 4));
            break;
        case kind::date:
            length = 1 + sizeof(double);
            break;
        case kind::data:
        case kind::asciiString:
            length = headerLength + count;
            break;
        case kind::utf16String:
            length = headerLength + 2 * count;
            break;
        case kind::uid:
            length = 2 + low;
            break;
        case kind::array:
            length = headerLength + count * referenceWidth;
            break;
        case kind::dictionary:
            length = headerLength + 2 * count * referenceWidth;
            break;
        default:
            break;
        }
        position += length;
    }
    return starts;
}

/// Writes a value with each distinct value stored once: two equal strings, numbers or lists are
/// one object, referred to from each place that holds it.
class SharingWriter {
public:
    QByteArray write(const Value& value) {
        // A first pass with references wide enough for anything counts the distinct objects;
        // the second writes them with references just wide enough for that count.
        referenceWidth_ = 8;
        add(value);
        const std::uint64_t count = offsets_.size();
        objects_.clear();
        offsets_.clear();
        known_.clear();
        referenceWidth_ = widthFor(count - 1);
        const std::uint64_t root = add(value);
        return layOut(objects_, offsets_, referenceWidth_, root);
    }

private:
    /// The place of the object for `value` in the offset table, written now if it is new.
    std::uint64_t add(const Value& value) {
        QByteArray object = encode(value);
        const auto [found, added] = known_.try_emplace(object, offsets_.size());
        if (added) {
            offsets_.push_back(static_cast<std::uint64_t>(header.size() + objects_.size()));
            objects_ += object;
        }
        return found->second;
    }

    void appendMarker(QByteArray& object, std::uint8_t kind, std::uint64_t count) const {
        if (count < longLength) {
            object += static_cast<char>((kind << 4) | count);
            return;
        }
        object += static_cast<char>((kind << 4) | longLength);
        appendInteger(object, count);
    }

    static void appendInteger(QByteArray& object, std::uint64_t value, int width) {
        object += static_cast<char>((kind::integer << 4) |
                                    std::countr_zero(static_cast<unsigned>(width)));
        appendUnsigned(object, value, width);
    }
    static void appendInteger(QByteArray& object, std::uint64_t value) {
        appendInteger(object, value, widthFor(value));
    }

    void appendReference(QByteArray& object, std::uint64_t reference) const {
        appendUnsigned(object, reference, referenceWidth_);
    }

    QByteArray encode(const Value& value) {
        QByteArray object;
        const Value::Variant& variant = value.variant();
        if (const bool* boolean = std::get_if<bool>(&variant)) {
            object += static_cast<char>(*boolean ? 0x09 : 0x08);
        } else if (const std::int64_t* integer = std::get_if<std::int64_t>(&variant)) {
            // Only eight bytes are read as signed.
            const auto bits = static_cast<std::uint64_t>(*integer);
            appendInteger(object, bits, *integer < 0 ? 8 : widthFor(bits));
        } else if (const std::uint64_t* large = std::get_if<std::uint64_t>(&variant)) {
            constexpr std::uint8_t sixteenBytes = (kind::integer << 4) | 4;
            object += static_cast<char>(sixteenBytes);
            appendUnsigned(object, 0, 8);
            appendUnsigned(object, *large, 8);
        } else if (const double* real = std::get_if<double>(&variant)) {
            object += static_cast<char>((kind::real << 4) | 3);
            appendUnsigned(object, std::bit_cast<std::uint64_t>(*real), 8);
        } else if (const Value::Date* date = std::get_if<Value::Date>(&variant)) {
            object += static_cast<char>((kind::date << 4) | 3);
            appendUnsigned(object, std::bit_cast<std::uint64_t>(date->secondsSinceReference), 8);
        } else if (const QByteArray* data = std::get_if<QByteArray>(&variant)) {
            appendMarker(object, kind::data, static_cast<std::uint64_t>(data->size()));
            object += *data;
        } else if (const QString* text = std::get_if<QString>(&variant)) {
            encodeString(object, *text);
        } else if (const Value::Array* array = value.asArray()) {
            std::vector<std::uint64_t> elements;
            for (const Value& element : *array) {
                elements.push_back(add(element));
            }
            appendMarker(object, kind::array, elements.size());
            for (const std::uint64_t element : elements) {
                appendReference(object, element);
            }
        } else if (const Value::Dictionary* dictionary = value.asDictionary()) {
            std::vector<std::uint64_t> keys;
            std::vector<std::uint64_t> values;
            for (const auto& [key, element] : *dictionary) {
                keys.push_back(add(key));
                values.push_back(add(element));
            }
            appendMarker(object, kind::dictionary, keys.size());
            for (const std::uint64_t key : keys) {
                appendReference(object, key);
            }
            for (const std::uint64_t element : values) {
                appendReference(object, element);
            }
        }
        return object;
    }

    void encodeString(QByteArray& object, const QString& text) const {
        const bool ascii =
            std::all_of(text.begin(), text.end(), [](QChar unit) { return unit.unicode() < 0x80; });
        appendMarker(object, ascii ? kind::asciiString : kind::utf16String,
                     static_cast<std::uint64_t>(text.size()));
        for (const QChar unit : text) {
            if (ascii) {
                object += static_cast<char>(unit.unicode());
            } else {
                appendUnsigned(object, unit.unicode(), 2);
            }
        }
    }

    QByteArray objects_;
    std::vector<std::uint64_t> offsets_;
    /// Each object written, by its bytes: two equal values have the same bytes, as their elements
    /// were shared before them.
    std::map<QByteArray, std::uint64_t> known_;
    int referenceWidth_ = 1;
};

} // namespace velmora::fuzzing::binary
