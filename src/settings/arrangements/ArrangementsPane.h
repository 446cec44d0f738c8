#pragma once

#include "settings/SettingsPane.h"
#include "settings/arrangements/DeviceArrangements.h"
#include "support/Subscription.h"

#include <QPointer>
#include <QString>

#include <map>
#include <optional>

class QBoxLayout;

namespace velmora {

class AutoConnectCoordinator;
class Notifications;
class SymbolLabel;

/// The Arrangements pane of the settings window: for every paired iPad, the arrangement it uses
/// on its current or next connection, its saved arrangements, and the ones chosen by USB-C port
/// and stand. Everything shown is read from the coordinator and every change goes through it;
/// the pane itself stores nothing.
class ArrangementsPane : public SettingsPane {
    Q_OBJECT

public:
    /// Between the sections of two devices.
    static constexpr int sectionGap = 16;

    /// The Mac beyond the coordinator: its ports and stand sensor, and where screen changes are
    /// heard. A Mac with neither ports nor sensor gets no port or stand arrangements.
    struct Surroundings {
        ArrangementsHardware hardware;
        /// None hears no screen changes; the coordinator's own changes still show.
        Notifications* notifications = nullptr;
    };

    ArrangementsPane(AutoConnectCoordinator& coordinator, Surroundings surroundings,
                     QWidget* parent = nullptr);
    ~ArrangementsPane() override;

    void refresh() override;
    void setFocusTarget(const std::optional<SettingsTarget>& target) override;
    /// A device's section, for each kind of target that names the device.
    QWidget* scrollBlock(const SettingsTarget& target) const override;

    /// The section of the paired device with `fingerprint`.
    DeviceArrangements* section(const QString& fingerprint) const;
    /// In the order of the paired devices.
    std::vector<DeviceArrangements*> sections() const;
    /// Shown while no iPad is paired.
    SymbolLabel& pairHint() const { return *pairHint_; }

private:
    void pendingArrangementChanged();
    void screensChanged();

    AutoConnectCoordinator& coordinator_;
    const Surroundings surroundings_;
    std::optional<SettingsTarget> focusTarget_;
    QBoxLayout* layout_;
    SymbolLabel* pairHint_;
    std::map<QString, DeviceArrangements*> sections_;
    Subscription screenChanges_;
};

} // namespace velmora
