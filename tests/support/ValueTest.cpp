/*
 * Checks how Value treats unsigned integers on both sides of the signed 64-bit limit: one that
 * fits takes the same form as a signed integer, and a larger one stays distinct from every signed
 * value tried here.
 */
#include "support/Value.h"

#include "harness/Testing.h"

#include <cstdint>
#include <limits>

namespace velmora {
namespace {

constexpr std::uint64_t largestUnsigned = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t largestSigned = std::numeric_limits<std::int64_t>::max();

TEST(Value, AnUnsignedIntegerAboveTheSignedRangeKeepsItsValue) {
    const Value large = largestUnsigned;
    EXPECT_NE(large, Value(-1));
    EXPECT_EQ(large, Value(largestUnsigned));
    EXPECT_EQ(large.asInteger(), std::nullopt);
    EXPECT_EQ(large.asNumber(), 18446744073709551615.0);
    // 2^63 and the signed minimum share one bit pattern, so a plain cast to signed would make them
    // equal.
    EXPECT_NE(Value(std::uint64_t{1} << 63), Value(std::numeric_limits<std::int64_t>::min()));
}

TEST(Value, AnIntegerThatFitsTheSignedRangeHasOneFormWhateverItsType) {
    EXPECT_EQ(Value(static_cast<std::uint64_t>(largestSigned)), Value(largestSigned));
    EXPECT_EQ(Value(std::uint64_t{5}), Value(5));
    EXPECT_EQ(Value(std::uint16_t{7}), Value(std::int8_t{7}));
    EXPECT_EQ(Value(std::uint64_t{5}).asInteger(), 5);
}

} // namespace
} // namespace velmora
