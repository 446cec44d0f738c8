/*
 * Checks how Logger formats and filters messages by capturing the lines it emits, including that
 * Private arguments are masked.
 */
#include "support/Logger.h"

#include "harness/LogCapture.h"
#include "harness/Testing.h"

#include <QLoggingCategory>

namespace velmora {
namespace {

TEST(Logger, PrivateArgumentsNeverReachTheLog) {
    const Logger logger("Test");
    const LogCapture log;

    // The first argument is itself the text %2. It must come out literally; substituting arguments
    // one after another would put the next one in its place.
    logger.error("%1 failed for %2 (%3)", QString("%2"), Private{"Zoë's iPad"}, -203);
    logger.notice("enabled: %1", true);
    logger.debug("plain");

    EXPECT_THAT(log.lines(),
                testing::ElementsAre("Test error: %2 failed for <private> (-203)",
                                     "Test notice: enabled: true", "Test debug: plain"));
}

TEST(Logger, DebugMessagesPassOnlyOnceTheSystemLetsThemThrough) {
    const Logger logger("Test");
    const LogCapture log(LogCapture::Debug::asConfigured);
    logger.debug("dropped");
    logger.notice("kept");

    Logger::letDebugMessagesThrough();
    logger.debug("through");

    EXPECT_THAT(log.lines(), testing::ElementsAre("Test notice: kept", "Test debug: through"));
    // Letting debug messages through must not switch on debug output for Qt's own categories.
    EXPECT_FALSE(QLoggingCategory("qt.test.channel").isDebugEnabled());
}

} // namespace
} // namespace velmora
