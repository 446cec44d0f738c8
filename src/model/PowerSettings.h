#pragma once

#include "model/PowerPreferences.h"
#include "system/SettingsStorage.h"

#include <QObject>
#include <QString>

#include <functional>

namespace velmora {

/// The one holder of the power preferences in use: loads them from the settings profile, converts
/// the older form, and stores every real change at once. Main thread.
class PowerSettings : public QObject {
    Q_OBJECT

public:
    static inline const QString key = QStringLiteral("powerSettings.v2");
    static inline const QString legacyKey = QStringLiteral("powerSettings.v1");
    /// Where stored preferences that could not be read are kept when they are first overwritten,
    /// so that a damaged or newer form is not lost without a trace.
    static inline const QString unreadableKey = QStringLiteral("powerSettings.v2.unreadable");

    /// Never fails: settings that cannot be read give the defaults, and nothing is written then.
    explicit PowerSettings(SettingsStorage& defaults, QObject* parent = nullptr);

    SettingsStorage& defaults() const { return defaults_; }

    const PowerPreferences& values() const { return values_; }
    /// Tells the observers of every assignment; a value that differs from the current one is also
    /// saved and reported to `onChange`.
    void setValues(PowerPreferences values);

    /// Writes the current values.
    void save();

    /// Called after every real change of the values.
    std::function<void()> onChange;

signals:
    /// After every assignment of the values, equal to the old ones or not.
    void valuesAssigned();

private:
    struct Loaded {
        PowerPreferences preferences;
        /// Converted from the older form or repaired, so what is stored is out of date.
        bool needsSaving = false;
    };

    static Loaded load(const SettingsStorage& defaults);
    void keepUnreadableDataAside();

    SettingsStorage& defaults_;
    PowerPreferences values_;
};

} // namespace velmora
