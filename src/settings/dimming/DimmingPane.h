#pragma once

#include "model/PowerSettings.h"
#include "settings/AutomaticResetSection.h"
#include "settings/SettingsPane.h"
#include "settings/SettingsSelection.h"
#include "ui/Alerts.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace velmora {

class DimmingRow;
class GroupBox;
class PopUpButton;
class PowerSourceRow;
class USBNames;

/// The Display Dimming pane: which power role applies and whether a chosen one is dropped when
/// the power source changes, which displays dim, the level and the two delays of each role, and
/// the known power sources with their roles and names. It keeps nothing of its own: every
/// control reads `PowerSettings` and writes through it, and whatever changes the preferences
/// (this pane, the status menu, a newly confirmed power source) shows at once.
class DimmingPane : public SettingsPane {
    Q_OBJECT

public:
    using PowerModeSection = AutomaticResetSection<std::optional<PowerRole>>;

    /// `names` tell the vendors and products of the power sources.
    DimmingPane(PowerSettings& powerSettings, SettingsSelection& selection, const USBNames& names,
                QWidget* parent = nullptr);
    ~DimmingPane() override;

    void refresh() override;

    PowerModeSection& powerModeSection() const { return *powerMode_; }
    PopUpButton& targetPicker() const { return *target_; }
    QPushButton& devicesLink() const { return *devicesLink_; }
    /// Battery, power bank and wall, in this order.
    const std::vector<DimmingRow*>& levelRows() const { return levelRows_; }
    QLabel& levelsHelp() const { return *levelsHelp_; }

    QWidget& checkingIndicator() const { return *checking_; }
    QWidget& overrideNotice() const { return *overrideNotice_; }
    QLabel& overrideText() const { return *overrideText_; }
    QPushButton& useAutomaticButton() const { return *useAutomatic_; }
    QLabel& previousHeading() const { return *previousHeading_; }
    QLabel& sourcesHelp() const { return *sourcesHelp_; }
    /// The row of every known source, in the order of the list, the current one first.
    std::vector<PowerSourceRow*> sourceRows() const;

    /// The source whose name editor is open, and the editor's sheet.
    const std::optional<SavedPowerSource>& renaming() const { return renaming_.value(); }
    QDialog* renameSheet() const { return renaming_.dialog(); }
    /// The source waiting for the forget confirmation, and the alert that asks for it.
    const std::optional<SavedPowerSource>& forgetting() const { return forgetting_.value(); }
    QDialog* forgetAlert() const { return forgetting_.dialog(); }

private:
    struct SourceBox {
        PowerSource::ID id;
        GroupBox* box;
        PowerSourceRow* row;
    };

    /// Takes a copy of the preferences, lets `edit` change it, and hands it back to the owner,
    /// which saves and reports it only when it really changed.
    void change(const std::function<void(PowerPreferences&)>& edit);

    QWidget* makePowerModeSection();
    QWidget* makeDimmingTargetGroup();
    QWidget* makeLevelsGroup();
    QWidget* makeSourcesSection();
    QDialog* makeForgetAlert(const SavedPowerSource& source, QWidget* parent);

    void refreshTarget();
    void refreshSources();
    SourceBox& sourceBox(const SavedPowerSource& entry);
    /// Puts the blocks of the sources in their order; what is not listed is hidden.
    void arrangeSources(const std::vector<QWidget*>& blocks, const std::vector<int>& spaces);
    std::optional<SavedPowerSource> knownSource(const PowerSource::ID& id) const;

    PowerSettings& powerSettings_;
    SettingsSelection& selection_;
    const USBNames& names_;

    PowerModeSection* powerMode_ = nullptr;
    PopUpButton* target_ = nullptr;
    QPushButton* devicesLink_ = nullptr;
    std::vector<DimmingRow*> levelRows_;
    QLabel* levelsHelp_ = nullptr;

    QWidget* sources_ = nullptr;
    QVBoxLayout* sourcesLayout_ = nullptr;
    QLabel* currentHeading_ = nullptr;
    QWidget* checking_ = nullptr;
    QWidget* overrideNotice_ = nullptr;
    QLabel* overrideText_ = nullptr;
    QPushButton* useAutomatic_ = nullptr;
    QLabel* previousHeading_ = nullptr;
    QLabel* sourcesHelp_ = nullptr;
    std::vector<SourceBox> sourceBoxes_;
    std::vector<QWidget*> arrangedBlocks_;
    std::vector<int> arrangedSpaces_;

    Presentation<SavedPowerSource> renaming_;
    Presentation<SavedPowerSource> forgetting_;
};

} // namespace velmora
