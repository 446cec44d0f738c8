#include "system/simulated/SimulatedUserDefaults.h"

#include "support/Logger.h"
#include "support/PropertyList.h"
#include "support/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>

namespace velmora {
namespace {

const Logger logger("SimulatedMac");

Value::Dictionary readDefaults(const QString& path) {
    const std::optional<QByteArray> bytes = readFile(path);
    const Value stored = bytes ? PropertyList::parse(*bytes) : Value();
    const Value::Dictionary* dictionary = stored.asDictionary();
    return dictionary ? *dictionary : Value::Dictionary();
}

} // namespace

SimulatedUserDefaults::SimulatedUserDefaults(QString path)
    : path_(std::move(path)), values_(readDefaults(path_)) {}

Value SimulatedUserDefaults::object(const QString& key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? Value() : found->second;
}

void SimulatedUserDefaults::set(const Value& value, const QString& key) {
    if (value.isAbsent()) {
        values_.erase(key);
    } else {
        values_[key] = value;
    }
    write();
}

void SimulatedUserDefaults::write() const {
    // A reader, or a crash halfway, must never meet half a file: the new one is written beside
    // the old and then renamed over it.
    const std::optional<QByteArray> bytes =
        PropertyList::serialize(values_, PropertyList::Format::binary);
    QSaveFile file(path_);
    if (!bytes || !QDir().mkpath(QFileInfo(path_).path()) || !file.open(QIODevice::WriteOnly) ||
        file.write(*bytes) != bytes->size() || !file.commit()) {
        logger.error("Could not write the user defaults to %1: %2", path_, file.errorString());
    }
}

} // namespace velmora
