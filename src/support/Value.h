#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace velmora {

/// A property-list value, or nothing: what settings, registry properties and the system's
/// dictionaries are made of. Unlike `QVariant` it never converts one type into another.
class Value {
public:
    using Array = std::vector<Value>;
    using Dictionary = std::map<QString, Value>;
    /// A moment, as the time since the start of 2001 in UTC.
    struct Date {
        std::chrono::microseconds sinceReference{};

        bool operator==(const Date&) const = default;
    };
    using Variant = std::variant<std::monostate, bool, std::int64_t, double, QString, QByteArray,
                                 Date, Array, Dictionary>;

    Value();
    Value(const Value&);
    Value(Value&&) noexcept;
    Value& operator=(const Value&);
    Value& operator=(Value&&) noexcept;
    ~Value();

    Value(std::same_as<bool> auto boolean) : variant_(boolean) {}
    template <std::integral Integer>
        requires(!std::same_as<Integer, bool>)
    Value(Integer integer) : variant_(static_cast<std::int64_t>(integer)) {}
    Value(double real);
    Value(const char* string);
    Value(QString string);
    Value(QByteArray data);
    Value(Date date);
    Value(Array array);
    Value(Dictionary dictionary);

    bool isAbsent() const { return variant_.index() == 0; }

    std::optional<bool> asBool() const;
    std::optional<std::int64_t> asInteger() const;
    /// An integer, a real or a boolean (as 0 or 1): all that the system counts as a number.
    std::optional<double> asNumber() const;
    std::optional<QString> asString() const;
    std::optional<QByteArray> asData() const;
    const Array* asArray() const& { return std::get_if<Array>(&variant_); }
    const Array* asArray() const&& = delete;
    const Dictionary* asDictionary() const& { return std::get_if<Dictionary>(&variant_); }
    const Dictionary* asDictionary() const&& = delete;

    /// The entry of a dictionary; absent when there is none or this is no dictionary.
    const Value& operator[](const QString& key) const;

    const Variant& variant() const { return variant_; }

    bool operator==(const Value& other) const;

private:
    Variant variant_;
};

} // namespace velmora
