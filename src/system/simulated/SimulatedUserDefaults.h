#pragma once

#include "system/SettingsStorage.h"

#include <QString>

namespace velmora {

/// The user defaults of one application as a Mac keeps them: a binary property list, read once
/// when the store is made and replaced whole at every write. Main thread.
class SimulatedUserDefaults : public SettingsStorage {
public:
    /// A missing or unreadable file stands for an empty store. The first write moves an
    /// unreadable one aside as it was, so that what others stored in it is not lost.
    explicit SimulatedUserDefaults(QString path);

    const QString& path() const { return path_; }

    Value object(const QString& key) const override;
    void set(const Value& value, const QString& key) override;

private:
    void write();

    QString path_;
    Value::Dictionary values_;
    /// Whether the file could not be read, so that the next write must keep it first.
    bool mustKeepFile_ = false;
};

} // namespace velmora
