#include "model/ConfigurationProfile.h"

#include "support/PropertyList.h"

#include <algorithm>

namespace velmora {
namespace {

/// Whether a key anywhere in `value` holds U+0000. No setting of ours has such a key, and readers
/// that keep keys as C strings end it there, so two keys could become one: a profile holding one
/// is unreadable, kept aside as it was instead of rewritten, and never written. `value` is no
/// deeper than a property list may be, so the recursion stays short.
bool holdsKeyWithNul(const Value& value) {
    if (const Value::Array* array = value.asArray()) {
        return std::ranges::any_of(*array, holdsKeyWithNul);
    }
    const Value::Dictionary* dictionary = value.asDictionary();
    return dictionary && std::ranges::any_of(*dictionary, [](const auto& entry) {
               return entry.first.contains(QChar(u'\0')) || holdsKeyWithNul(entry.second);
           });
}

} // namespace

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
    const Value::Dictionary* dictionary = holdsKeyWithNul(parsed) ? nullptr : parsed.asDictionary();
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
    // Checked once serialized, which bounds the nesting.
    if (!bytes || holdsKeyWithNul(values_)) {
        return;
    }
    if (!unreadableStoredValue_.isAbsent()) {
        defaults_.set(std::exchange(unreadableStoredValue_, Value()), unreadableKey);
    }
    defaults_.set(*bytes, defaultsKey);
}

} // namespace velmora
