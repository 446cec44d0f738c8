#pragma once

#include <QByteArray>
#include <QString>

namespace velmora {

/// Runs `script` with `input` on its standard input and returns its standard output. Python is the
/// independent reader and writer of our stored formats. A failing script fails the test.
QByteArray runPython(const QString& script, const QByteArray& input = {});

} // namespace velmora
