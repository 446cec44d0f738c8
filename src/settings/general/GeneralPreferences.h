#pragma once

#include "settings/SettingsPane.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;

namespace velmora {

class AutoConnectCoordinator;
class LoginItemController;
class MenuBarSettings;
class SettingsHighlight;
class Switch;

/// The upper half of the General pane: launch at login, when the menu-bar icon shows, and how many
/// failed attempts the coordinator makes before it pauses. Each setting is read from its owner and
/// changed only through it, so a change made elsewhere shows at once and a refused one snaps back.
/// Main thread.
class GeneralPreferences : public SettingsPane {
    Q_OBJECT

public:
    /// The highlight reaches this far beyond the menu-bar icon block on every side.
    static constexpr int highlightMargin = 8;

    GeneralPreferences(LoginItemController& loginItemController, MenuBarSettings& menuBarSettings,
                       AutoConnectCoordinator& coordinator, QWidget* parent = nullptr);

    bool highlightsMenuBarIcon() const { return highlightsMenuBarIcon_; }
    /// While on, the menu-bar icon block is tinted, as a focus request for it asks.
    void setHighlightsMenuBarIcon(bool highlights);

    void refresh() override;
    void setFocusTarget(const std::optional<SettingsTarget>& target) override;
    /// The menu-bar icon block for the menu-bar icon; nothing for a device.
    QWidget* scrollBlock(const SettingsTarget& target) const override;

private:
    QWidget* makeLaunchAtLoginBlock();
    QWidget* makeMenuBarIconBlock();
    QWidget* makeAttemptLimitBlock();
    void refreshLaunchAtLogin();
    void refreshMenuBarIcon();
    void refreshAttemptLimit();

    LoginItemController& loginItemController_;
    MenuBarSettings& menuBarSettings_;
    AutoConnectCoordinator& coordinator_;
    bool highlightsMenuBarIcon_ = false;

    Switch* launchAtLogin_ = nullptr;
    QLabel* launchAtLoginNote_ = nullptr;
    QPushButton* openLoginItems_ = nullptr;
    QWidget* menuBarIconBlock_ = nullptr;
    QComboBox* menuBarIcon_ = nullptr;
    QLabel* whenDetectedNote_ = nullptr;
    QPointer<SettingsHighlight> highlight_;
    QComboBox* attemptLimit_ = nullptr;
};

} // namespace velmora
