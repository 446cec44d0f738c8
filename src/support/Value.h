#pragma once

#include <QByteArray>
#include <QString>

#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace velmora {

/// A property-list value, or nothing: what settings, registry properties and the system's
/// dictionaries are made of. Unlike `QVariant` it never converts one type into another.
class Value {
public:
    using Array = std::vector<Value>;
    using Dictionary = std::map<QString, Value>;
    /// A moment, as the seconds since the start of 2001 in UTC: what a binary property list
    /// stores, to the bit, and the system's own absolute time.
    struct Date {
        double secondsSinceReference = 0;

        bool operator==(const Date&) const = default;
    };
    /// An integer always sits in `std::int64_t` when it fits, and in `std::uint64_t` only above
    /// the signed range, so that one number has one form and `==` compares it exactly.
    using Variant = std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, QString,
                                 QByteArray, Date, Array, Dictionary>;

    Value();
    Value(const Value&);
    Value(Value&&) noexcept;
    Value& operator=(const Value&);
    Value& operator=(Value&&) noexcept;
    ~Value();

    Value(std::same_as<bool> auto boolean) : variant_(boolean) {}
    template <std::integral Integer>
        requires(!std::same_as<Integer, bool>)
    Value(Integer integer) : variant_(integerVariant(integer)) {}
    Value(double real);
    Value(const char* string);
    Value(QString string);
    Value(QByteArray data);
    Value(Date date);
    Value(Array array);
    Value(Dictionary dictionary);

    bool isAbsent() const { return variant_.index() == 0; }

    std::optional<bool> asBool() const;
    /// Absent for an unsigned integer above the signed range.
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
    template <typename Integer>
    static Variant integerVariant(Integer integer) {
        if constexpr (std::is_unsigned_v<Integer> && sizeof(Integer) >= sizeof(std::int64_t)) {
            if (integer > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return static_cast<std::uint64_t>(integer);
            }
        }
        return static_cast<std::int64_t>(integer);
    }

    Variant variant_;
};

} // namespace velmora
