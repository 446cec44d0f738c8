#pragma once

// GoogleTest, taught to print Qt's strings. Every test includes this instead of GoogleTest itself.

#include <QByteArray>
#include <QString>

#include <gmock/gmock.h>

#include <ostream>

inline void PrintTo(const QString& string, std::ostream* stream) {
    *stream << '"' << string.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* stream) {
    *stream << testing::PrintToString(bytes.toStdString());
}
