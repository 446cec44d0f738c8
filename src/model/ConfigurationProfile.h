#pragma once

#include "system/SettingsStorage.h"

#include <memory>
#include <optional>

namespace velmora {

/// All of Velmora's settings: one dictionary, held in memory and written whole into the user
/// defaults, as one binary property list, after every change.
class ConfigurationProfile : public SettingsStorage {
public:
    static inline const QString defaultsKey = QStringLiteral("paidConfiguration");
    /// Where stored settings that could not be read are kept when the first write replaces them.
    static inline const QString unreadableKey = QStringLiteral("paidConfiguration.unreadable");

    /// `current` when given; otherwise the profile stored in `defaults`, empty when there is none
    /// or it cannot be read: no property list, no dictionary, or a key holding U+0000 anywhere in
    /// it. Writes nothing.
    static std::shared_ptr<ConfigurationProfile>
    load(SettingsStorage& defaults, std::shared_ptr<ConfigurationProfile> current = nullptr);

    Value object(const QString& key) const override;
    /// Writes the whole profile, also when nothing changed.
    void set(const Value& value, const QString& key) override;

    /// Writes the profile to the user defaults. A value that no property list can hold, or one
    /// with a key that a profile may not hold, stops the write; it stays in memory all the same.
    void persist();

private:
    ConfigurationProfile(SettingsStorage& defaults, Value::Dictionary values,
                         Value unreadableStoredValue);

    SettingsStorage& defaults_;
    Value::Dictionary values_;
    /// What was stored but could not be read, until the first write keeps it aside.
    Value unreadableStoredValue_;
};

} // namespace velmora
