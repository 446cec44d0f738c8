#include "support/Logger.h"

#include "harness/LogCapture.h"
#include "harness/Testing.h"

namespace velmora {
namespace {

TEST(Logger, PrivateArgumentsNeverReachTheLog) {
    const Logger logger("Test");
    const LogCapture log;

    logger.error("%1 failed for %2 (%3)", QString("%2"), Private{"Zoë's iPad"}, -203);
    logger.notice("enabled: %1", true);
    logger.debug("plain");

    EXPECT_THAT(log.lines(),
                testing::ElementsAre("Test error: %2 failed for <private> (-203)",
                                     "Test notice: enabled: true", "Test debug: plain"));
}

} // namespace
} // namespace velmora
