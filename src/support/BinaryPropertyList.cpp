#include "support/Overloaded.h"
#include "support/PropertyList.h"
#include "support/PropertyListFormats.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

// A binary property list: the header, the objects, a table of the objects' offsets and a trailer
// that says where the table is and how wide its numbers are. Arrays and dictionaries refer to
// other objects by their place in the table, so a file may refer to one object from many places,
// or even from inside itself: everything read from the file is checked before it is used. The
// table may also name one object from many of its places, so the reader keeps what it learns of
// the objects that the root reaches, not of every place in the table.

namespace velmora::PropertyList {
namespace {

constexpr qsizetype headerSize = binaryHeader.size();
constexpr qsizetype trailerSize = 32;
constexpr std::uint64_t largestSigned = std::numeric_limits<std::int64_t>::max();

// The high half of an object's first byte says what it is, the low half how long it is.
namespace kind {
constexpr std::uint8_t simple = 0x0;
constexpr std::uint8_t integer = 0x1;
constexpr std::uint8_t real = 0x2;
constexpr std::uint8_t date = 0x3;
constexpr std::uint8_t data = 0x4;
constexpr std::uint8_t asciiString = 0x5;
constexpr std::uint8_t utf16String = 0x6;
constexpr std::uint8_t array = 0xa;
constexpr std::uint8_t dictionary = 0xd;
} // namespace kind
constexpr std::uint8_t falseMarker = 0x08;
constexpr std::uint8_t trueMarker = 0x09;
constexpr std::uint8_t dateMarker = 0x33;
// A length of 15 or more follows the first byte as an integer object.
constexpr std::uint8_t longLength = 0xf;
constexpr int largestSizeExponent = 3;
// Integers of 16 bytes hold the unsigned values above the signed range.
constexpr int wideIntegerExponent = 4;

std::uint64_t readUnsigned(const char* bytes, int width) {
    std::uint64_t value = 0;
    for (int index = 0; index < width; ++index) {
        value = (value << 8) | static_cast<std::uint8_t>(bytes[index]);
    }
    return value;
}

/// The bytes between the header and the offset table, where every object must lie.
class Objects {
public:
    explicit Objects(QByteArrayView bytes) : bytes_(bytes) {}

    qsizetype size() const { return bytes_.size(); }
    std::uint8_t at(qsizetype position) const {
        return static_cast<std::uint8_t>(bytes_[position]);
    }
    const char* data(qsizetype position) const { return bytes_.data() + position; }
    /// Whether `count` items of `width` bytes each start at `position` and end inside.
    bool holds(qsizetype position, std::uint64_t count, std::uint64_t width) const {
        return position <= bytes_.size() &&
               count <= static_cast<std::uint64_t>(bytes_.size() - position) / width;
    }

private:
    QByteArrayView bytes_;
};

/// Where an object lies and how many items it has: its elements, entries, bytes or code units.
struct Object {
    /// A container is unwalked until the walk enters it, open until all that it holds is done.
    enum class State : std::uint8_t { unwalked, open, done };

    std::uint8_t marker = 0;
    State state = State::unwalked;
    /// Containers nested in it, itself included; 0 for a scalar.
    std::uint16_t depth = 0;
    qsizetype payload = 0;
    std::uint64_t count = 0;
    /// The values that it unfolds into, itself included, when each reference is a copy of its own.
    std::uint64_t values = 1;
    /// The references to it from the containers reached.
    std::uint64_t uses = 0;

    std::uint8_t kind() const { return marker >> 4; }
    bool isContainer() const { return kind() == kind::array || kind() == kind::dictionary; }
    std::uint64_t references() const {
        return kind() == kind::array ? count : kind() == kind::dictionary ? 2 * count : 0;
    }
};

class BinaryReader {
public:
    explicit BinaryReader(QByteArrayView bytes) : bytes_(bytes), objects_(QByteArrayView()) {}

    Value read() {
        if (!bytes_.startsWith(binaryHeader) || !readTrailer() || !walk()) {
            return {};
        }
        return build();
    }

private:
    /// The place of an object in `reached_`.
    using Slot = std::size_t;

