#include "system/simulated/PropertyListFile.h"

#include "support/Logger.h"
#include "support/PropertyList.h"
#include "support/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace velmora::PropertyListFile {
namespace {

const Logger logger("SimulatedMac");

/// Where an unreadable file at `path` is kept: beside it, where whoever looks for the settings
/// finds it, under a name that no longer ends in ".plist", so that nothing takes it for settings
/// again. A file kept earlier is never replaced, as it is the original of another damaged file.
QString keptPath(const QString& path) {
    QString kept = path + ".unreadable";
    for (int number = 2; QFileInfo::exists(kept); ++number) {
        kept = path + ".unreadable-" + QString::number(number);
    }
    return kept;
}

} // namespace

std::optional<Value::Dictionary> read(const QString& path) {
    if (!QFileInfo::exists(path)) {
        return Value::Dictionary();
    }
    const std::optional<QByteArray> bytes = readFile(path);
    const Value stored = bytes ? PropertyList::parse(*bytes) : Value();
    const Value::Dictionary* dictionary = stored.asDictionary();
    return dictionary ? std::optional(*dictionary) : std::nullopt;
}

Value::Dictionary readDictionary(const QString& path) {
    return read(path).value_or(Value::Dictionary());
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

bool keepAside(const QString& path, const QString& what) {
    // Moved rather than copied: a rename keeps every byte, even of a file that cannot be opened.
    QFile file(path);
    if (!file.exists()) {
        return true;
    }
    const QString kept = keptPath(path);
    if (!file.rename(kept)) {
        logger.error("Could not keep %1 at %2: %3", what, kept, file.errorString());
        return false;
    }
    return true;
}

} // namespace velmora::PropertyListFile
