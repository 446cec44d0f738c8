#include "system/macos/CFValue.h"

#include "harness/Testing.h"

#include <limits>

// Only the arithmetic of the conversion runs off the Mac, which has no CoreFoundation; the round
// trips through its objects are in apple/CFValueRoundTripTest.cpp.

namespace velmora::macos {
namespace {

using std::chrono::microseconds;

TEST(CFValueTest, ADateKeepsItsMicrosecondsAsAnAbsoluteTime) {
    const microseconds dates[] = {microseconds(0), microseconds(1'500'000),
                                  microseconds(-86'400'250'000), microseconds(724'000'000'123'456),
                                  microseconds(1)};
    for (const microseconds sinceReference : dates) {
        SCOPED_TRACE(sinceReference.count());
        const Value::Date date{sinceReference};
        EXPECT_EQ(dateAt(absoluteTime(date)), date);
    }
    EXPECT_EQ(absoluteTime(Value::Date{microseconds(-2'500'000)}), -2.5);
}

TEST(CFValueTest, ATimeBeyondWhatADateHoldsIsNoDate) {
    EXPECT_EQ(dateAt(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(dateAt(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(dateAt(1e300), std::nullopt);
    EXPECT_EQ(dateAt(-1e300), std::nullopt);
}

} // namespace
} // namespace velmora::macos