    bool readTrailer() {
        if (bytes_.size() < headerSize + trailerSize) {
            return false;
        }
        const qsizetype trailerStart = bytes_.size() - trailerSize;
        const char* trailer = bytes_.data() + trailerStart;
        offsetWidth_ = static_cast<std::uint8_t>(trailer[6]);
        referenceWidth_ = static_cast<std::uint8_t>(trailer[7]);
        count_ = readUnsigned(trailer + 8, 8);
        root_ = readUnsigned(trailer + 16, 8);
        const std::uint64_t tableStart = readUnsigned(trailer + 24, 8);
        constexpr int widest = 8;
        if (offsetWidth_ < 1 || offsetWidth_ > widest || referenceWidth_ < 1 ||
            referenceWidth_ > widest || count_ == 0 || root_ >= count_ || tableStart < headerSize ||
            tableStart > static_cast<std::uint64_t>(trailerStart) ||
            count_ > (static_cast<std::uint64_t>(trailerStart) - tableStart) / offsetWidth_) {
            return false;
        }
        table_ = static_cast<qsizetype>(tableStart);
        objects_ = Objects(bytes_.first(table_));
        return true;
    }

    /// Finds the shape of everything that the root reaches, without making any value: no cycle,
    /// no nesting past the limit, and no sharing that unfolds into far more values than the file
    /// has bytes. It walks with a stack of its own, as the file may nest deeply.
    bool walk() {
        const auto root = reach(root_);
        if (!root) {
            return false;
        }
        reached_[*root].uses = 1;
        if (!reached_[*root].isContainer()) {
            return true;
        }
        struct Step {
            Slot slot;
            std::uint64_t next = 0;
        };
        std::vector<Step> path{{.slot = *root}};
        reached_[*root].state = Object::State::open;
        while (!path.empty()) {
            Step& step = path.back();
            if (step.next == reached_[step.slot].references()) {
                const Slot finished = step.slot;
                reached_[finished].state = Object::State::done;
                order_.push_back(finished);
                path.pop_back();
                if (!path.empty() && !include(path.back().slot, finished)) {
                    return false;
                }
                continue;
            }
            const Slot parent = step.slot;
            const auto child = reach(indexAt(reached_[parent], step.next++));
            if (!child || reached_[*child].state == Object::State::open) {
                return false;
            }
            if (reached_[*child].state == Object::State::done) {
                if (!include(parent, *child)) {
                    return false;
                }
                continue;
            }
            if (path.size() >= static_cast<std::size_t>(maximumDepth)) {
                return false;
            }
            reached_[*child].state = Object::State::open;
            path.push_back({.slot = *child});
        }
        return true;
    }

    /// The slot of the object at `index` of the offset table, described when first reached, so
    /// that the memory taken follows the objects reached, however many places the table names.
    /// Nothing when it is no object that can be read. A scalar is done at once.
    std::optional<Slot> reach(std::uint64_t index) {
        if (index >= count_) {
            return std::nullopt;
        }
        const auto [found, first] = slots_.try_emplace(index, reached_.size());
        if (!first) {
            return found->second;
        }
        Object& object = reached_.emplace_back();
        if (!describe(index, object)) {
            return std::nullopt;
        }
        if (object.isContainer()) {
            object.depth = 1;
        } else {
            object.state = Object::State::done;
            order_.push_back(found->second);
        }
        return found->second;
    }

    /// Counts one more reference from the container at `parent` to `child`, which is done: how
    /// deep the container is and what it unfolds into.
    bool include(Slot parent, Slot child) {
        Object& element = reached_[child];
        Object& container = reached_[parent];
        ++element.uses;
        if (element.depth >= maximumDepth) {
            return false;
        }
        container.depth = std::max<std::uint16_t>(container.depth, element.depth + 1);
        container.values += element.values;
        return container.values <= mostValues();
    }

    std::uint64_t mostValues() const {
        return std::max(valuesInAnyFile, valuesPerByte * static_cast<std::uint64_t>(bytes_.size()));
    }

    std::uint64_t referencesThatFit() const {
        return static_cast<std::uint64_t>(objects_.size() - headerSize) / referenceWidth_;
    }

    /// The index in the offset table that the container's reference at `position` holds.
    std::uint64_t indexAt(const Object& object, std::uint64_t position) const {
        return readUnsigned(objects_.data(object.payload) + position * referenceWidth_,
                            referenceWidth_);
    }

    /// The slot of the object that the reference at `position` refers to, once it is reached.
    std::optional<Slot> reference(const Object& object, std::uint64_t position) const {
        const auto found = slots_.find(indexAt(object, position));
        return found == slots_.end() ? std::nullopt : std::optional(found->second);
    }

