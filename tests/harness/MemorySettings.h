#pragma once

#include "system/SettingsStorage.h"

#include <map>

namespace velmora {

/// A settings store in memory that counts its writes, so that a test sees what was written and
/// that nothing was.
class MemorySettings : public SettingsStorage {
public:
    Value object(const QString& key) const override {
        const auto found = values.find(key);
        return found == values.end() ? Value() : found->second;
    }

    void set(const Value& value, const QString& key) override {
        ++writes;
        if (value.isAbsent()) {
            values.erase(key);
        } else {
            values[key] = value;
        }
    }

    std::map<QString, Value> values;
    int writes = 0;
};

} // namespace velmora
