#include "support/Logger.h"

namespace velmora {

void Logger::letDebugMessagesThrough() {
    QLoggingCategory::setFilterRules("*.debug=true\nqt.*.debug=false");
}

void Logger::write(QtMsgType level, const QString& message) const {
    if (category_.isEnabled(level)) {
        qt_message_output(level, {nullptr, 0, nullptr, category_.categoryName()}, message);
    }
}

} // namespace velmora