    /// Where the object's items lie, and that they lie within the objects.
    bool describe(std::uint64_t index, Object& object) const {
        const std::uint64_t offset =
            readUnsigned(bytes_.data() + table_ + index * offsetWidth_, offsetWidth_);
        if (offset < headerSize || offset >= static_cast<std::uint64_t>(objects_.size())) {
            return false;
        }
        object.marker = objects_.at(static_cast<qsizetype>(offset));
        object.payload = static_cast<qsizetype>(offset) + 1;
        const std::uint8_t low = object.marker & 0xf;
        switch (object.kind()) {
        case kind::simple:
            return object.marker == falseMarker || object.marker == trueMarker;
        case kind::integer:
            return low <= wideIntegerExponent && objects_.holds(object.payload, 1, 1U << low);
        case kind::real:
            return (low == 2 || low == 3) && objects_.holds(object.payload, 1, 1U << low);
        case kind::date:
            return object.marker == dateMarker && objects_.holds(object.payload, 1, sizeof(double));
        case kind::data:
        case kind::asciiString:
            return readLength(object) && objects_.holds(object.payload, object.count, 1);
        case kind::utf16String:
            return readLength(object) &&
                   objects_.holds(object.payload, object.count, sizeof(char16_t));
        case kind::array:
        case kind::dictionary:
            return readLength(object) && object.count <= referencesThatFit() &&
                   objects_.holds(object.payload, object.references(), referenceWidth_);
        default:
            return false;
        }
    }

    bool readLength(Object& object) const {
        const std::uint8_t low = object.marker & 0xf;
        if (low != longLength) {
            object.count = low;
            return true;
        }
        const qsizetype position = object.payload;
        if (!objects_.holds(position, 1, 1)) {
            return false;
        }
        const std::uint8_t marker = objects_.at(position);
        const int exponent = marker & 0xf;
        if ((marker >> 4) != kind::integer || exponent > largestSizeExponent ||
            !objects_.holds(position + 1, 1, 1U << exponent)) {
            return false;
        }
        object.count = readUnsigned(objects_.data(position + 1), 1 << exponent);
        object.payload = position + 1 + (1 << exponent);
        return true;
    }

    /// Makes the values, each after the values that it holds. An object used once is moved into
    /// its container; one that is shared is copied, as often as the walk allowed.
    Value build() {
        std::vector<Value> values(reached_.size());
        for (const Slot slot : order_) {
            values[slot] = make(reached_[slot], values);
            if (values[slot].isAbsent()) {
                return {};
            }
        }
        // The root was reached first.
        return std::move(values.front());
    }

    Value take(Slot slot, std::vector<Value>& values) {
        return --reached_[slot].uses == 0 ? std::move(values[slot]) : values[slot];
    }

    Value make(const Object& object, std::vector<Value>& values) {
        switch (object.kind()) {
        case kind::simple:
            return object.marker == trueMarker;
        case kind::integer:
            return makeInteger(object);
        case kind::real:
            return makeReal(object);
        case kind::date:
            return Value::Date{
                std::bit_cast<double>(readUnsigned(objects_.data(object.payload), 8))};
        case kind::data:
            return QByteArray(objects_.data(object.payload), static_cast<qsizetype>(object.count));
        case kind::asciiString:
            return makeAsciiString(object);
        case kind::utf16String:
            return makeUtf16String(object);
        case kind::array:
            return makeArray(object, values);
        case kind::dictionary:
            return makeDictionary(object, values);
        }
        return {};
    }

    Value makeInteger(const Object& object) const {
        const int width = 1 << (object.marker & 0xf);
        const char* bytes = objects_.data(object.payload);
        constexpr int longWidth = 8;
        if (width < longWidth) {
            return readUnsigned(bytes, width);
        }
        if (width == longWidth) {
            return static_cast<std::int64_t>(readUnsigned(bytes, width));
        }
        // A 16-byte integer is signed: what holds in 64 bits, signed or unsigned, is read.
        const std::uint64_t high = readUnsigned(bytes, longWidth);
        const std::uint64_t low = readUnsigned(bytes + longWidth, longWidth);
        if (high == 0) {
            return low;
        }
        if (high == std::numeric_limits<std::uint64_t>::max() && low > largestSigned) {
            return static_cast<std::int64_t>(low);
        }
        return {};
    }

    Value makeReal(const Object& object) const {
        const char* bytes = objects_.data(object.payload);
        if ((object.marker & 0xf) == 2) {
            return static_cast<double>(
                std::bit_cast<float>(static_cast<std::uint32_t>(readUnsigned(bytes, 4))));
        }
        return std::bit_cast<double>(readUnsigned(bytes, 8));
    }

    Value makeAsciiString(const Object& object) const {
        const QByteArrayView text(objects_.data(object.payload),
                                  static_cast<qsizetype>(object.count));
        constexpr std::uint8_t firstPastAscii = 0x80;
        if (!std::all_of(text.begin(), text.end(), [](char byte) {
                return static_cast<std::uint8_t>(byte) < firstPastAscii;
            })) {
            return {};
        }
        return QString::fromLatin1(text);
    }

