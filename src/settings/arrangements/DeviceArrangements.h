#pragma once

#include "model/DisplayLayout.h"
#include "model/PairedDevice.h"
#include "platform/USBPort.h"
#include "settings/AutomaticResetSection.h"
#include "settings/SettingsSelection.h"
#include "ui/Alerts.h"

#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <vector>

class QBoxLayout;

namespace velmora {

class AutoConnectCoordinator;
class PortLayoutsGroup;
class SavedLayoutsGroup;
class SettingsHighlight;
class WrappedText;

/// What the Arrangements pane shows of the Mac itself, beyond what the coordinator knows.
struct ArrangementsHardware {
    /// The Mac's built-in USB-C ports, by number.
    std::vector<USBPort> builtInPorts;
    /// The Mac has the accelerometer that tells when it stands tilted on a stand.
    bool hasAccelerometer = false;

    /// The group of port and stand arrangements has something to offer.
    bool hasPortsOrStand() const { return !builtInPorts.empty() || hasAccelerometer; }
};

/// One paired iPad's section of the Arrangements pane: its name, the choice of the arrangement it
/// uses on its current or next connection, its saved arrangements, and those chosen by port and
/// stand. It reads everything from the coordinator and writes through it. Its own state is only
/// what the user is looking at: the measured live displays, and the sheet or alert that is open.
class DeviceArrangements : public QWidget {
    Q_OBJECT

public:
    using LayoutChoice = AutomaticResetSection<std::optional<QUuid>>;

    static constexpr int spacing = 12;

    DeviceArrangements(AutoConnectCoordinator& coordinator, const ArrangementsHardware& hardware,
                       PairedDevice device, QWidget* parent = nullptr);
    ~DeviceArrangements() override;

    AutoConnectCoordinator& coordinator() const { return coordinator_; }
    const ArrangementsHardware& hardware() const { return hardware_; }
    const PairedDevice& device() const { return device_; }
    const QString& fingerprint() const { return device_.usbFingerprint; }
    /// The displays as they are arranged now, while the iPad is connected and can be measured.
    const std::optional<DisplayLayout>& liveLayout() const { return liveLayout_; }
    bool isConnected() const;
    /// The arrangement being applied to this connected iPad right now.
    std::optional<QUuid> pendingArrangementID() const;

    /// The device as the coordinator lists it now; shows it and everything around it again.
    void setDevice(const PairedDevice& device);
    /// Shows what the coordinator holds now. Writes nothing.
    void refresh();
    void setFocusTarget(const std::optional<SettingsTarget>& target);
    /// The coordinator started or ended a switch of arrangements.
    void pendingArrangementChanged();

    /// Measures the live displays again.
    void refreshLiveLayout();
    /// Applies the arrangement (none for automatic) to the connected iPad at once, or remembers
    /// it for the next connection. Ignored while a switch runs.
    void selectArrangement(const std::optional<QUuid>& id);
    /// Opens the editor on a new arrangement of the displays as they are, or tells why not.
    void newArrangement();
    void edit(const DisplayArrangement& arrangement) { editing_.set(arrangement); }
    void askToDelete(const DisplayArrangement& arrangement) { deleting_.set(arrangement); }

    Presentation<DisplayArrangement>& editing() { return editing_; }
    Presentation<DisplayArrangement>& deleting() { return deleting_; }
    Presentation<QString>& applyError() { return applyError_; }

    WrappedText& heading() const { return *heading_; }
    /// Absent while the device has no saved arrangement.
    LayoutChoice* layoutChoice() const { return layoutChoice_; }
    QWidget& savedLayoutsBlock() const { return *savedBlock_; }
    SavedLayoutsGroup& savedLayouts() const { return *savedLayouts_; }
    /// Absent on a Mac with neither built-in USB-C ports nor an accelerometer.
    QWidget* portLayoutsBlock() const { return portBlock_; }
    PortLayoutsGroup* portLayouts() const { return portLayouts_; }
    SettingsHighlight* layoutChoiceHighlight() const { return layoutChoiceHighlight_; }
    SettingsHighlight& savedLayoutsHighlight() const { return *savedHighlight_; }
    SettingsHighlight* portLayoutsHighlight() const { return portHighlight_; }

private:
    void showLayoutChoice();
    LayoutChoice::Fields layoutChoiceFields();
    UIString layoutChoiceHelp() const;
    std::vector<LayoutChoice::Option> layoutChoiceOptions() const;
    /// Disables the picker's options that cannot be applied to the displays now.
    void disableUnusableOptions();
    void showHighlights();
    void applied(std::optional<ArrangementError> error);
    QDialog* makeDeleteAlert(const DisplayArrangement& arrangement, QWidget* parent);
    QDialog* makeEditor(const DisplayArrangement& arrangement, QWidget* parent);
    void followInEditor();

    AutoConnectCoordinator& coordinator_;
    const ArrangementsHardware& hardware_;
    PairedDevice device_;
    std::optional<SettingsTarget> focusTarget_;
    std::optional<DisplayLayout> liveLayout_;
    /// What the live layout was measured for, to measure again when either changes.
    bool wasConnected_ = false;
    std::vector<DisplayArrangement> measuredFor_;

    QBoxLayout* layout_;
    WrappedText* heading_;
    LayoutChoice* layoutChoice_ = nullptr;
    SettingsHighlight* layoutChoiceHighlight_ = nullptr;
    QWidget* savedBlock_;
    SavedLayoutsGroup* savedLayouts_;
    SettingsHighlight* savedHighlight_;
    QWidget* portBlock_ = nullptr;
    PortLayoutsGroup* portLayouts_ = nullptr;
    SettingsHighlight* portHighlight_ = nullptr;

    Presentation<DisplayArrangement> editing_;
    Presentation<DisplayArrangement> deleting_;
    Presentation<QString> applyError_;
};

} // namespace velmora
