#include "system/simulated/SimulatedUserDefaults.h"

#include "system/simulated/PropertyListFile.h"

#include <utility>

namespace velmora {
namespace {

constexpr const char* description = "the user defaults";

} // namespace

SimulatedUserDefaults::SimulatedUserDefaults(QString path) : path_(std::move(path)) {
    std::optional<Value::Dictionary> stored = PropertyListFile::read(path_);
    mustKeepFile_ = !stored;
    values_ = std::move(stored).value_or(Value::Dictionary());
}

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

void SimulatedUserDefaults::write() {
    // Nothing of the file could be read, yet it may hold what others stored: it is kept as it
    // was before it is replaced, or it is not replaced at all.
    if (mustKeepFile_ && !PropertyListFile::keepAside(path_, description)) {
        return;
    }
    mustKeepFile_ = false;
    PropertyListFile::write(path_, values_, description);
}

} // namespace velmora