    Value makeUtf16String(const Object& object) const {
        QString text(static_cast<qsizetype>(object.count), Qt::Uninitialized);
        const char* bytes = objects_.data(object.payload);
        for (qsizetype index = 0; index < text.size(); ++index) {
            text[index] = QChar(static_cast<char16_t>(readUnsigned(bytes + 2 * index, 2)));
        }
        return isWritableText(text) ? Value(std::move(text)) : Value();
    }

    Value makeArray(const Object& object, std::vector<Value>& values) {
        Value::Array elements;
        elements.reserve(static_cast<std::size_t>(object.count));
        for (std::uint64_t position = 0; position < object.count; ++position) {
            elements.push_back(take(*reference(object, position), values));
        }
        return elements;
    }

    Value makeDictionary(const Object& object, std::vector<Value>& values) {
        Value::Dictionary entries;
        for (std::uint64_t position = 0; position < object.count; ++position) {
            const Value key = take(*reference(object, position), values);
            const QString* text = std::get_if<QString>(&key.variant());
            if (!text) {
                return {};
            }
            // As in any reader that fills a dictionary in order, the last of two equal keys wins.
            entries.insert_or_assign(*text,
                                     take(*reference(object, object.count + position), values));
        }
        return entries;
    }

    /// Every value that a file holds without sharing takes at least one byte of it, a reference
    /// if nothing else, so such a file never unfolds into more values than it has bytes. A writer
    /// that keeps one copy of a list or dictionary held in several places gets the same room, and
    /// a small file tens of thousands of values whatever it shares. A file that shares one
    /// container 2^n ways unfolds into far more, and making its values, each up to about 60 bytes,
    /// would take far more memory than a file of its size without sharing.
    static constexpr std::uint64_t valuesPerByte = 1;
    static constexpr std::uint64_t valuesInAnyFile = 65'536;

    QByteArrayView bytes_;
    Objects objects_;
    qsizetype table_ = 0;
    int offsetWidth_ = 0;
    int referenceWidth_ = 0;
    /// The objects that the offset table names.
    std::uint64_t count_ = 0;
    std::uint64_t root_ = 0;
    /// The objects reached, in the order first reached, and the slot of each by its index in the
    /// offset table.
    std::vector<Object> reached_;
    std::unordered_map<std::uint64_t, Slot> slots_;
    /// The slots of the objects reached, each after those that it holds.
    std::vector<Slot> order_;
};

/// The fewest bytes of 1, 2, 4 and 8 that hold `value`.
int widthFor(std::uint64_t value) {
    int width = 1;
    while (width < 8 && value >> (8 * width) != 0) {
        width *= 2;
    }
    return width;
}

class BinaryWriter {
public:
    QByteArray write(const Value& root) {
        const std::uint64_t count = countObjects(root);
        referenceWidth_ = widthFor(count - 1);
        body_ = binaryHeader.toByteArray();
        const std::uint64_t top = writeObject(root);
        const auto tableStart = static_cast<std::uint64_t>(body_.size());
        const int offsetWidth = widthFor(offsets_.empty() ? 0 : offsets_.back());
        for (const std::uint64_t offset : offsets_) {
            appendUnsigned(offset, offsetWidth);
        }
        constexpr int unusedTrailerBytes = 6;
        body_.append(unusedTrailerBytes, '\0');
        body_ += static_cast<char>(offsetWidth);
        body_ += static_cast<char>(referenceWidth_);
        appendUnsigned(count, 8);
        appendUnsigned(top, 8);
        appendUnsigned(tableStart, 8);
        return body_;
    }

private:
    static std::uint64_t countObjects(const Value& value) {
        std::uint64_t count = 1;
        if (const Value::Array* array = value.asArray()) {
            for (const Value& element : *array) {
                count += countObjects(element);
            }
        } else if (const Value::Dictionary* dictionary = value.asDictionary()) {
            for (const auto& [key, element] : *dictionary) {
                count += 1 + countObjects(element);
            }
        }
        return count;
    }

    void appendUnsigned(std::uint64_t value, int width) {
        for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) {
            body_ += static_cast<char>((value >> shift) & 0xff);
        }
    }

    std::uint64_t begin() {
        offsets_.push_back(static_cast<std::uint64_t>(body_.size()));
        return offsets_.size() - 1;
    }

