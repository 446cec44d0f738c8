#include "support/Logger.h"

namespace velmora {

void Logger::write(QtMsgType level, const QString& message) const {
    if (category_.isEnabled(level)) {
        qt_message_output(level, {nullptr, 0, nullptr, category_.categoryName()}, message);
    }
}

} // namespace velmora
