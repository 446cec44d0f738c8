/*
 * Gathers log messages into one global list while a LogCapture exists. The constructor installs
 * the handler and keeps the one it displaces, and the destructor puts that one back and empties
 * the list. Readers get a copy, taken under the same mutex that the handler holds while it
 * appends, since Qt may call the handler from several threads.
 */
#include "harness/LogCapture.h"

#include "support/Logger.h"

#include <QLoggingCategory>

#include <cctype>
#include <mutex>

namespace velmora {
namespace {

// Qt's message handler is a plain function, so what it collects has to be global.
std::mutex mutex;
QStringList captured;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The category may be null, so that is tested before its first letter. Qt's own categories,
    // such as "default" or "qt.qpa", begin in lower case and are dropped.
    const bool isOurs = context.category && std::isupper(context.category[0]);
    if (isOurs) {
        const char* level = type == QtDebugMsg     ? "debug"
                            : type == QtWarningMsg ? "notice"
                                                   : "error";
        const std::lock_guard lock(mutex);
        captured << QString("%1 %2: %3").arg(context.category, level, message);
    }
}

} // namespace

LogCapture::LogCapture(Debug debug) : previous_(qInstallMessageHandler(capture)) {
    if (debug == Debug::included) {
        Logger::letDebugMessagesThrough();
    }
}

LogCapture::~LogCapture() {
    QLoggingCategory::setFilterRules({});
    qInstallMessageHandler(previous_);
    // The list is shared by all captures, so the end of one also discards the lines of another
    // that still exists.
    const std::lock_guard lock(mutex);
    captured.clear();
}

QStringList LogCapture::lines() const {
    const std::lock_guard lock(mutex);
    return captured;
}

} // namespace velmora
