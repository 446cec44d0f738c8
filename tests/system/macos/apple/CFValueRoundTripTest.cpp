/*
 * Turns Values into property list objects and back, and checks that both kind and content survive.
 * It also reads numbers that were created directly in CoreFoundation with narrower types.
 * roundTrip gives an absent Value where no object could be made, so a refused conversion shows up
 * as a mismatch.
 */
#include "harness/Testing.h"
#include "system/macos/CFValue.h"

#include <limits>

// Runs on a Mac, against CoreFoundation itself; elsewhere it is only compiled.

namespace velmora::macos {
namespace {

Value roundTrip(const Value& value) {
    const CFRef<CFTypeRef> object = toPropertyList(value);
    return object ? toValue(object.get()) : Value();
}

TEST(CFValueRoundTripTest, KeepsEachKindOfValueWhatItIs) {
    // -9007199254740993 is -(2^53 + 1), which no double can hold, so it survives only if it
    // travels as an integer. The byte array is given its length because it starts with a zero
    // byte, at which a C string would end.
    const Value values[] = {
        true,
        false,
        0,
        std::int64_t{-9007199254740993},
        0.5,
        // A whole real stays a real, and a boolean is no number.
        2.0,
        "",
        QString::fromUtf8("Stra\xc3\x9f"
                          "e \xf0\x9f\x98\x80"),
        QByteArray("\0\1\2", 3),
        QByteArray(),
        Value::Date{724'000'000.123456},
        // 0001-01-01 and 9999-12-31 23:59:59.5, as a binary property list can hold them.
        Value::Date{-63'113'904'000.0},
        Value::Date{252'423'993'599.5},
        Value::Array{1, "one", false, Value::Array{}},
        Value::Dictionary{{"inner", Value::Dictionary{{"port", 2}}}, {"", 1.25}},
    };
    for (const Value& value : values) {
        EXPECT_EQ(roundTrip(value), value);
    }
}

TEST(CFValueRoundTripTest, MakesNoObjectOfAValueThatItCannotHold) {
    EXPECT_FALSE(toPropertyList(Value()));
    // The largest unsigned value does not fit a signed 64-bit number. Placed inside an array, it
    // also shows that one element without an object refuses the whole container, as an absent
    // Value does below.
    EXPECT_FALSE(toPropertyList(Value::Array{std::numeric_limits<std::uint64_t>::max()}));
    EXPECT_FALSE(toPropertyList(Value::Array{1, Value()}));
    EXPECT_FALSE(toPropertyList(Value::Dictionary{{"key", Value()}}));
    EXPECT_TRUE(toValue(nullptr).isAbsent());
}

TEST(CFValueRoundTripTest, ReadsANumberAsTheKindItWasMadeAs) {
    constexpr CFNumberType sint8 = 1;
    constexpr CFNumberType float32 = 5;
    const signed char small = -3;
    // 0.75 is exact in a float as well as in a double, so widening it leaves it equal.
    const float real = 0.75F;
    const auto integerObject =
        CFRef<CFNumberRef>::adopt(CFNumberCreate(kCFAllocatorDefault, sint8, &small));
    const auto realObject =
        CFRef<CFNumberRef>::adopt(CFNumberCreate(kCFAllocatorDefault, float32, &real));
    EXPECT_EQ(toValue(integerObject.get()), Value(-3));
    EXPECT_EQ(toValue(realObject.get()), Value(0.75));
}

TEST(CFValueRoundTripTest, MakesAnArrayOfStrings) {
    const auto array = toCFArray({"State:/Network/Global/IPv6", "Setup:/.*"});
    EXPECT_EQ(toValue(array.get()), Value(Value::Array{"State:/Network/Global/IPv6", "Setup:/.*"}));
}

} // namespace
} // namespace velmora::macos
