#pragma once

#include "system/SettingsStorage.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace velmora {

/// The user's choice of when the status item is in the menu bar at all, kept in the settings
/// profile. Main thread.
class MenuBarSettings : public QObject {
    Q_OBJECT

public:
    enum class Visibility {
        always,
        /// While an iPad is attached, connected or offered by Sidecar.
        whenDetected,
        /// While a Sidecar session is up.
        whenConnected,
        /// The item comes back when the user opens the application again.
        never,
    };
    /// In the order in which the General pane offers them.
    static constexpr Visibility allVisibilities[] = {Visibility::always, Visibility::whenDetected,
                                                     Visibility::whenConnected, Visibility::never};

    /// Holds the raw value of the visibility.
    static inline const QString key = QStringLiteral("menuBarIconVisibility");

    /// Reads the stored choice; anything but one of the raw values gives `always`. Writes nothing.
    explicit MenuBarSettings(SettingsStorage& defaults, QObject* parent = nullptr);

    SettingsStorage& defaults() const { return defaults_; }

    Visibility visibility() const { return visibility_; }
    /// Stores a new choice and reports it; the one already chosen changes nothing.
    void setVisibility(Visibility visibility);

    /// Called after every real change of the visibility.
    std::function<void()> onChange;

signals:
    void visibilityChanged();

private:
    SettingsStorage& defaults_;
    Visibility visibility_;
};

/// The stored form.
QString rawValue(MenuBarSettings::Visibility visibility);
/// Exact and case-sensitive.
std::optional<MenuBarSettings::Visibility> visibilityFromRawValue(const QString& text);
QString title(MenuBarSettings::Visibility visibility);

} // namespace velmora
