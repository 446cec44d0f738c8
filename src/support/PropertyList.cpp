#include "support/PropertyList.h"

#include "support/Overloaded.h"
#include "support/PropertyListFormats.h"

namespace velmora::PropertyList {
namespace {

bool isWritable(const Value& value, int depth);

bool isWritableContainer(const Value::Array& array, int depth) {
    if (depth >= maximumDepth) {
        return false;
    }
    for (const Value& element : array) {
        if (!isWritable(element, depth + 1)) {
            return false;
        }
    }
    return true;
}

bool isWritableContainer(const Value::Dictionary& dictionary, int depth) {
    if (depth >= maximumDepth) {
        return false;
    }
    for (const auto& [key, value] : dictionary) {
        if (!isWritableText(key) || !isWritable(value, depth + 1)) {
            return false;
        }
    }
    return true;
}

/// `depth` counts the containers around `value`.
bool isWritable(const Value& value, int depth) {
    return std::visit(
        Overloaded{[](std::monostate) { return false; },
                   [](const QString& string) { return isWritableText(string); },
                   [depth](const Value::Array& array) { return isWritableContainer(array, depth); },
                   [depth](const Value::Dictionary& dictionary) {
                       return isWritableContainer(dictionary, depth);
                   },
                   [](const auto&) { return true; }},
        value.variant());
}

} // namespace

bool isWritableText(QStringView text) {
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar unit = text[index];
        if (unit.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
            ++index;
        } else if (unit.isSurrogate()) {
            return false;
        }
    }
    return true;
}

Value parse(const QByteArray& bytes) {
    return bytes.startsWith(binaryHeader) ? parseBinary(bytes) : parseXml(bytes);
}

std::optional<QByteArray> serialize(const Value& value, Format format) {
    if (!isWritable(value, 0)) {
        return std::nullopt;
    }
    return format == Format::binary ? std::optional(serializeBinary(value)) : serializeXml(value);
}

} // namespace velmora::PropertyList
