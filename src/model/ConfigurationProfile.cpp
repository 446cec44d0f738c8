#include "model/ConfigurationProfile.h"

#include "support/PropertyList.h"

namespace velmora {

ConfigurationProfile::ConfigurationProfile(SettingsStorage& defaults, Value::Dictionary values,
                                           Value unreadableStoredValue)
    : defaults_(defaults),
      values_(std::move(values)),
      unreadableStoredValue_(std::move(unreadableStoredValue)) {}

std::shared_ptr<ConfigurationProfile>
ConfigurationProfile::load(SettingsStorage& defaults,
                           std::shared_ptr<ConfigurationProfile> current) {
    if (current) {
        return current;
    }
    const Value stored = defaults.object(defaultsKey);
    const auto bytes = stored.asData();
    const Value parsed = bytes ? PropertyList::parse(*bytes) : Value();
    const Value::Dictionary* dictionary = parsed.asDictionary();
    // Reading never fails, but what could not be read must survive the first write.
    Value unreadable = dictionary ? Value() : stored;
    return std::shared_ptr<ConfigurationProfile>(new ConfigurationProfile(
        defaults, dictionary ? *dictionary : Value::Dictionary(), std::move(unreadable)));
}

Value ConfigurationProfile::object(const QString& key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? Value() : found->second;
}

void ConfigurationProfile::set(const Value& value, const QString& key) {
    if (value.isAbsent()) {
        values_.erase(key);
    } else {
        values_[key] = value;
    }
    persist();
}

void ConfigurationProfile::persist() {
    const auto bytes = PropertyList::serialize(values_, PropertyList::Format::binary);
    if (!bytes) {
        return;
    }
    if (!unreadableStoredValue_.isAbsent()) {
        defaults_.set(std::exchange(unreadableStoredValue_, Value()), unreadableKey);
    }
    defaults_.set(*bytes, defaultsKey);
}

} // namespace velmora
