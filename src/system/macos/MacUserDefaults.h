#pragma once

#include "system/SettingsStorage.h"

namespace velmora::macos {

/// The application's own domain of the user's preferences, which the standard user defaults read
/// and write.
class MacUserDefaults : public SettingsStorage {
public:
    Value object(const QString& key) const override;
    /// A value that is no property list is not written.
    void set(const Value& value, const QString& key) override;
};

} // namespace velmora::macos
