#pragma once

#include "model/PairedDevice.h"
#include "settings/SettingsPane.h"
#include "settings/devices/DeviceBox.h"
#include "ui/Alerts.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace velmora {

class AutoConnectCoordinator;
class PairingGroup;
class PowerSettings;
class SymbolLabel;

/// The Devices pane: how to pair a new iPad, or the devices that can be paired now; a note when
/// several iPads are paired; a box for each paired iPad; and, when nothing new is plugged in, an
/// invitation to plug in another. Everything it shows comes from the coordinator, the dimming
/// summary from the power settings, and every command goes to the coordinator. It stores
/// nothing; its only state is which of its two alerts is up.
class DevicesPane : public SettingsPane {
    Q_OBJECT

public:
    static constexpr int spacing = 18;

    DevicesPane(AutoConnectCoordinator& coordinator, PowerSettings& powerSettings,
                std::function<void()> openDimmingSettings, QWidget* parent = nullptr);
    ~DevicesPane() override;

    void refresh() override;
    void setFocusTarget(const std::optional<SettingsTarget>& target) override;
    QWidget* scrollBlock(const SettingsTarget& target) const override;

    /// The device whose forget confirmation is up.
    const std::optional<PairedDevice>& deviceToForget() const {
        return forgetConfirmation_.value();
    }
    bool showsPairingFailed() const { return pairingFailed_.value().has_value(); }
    /// The alert that is up, if any.
    QDialog* alert() const;

private:
    void pair(const QString& identifier, const QString& fingerprint);
    void askToForget(const QString& fingerprint);
    QDialog* makeForgetConfirmation(const PairedDevice& device, QWidget* parent) const;
    void showDeviceBoxes(const std::vector<PairedDevice>& devices);
    DeviceBox::Actions boxActions();
    DeviceBox* box(const QString& fingerprint) const;
    bool highlights(const DeviceBox& box) const;

    AutoConnectCoordinator& coordinator_;
    PowerSettings& powerSettings_;
    std::function<void()> openDimmingSettings_;
    std::optional<SettingsTarget> focusTarget_;

    PairingGroup* pairingGroup_;
    QLabel* oneDeviceNote_;
    QWidget* deviceColumn_;
    SymbolLabel* footer_;
    /// In the coordinator's order.
    std::vector<QPointer<DeviceBox>> boxes_;

    Presentation<PairedDevice> forgetConfirmation_;
    Presentation<bool> pairingFailed_;
};

} // namespace velmora