    void appendMarker(std::uint8_t kind, std::uint64_t count) {
        if (count < longLength) {
            body_ += static_cast<char>((kind << 4) | count);
            return;
        }
        body_ += static_cast<char>((kind << 4) | longLength);
        appendIntegerMarker(widthFor(count));
        appendUnsigned(count, widthFor(count));
    }

    void appendIntegerMarker(int width) {
        body_ += static_cast<char>((kind::integer << 4) |
                                   std::countr_zero(static_cast<unsigned>(width)));
    }

    std::uint64_t writeInteger(std::int64_t value) {
        const std::uint64_t index = begin();
        // A negative integer takes all 8 bytes, as only those are read as signed.
        const auto bits = static_cast<std::uint64_t>(value);
        const int width = value < 0 ? 8 : widthFor(bits);
        appendIntegerMarker(width);
        appendUnsigned(bits, width);
        return index;
    }

    std::uint64_t writeUnsigned(std::uint64_t value) {
        const std::uint64_t index = begin();
        body_ += static_cast<char>((kind::integer << 4) | wideIntegerExponent);
        appendUnsigned(0, 8);
        appendUnsigned(value, 8);
        return index;
    }

    std::uint64_t writeString(const QString& text) {
        const std::uint64_t index = begin();
        const bool ascii =
            std::all_of(text.begin(), text.end(), [](QChar unit) { return unit.unicode() < 0x80; });
        appendMarker(ascii ? kind::asciiString : kind::utf16String,
                     static_cast<std::uint64_t>(text.size()));
        for (const QChar unit : text) {
            if (ascii) {
                body_ += static_cast<char>(unit.unicode());
            } else {
                appendUnsigned(unit.unicode(), 2);
            }
        }
        return index;
    }

    std::uint64_t writeArray(const Value::Array& elements) {
        std::vector<std::uint64_t> references;
        references.reserve(elements.size());
        for (const Value& element : elements) {
            references.push_back(writeObject(element));
        }
        return writeContainer(kind::array, elements.size(), references);
    }

    std::uint64_t writeDictionary(const Value::Dictionary& entries) {
        std::vector<std::uint64_t> references;
        references.reserve(2 * entries.size());
        for (const auto& [key, value] : entries) {
            references.push_back(writeString(key));
        }
        for (const auto& [key, value] : entries) {
            references.push_back(writeObject(value));
        }
        return writeContainer(kind::dictionary, entries.size(), references);
    }

    std::uint64_t writeContainer(std::uint8_t kind, std::size_t count,
                                 const std::vector<std::uint64_t>& references) {
        const std::uint64_t index = begin();
        appendMarker(kind, count);
        for (const std::uint64_t reference : references) {
            appendUnsigned(reference, referenceWidth_);
        }
        return index;
    }

    std::uint64_t writeScalar(std::uint8_t marker, std::uint64_t bits, int width) {
        const std::uint64_t index = begin();
        body_ += static_cast<char>(marker);
        appendUnsigned(bits, width);
        return index;
    }

    /// Writes the objects that `value` holds first, so that it knows their places.
    std::uint64_t writeObject(const Value& value) {
        constexpr std::uint8_t doubleMarker = (kind::real << 4) | 3;
        return std::visit(
            Overloaded{
                [this](std::monostate) { return begin(); },
                [this](bool boolean) {
                    return writeScalar(boolean ? trueMarker : falseMarker, 0, 0);
                },
                [this](std::int64_t number) { return writeInteger(number); },
                [this](std::uint64_t number) { return writeUnsigned(number); },
                [this](double number) {
                    return writeScalar(doubleMarker, std::bit_cast<std::uint64_t>(number), 8);
                },
                [this](const QString& text) { return writeString(text); },
                [this](const QByteArray& bytes) {
                    const std::uint64_t index = begin();
                    appendMarker(kind::data, static_cast<std::uint64_t>(bytes.size()));
                    body_ += bytes;
                    return index;
                },
                [this](Value::Date moment) {
                    return writeScalar(
                        dateMarker, std::bit_cast<std::uint64_t>(moment.secondsSinceReference), 8);
                },
                [this](const Value::Array& elements) { return writeArray(elements); },
                [this](const Value::Dictionary& entries) { return writeDictionary(entries); }},
            value.variant());
    }

    QByteArray body_;
    std::vector<std::uint64_t> offsets_;
    int referenceWidth_ = 1;
};

} // namespace

Value parseBinary(QByteArrayView bytes) {
    return BinaryReader(bytes).read();
}

QByteArray serializeBinary(const Value& value) {
    return BinaryWriter().write(value);
}

} // namespace velmora::PropertyList
