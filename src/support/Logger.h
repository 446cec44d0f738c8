#pragma once

#include <QLoggingCategory>
#include <QString>

#include <concepts>

namespace velmora {

/// Marks a log argument that may identify the user. It is written as `<private>`.
struct Private {
    QString text;
};

/// A log channel. Messages go through Qt's logging: to standard error, and on macOS to the unified
/// log under the bundle identifier. Formats take `%1`, `%2` and so on. From any thread. Debug
/// messages are dropped unless the system's log lets them through.
class Logger {
public:
    explicit Logger(const char* category) : category_(category, QtInfoMsg) {}

    /// Lets every channel's debug messages through, from now on, for a system whose log keeps them
    /// apart by itself. Qt's own channels keep their defaults, and the QT_LOGGING_RULES variable
    /// still has the last word.
    static void letDebugMessagesThrough();

    template <typename... Arguments>
    void debug(const char* format, const Arguments&... arguments) const {
        write(QtDebugMsg, filled(format, arguments...));
    }

    /// The unified log's default level, which is where Qt sends its warnings.
    template <typename... Arguments>
    void notice(const char* format, const Arguments&... arguments) const {
        write(QtWarningMsg, filled(format, arguments...));
    }

    template <typename... Arguments>
    void error(const char* format, const Arguments&... arguments) const {
        write(QtCriticalMsg, filled(format, arguments...));
    }

private:
    static QString text(const QString& value) { return value; }
    static QString text(const Private&) { return "<private>"; }
    static QString text(std::integral auto value) {
        if constexpr (std::same_as<decltype(value), bool>) {
            return value ? "true" : "false";
        } else {
            return QString::number(value);
        }
    }

    template <typename... Arguments>
    static QString filled(const char* format, const Arguments&... arguments) {
        if constexpr (sizeof...(arguments) == 0) {
            return format;
        } else {
            return QString(format).arg(text(arguments)...);
        }
    }

    void write(QtMsgType level, const QString& message) const;

    QLoggingCategory category_;
};

} // namespace velmora
