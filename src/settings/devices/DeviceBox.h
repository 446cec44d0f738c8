#pragma once

#include "model/PairedDevice.h"
#include "model/PowerPreferences.h"

#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace velmora {

class AutoConnectCoordinator;
class DisabledReason;
class ElidedLabel;
class SettingsHighlight;
class StatusDot;
class Switch;

/// What the note under the dim-when-inactive switch says: how the display not in use dims under
/// the power role in effect now. The same for every device.
QString dimmingSummary(const PowerPreferences& preferences);
/// What the note of the connection-method row says.
QString connectionMethodNote(bool supportsForceUSB, SidecarTransport transport);

/// One paired iPad on the Devices pane: its name and live status, the one command that fits its
/// state, its auto-connect and dimming switches, its connection method, and the links to the
/// dimming settings and to forgetting it. It reads the coordinator on each refresh, keeps
/// nothing of its own, and sends every change to the coordinator.
class DeviceBox : public QWidget {
    Q_OBJECT

public:
    /// The command that fits the device's state.
    enum class Command { connect, disconnect, retry };

    struct Actions {
        /// Asks whether to forget the device with this fingerprint.
        std::function<void(const QString& fingerprint)> forget;
        std::function<void()> openDimmingSettings;
        /// After a control has asked the coordinator for a change, which it may have refused.
        std::function<void()> changed;
    };

    DeviceBox(AutoConnectCoordinator& coordinator, Actions actions, QWidget* parent = nullptr);

    const QString& fingerprint() const { return device_.usbFingerprint; }
    Command command() const { return command_; }

    /// Shows `device` as it is stored and as the coordinator sees it now. Writes nothing.
    void refresh(const PairedDevice& device, const QString& dimmingNote);
    /// Tints the box while a focus request of the settings window names its device.
    void setHighlighted(bool highlighted);
    bool isHighlighted() const;

private:
    QWidget* makeHeader();
    QWidget* makeMethodRow();
    QWidget* makeLinks();
    void refreshCommand(bool connected);
    void runCommand();
    void chooseTransport(int index);

    AutoConnectCoordinator& coordinator_;
    Actions actions_;
    PairedDevice device_;
    Command command_ = Command::connect;

    ElidedLabel* name_ = nullptr;
    StatusDot* dot_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* commandButton_ = nullptr;
    DisabledReason* connectBlocker_ = nullptr;
    Switch* monitoring_ = nullptr;
    QLabel* monitoringNote_ = nullptr;
    Switch* dimming_ = nullptr;
    QLabel* dimmingNote_ = nullptr;
    QComboBox* transport_ = nullptr;
    QLabel* methodNote_ = nullptr;
    SettingsHighlight* highlight_ = nullptr;
};

} // namespace velmora
