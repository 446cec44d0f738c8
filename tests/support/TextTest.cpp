/*
 * Checks that parsing takes a whole, well-formed text or gives nothing.
 */
#include "support/Text.h"

#include "harness/Testing.h"

namespace velmora {
namespace {

TEST(Text, DecimalsAreStrict) {
    EXPECT_EQ(parseDecimal<std::int32_t>("+42"), 42);
    EXPECT_EQ(parseDecimal<std::int32_t>("-007"), -7);
    // The last number is 2^31, one past the 32-bit maximum.
    for (const char* text : {"", "+", " 1", "1 ", "12x", "+-1", "++1", "0x10", "2147483648"}) {
        EXPECT_EQ(parseDecimal<std::int32_t>(text), std::nullopt) << text;
    }
}

TEST(Text, MalformedUtf8IsRefused) {
    EXPECT_EQ(decodeUtf8("caf\xc3\xa9"), QString("café"));
    // C3 needs a second byte, which is cut off here.
    EXPECT_EQ(decodeUtf8("caf\xc3"), std::nullopt);
    EXPECT_EQ(decodeUtf8("\xff!"), std::nullopt);
}

} // namespace
} // namespace velmora
