/*
 * Reads a variant strictly by type: a getter yields a copy when the held alternative is the one
 * asked for, and otherwise nothing. Only the number getter accepts several alternatives. Lookup by
 * key returns a reference and falls back to one shared absent value, so chained lookups need no
 * checks between them.
 */
#include "support/Value.h"

namespace velmora {
namespace {

template <typename T>
std::optional<T> alternative(const Value::Variant& variant) {
    const T* value = std::get_if<T>(&variant);
    return value ? std::optional(*value) : std::nullopt;
}

} // namespace

// Out of line, because the recursive variant is slow to compile in every user of the header.
Value::Value() = default;
Value::Value(const Value&) = default;
// The source keeps its alternative with moved-out contents, so it does not become absent.
Value::Value(Value&&) noexcept = default;
Value& Value::operator=(const Value&) = default;
Value& Value::operator=(Value&&) noexcept = default;
Value::~Value() = default;

Value::Value(double real) : variant_(real) {}
Value::Value(const char* string) : variant_(QString(string)) {}
Value::Value(QString string) : variant_(std::move(string)) {}
Value::Value(QByteArray data) : variant_(std::move(data)) {}
Value::Value(Date date) : variant_(date) {}
Value::Value(Array array) : variant_(std::move(array)) {}
Value::Value(Dictionary dictionary) : variant_(std::move(dictionary)) {}

std::optional<bool> Value::asBool() const {
    return alternative<bool>(variant_);
}

std::optional<std::int64_t> Value::asInteger() const {
    return alternative<std::int64_t>(variant_);
}

std::optional<double> Value::asNumber() const {
    if (const auto integer = asInteger()) {
        return static_cast<double>(*integer);
    }
    // `asInteger()` gives nothing above the signed range, so those integers are fetched here; a
    // double may round them.
    if (const auto* large = std::get_if<std::uint64_t>(&variant_)) {
        return static_cast<double>(*large);
    }
    if (const auto boolean = asBool()) {
        return *boolean ? 1.0 : 0.0;
    }
    return alternative<double>(variant_);
}

std::optional<QString> Value::asString() const {
    return alternative<QString>(variant_);
}

std::optional<QByteArray> Value::asData() const {
    return alternative<QByteArray>(variant_);
}

// The reference into a dictionary lasts only as long as its entry.
const Value& Value::operator[](const QString& key) const {
    static const Value absent;
    const Dictionary* dictionary = asDictionary();
    if (!dictionary) {
        return absent;
    }
    const auto entry = dictionary->find(key);
    return entry == dictionary->end() ? absent : entry->second;
}

// Alternatives must match before contents are compared: integer 1 equals neither real 1.0 nor
// true.
bool Value::operator==(const Value& other) const {
    return variant_ == other.variant_;
}

} // namespace velmora
