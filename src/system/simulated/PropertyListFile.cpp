#include "system/simulated/PropertyListFile.h"

#include "support/Logger.h"
#include "support/PropertyList.h"
#include "support/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace velmora::PropertyListFile {
namespace {

const Logger logger("SimulatedMac");

} // namespace

Value::Dictionary readDictionary(const QString& path) {
    const std::optional<QByteArray> bytes = readFile(path);
    const Value stored = bytes ? PropertyList::parse(*bytes) : Value();
    const Value::Dictionary* dictionary = stored.asDictionary();
    return dictionary ? *dictionary : Value::Dictionary();
}

void write(const QString& path, const Value::Dictionary& dictionary, const QString& what) {
    // A reader, or a crash halfway, must never meet half a file: the new one is written beside
    // the old and then renamed over it.
    const std::optional<QByteArray> bytes =
        PropertyList::serialize(dictionary, PropertyList::Format::binary);
    QSaveFile file(path);
    if (!bytes || !QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly) ||
        file.write(*bytes) != bytes->size() || !file.commit()) {
        logger.error("Could not write %1 to %2: %3", what, path, file.errorString());
    }
}

} // namespace velmora::PropertyListFile
