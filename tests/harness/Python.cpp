/*
 * Runs a script in a python3 child process, feeds it the input and hands back its output, turning
 * a timeout or a non-zero exit code into a test failure.
 */
#include "harness/Python.h"

#include "harness/Testing.h"

#include <QProcess>

namespace velmora {

QByteArray runPython(const QString& script, const QByteArray& input) {
    QProcess python;
    python.start("python3", {"-X", "utf8", "-c", script});
    python.write(input);
    // Closing the channel marks the end of the input. A script that reads its standard input to
    // the end would otherwise wait forever.
    python.closeWriteChannel();
    EXPECT_TRUE(python.waitForFinished()) << python.errorString().toStdString();
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return python.readAllStandardOutput();
}

} // namespace velmora
