#include "system/simulated/SimulatedUserDefaults.h"

#include "system/simulated/PropertyListFile.h"

#include <utility>

namespace velmora {

SimulatedUserDefaults::SimulatedUserDefaults(QString path)
    : path_(std::move(path)), values_(PropertyListFile::readDictionary(path_)) {}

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
    PropertyListFile::write(path_, values_, "the user defaults");
}

} // namespace velmora
