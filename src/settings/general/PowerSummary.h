#pragma once

#include "model/PowerPreferences.h"
#include "model/PowerRole.h"
#include "settings/SettingsPane.h"

#include <QString>

#include <optional>

class QLabel;

namespace velmora {

class PowerSettings;
class SymbolLabel;

/// What the power summary says of a set of power preferences.
struct PowerSummaryText {
    /// The role whose schedule applies now.
    PowerRole role = PowerRole::battery;
    /// When the idle display dims, or that it never does.
    QString dimming;
    /// When the dimmed display goes black, or that it stays dimmed; none when nothing dims.
    std::optional<QString> black;

    bool operator==(const PowerSummaryText&) const = default;
};

PowerSummaryText powerSummaryText(const PowerPreferences& preferences);

/// The block at the foot of the settings sidebar that tells at a glance which dimming policy is in
/// force: the effective power role, when the idle display dims and whether it then goes black. It
/// follows every assignment of the power preferences and writes nothing. Main thread.
class PowerSummary : public SettingsPane {
    Q_OBJECT

public:
    static constexpr int padding = 16;
    static constexpr int lineSpacing = 6;
    static constexpr int dividerGap = 8;

    explicit PowerSummary(PowerSettings& powerSettings, QWidget* parent = nullptr);

    void refresh() override;

private:
    PowerSettings& powerSettings_;
    SymbolLabel* role_ = nullptr;
    QLabel* dimming_ = nullptr;
    QLabel* black_ = nullptr;
};

} // namespace velmora
