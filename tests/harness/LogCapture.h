#pragma once

#include <QStringList>

namespace velmora {

/// Collects what is logged while it exists, debug messages included unless told otherwise.
class LogCapture {
public:
    enum class Debug { included, asConfigured };

    explicit LogCapture(Debug debug = Debug::included);
    ~LogCapture();

    /// Each message as "Category level: text", the level being debug, notice or error.
    QStringList lines() const;

private:
    QtMessageHandler previous_;
};

} // namespace velmora
