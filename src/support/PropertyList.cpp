#include "support/PropertyList.h"

#include "support/Overloaded.h"

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

// Only calls that libplist 2.2 and its successors both have are used here. The newest deprecate
// the two for dates, and the oldest has no others.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace velmora::PropertyList {
namespace {

struct NodeDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

struct MemoryDeleter {
    void operator()(void* memory) const { std::free(memory); }
};
using Memory = std::unique_ptr<void, MemoryDeleter>;

template <typename T>
T get(void (*getter)(plist_t, T*), plist_t node) {
    T value{};
    getter(node, &value);
    return value;
}

Value read(plist_t node);

Value readArray(plist_t node) {
    Value::Array array;
    for (std::uint32_t index = 0; index < plist_array_get_size(node); ++index) {
        array.push_back(read(plist_array_get_item(node, index)));
        if (array.back().isAbsent()) {
            return {};
        }
    }
    return array;
}

Value readDictionary(plist_t node) {
    Value::Dictionary dictionary;
    const Memory iterator(get(plist_dict_new_iter, node));
    while (true) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iterator.get(), &key, &item);
        const Memory ownedKey(key);
        if (!item) {
            return dictionary;
        }
        Value value = read(item);
        if (value.isAbsent()) {
            return {};
        }
        dictionary[QString::fromUtf8(key)] = std::move(value);
    }
}

Value read(plist_t node) {
    std::uint64_t length = 0;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN:
        return get(plist_get_bool_val, node) != 0;
    case PLIST_UINT:
        return static_cast<std::int64_t>(get(plist_get_uint_val, node));
    case PLIST_REAL:
        return get(plist_get_real_val, node);
    case PLIST_STRING:
        return QString::fromUtf8(plist_get_string_ptr(node, &length));
    case PLIST_DATA: {
        const void* bytes = plist_get_data_ptr(node, &length);
        return QByteArray(static_cast<const char*>(bytes), static_cast<qsizetype>(length));
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0;
        std::int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        return Value::Date{std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds)};
    }
    case PLIST_ARRAY:
        return readArray(node);
    case PLIST_DICT:
        return readDictionary(node);
    default:
        return {};
    }
}

Node makeInteger(std::int64_t integer) {
#ifdef VELMORA_PLIST_HAS_SIGNED_INTEGERS
    return Node(plist_new_int(integer));
#else
    return Node(plist_new_uint(static_cast<std::uint64_t>(integer)));
#endif
}

Node makeDate(Value::Date date) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(date.sinceReference);
    return Node(plist_new_date(static_cast<std::int32_t>(seconds.count()),
                               static_cast<std::int32_t>((date.sinceReference - seconds).count())));
}

Node make(const Value& value);

Node makeArray(const Value::Array& array) {
    Node node(plist_new_array());
    for (const Value& element : array) {
        Node item = make(element);
        if (!item) {
            return nullptr;
        }
        plist_array_append_item(node.get(), item.release());
    }
    return node;
}

Node makeDictionary(const Value::Dictionary& dictionary) {
    Node node(plist_new_dict());
    for (const auto& [key, value] : dictionary) {
        Node item = make(value);
        if (!item) {
            return nullptr;
        }
        plist_dict_set_item(node.get(), qUtf8Printable(key), item.release());
    }
    return node;
}

Node make(const Value& value) {
    return std::visit(
        Overloaded{
            [](std::monostate) { return Node(); },
            [](bool boolean) { return Node(plist_new_bool(boolean)); },
            [](std::int64_t integer) { return makeInteger(integer); },
            [](double real) { return Node(plist_new_real(real)); },
            [](const QString& string) { return Node(plist_new_string(qUtf8Printable(string))); },
            [](const QByteArray& data) { return Node(plist_new_data(data.data(), data.size())); },
            [](Value::Date date) { return makeDate(date); },
            [](const Value::Array& array) { return makeArray(array); },
            [](const Value::Dictionary& dictionary) { return makeDictionary(dictionary); }},
        value.variant());
}

} // namespace

Value parse(const QByteArray& bytes) {
    plist_t root = nullptr;
    const auto length = static_cast<std::uint32_t>(bytes.size());
    if (bytes.startsWith("bplist00")) {
        plist_from_bin(bytes.data(), length, &root);
    } else {
        plist_from_xml(bytes.data(), length, &root);
    }
    const Node owned(root);
    return root ? read(root) : Value();
}

std::optional<QByteArray> serialize(const Value& value, Format format) {
    const Node root = make(value);
    if (!root) {
        return std::nullopt;
    }
    char* bytes = nullptr; // libplist writes nothing unless this starts out null.
    std::uint32_t length = 0;
    if (format == Format::binary) {
        plist_to_bin(root.get(), &bytes, &length);
    } else {
        plist_to_xml(root.get(), &bytes, &length);
    }
    const Memory owned(bytes);
    return bytes ? std::optional(QByteArray(bytes, length)) : std::nullopt;
}

} // namespace velmora::PropertyList
