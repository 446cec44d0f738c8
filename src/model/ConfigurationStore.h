#pragma once

#include "model/PairedDevice.h"
#include "support/Interface.h"
#include "system/SettingsStorage.h"

#include <vector>

namespace velmora {

/// What the coordinator needs of the stored paired devices and attempt limit.
class ConfigurationStoring : public Interface {
public:
    /// 1 to 10.
    virtual std::int64_t attemptLimit() const = 0;
    virtual std::vector<PairedDevice> pairedDevices() const = 0;
    virtual void setPairedDevices(const std::vector<PairedDevice>& devices) = 0;

    /// The storage underneath, and the keys of the two values in it.
    virtual SettingsStorage& defaults() const = 0;
    virtual const QString& key() const = 0;
    virtual const QString& attemptLimitKey() const = 0;
};

/// The paired devices, as a JSON list, and the connection attempt limit, in a settings storage. It
/// caches nothing: every read decodes the stored value again.
class ConfigurationStore : public ConfigurationStoring {
public:
    static constexpr std::int64_t defaultAttemptLimit = 3;
    /// The keys under which the application keeps its paired devices and its attempt limit.
    static inline const QString applicationKey = QStringLiteral("pairedDevices.v1");
    static inline const QString applicationAttemptLimitKey =
        QStringLiteral("connectionAttemptLimit");

    ConfigurationStore(SettingsStorage& defaults, QString key, QString attemptLimitKey);

    std::int64_t attemptLimit() const override;
    /// Empty when nothing readable is stored.
    std::vector<PairedDevice> pairedDevices() const override;
    /// Writes the list even when it equals the stored one. A stored list that could not be read in
    /// full is kept aside under the key with ".unreadable" before it is replaced.
    void setPairedDevices(const std::vector<PairedDevice>& devices) override;

    SettingsStorage& defaults() const override { return defaults_; }
    const QString& key() const override { return key_; }
    const QString& attemptLimitKey() const override { return attemptLimitKey_; }

private:
    struct Reading {
        std::vector<PairedDevice> devices;
        /// Something was stored that the list does not fully hold.
        bool lostData = false;
    };

    Reading read() const;

    SettingsStorage& defaults_;
    const QString key_;
    const QString attemptLimitKey_;
};

} // namespace velmora
