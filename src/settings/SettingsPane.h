#pragma once

#include "settings/SettingsSelection.h"

#include <QWidget>

#include <optional>

namespace velmora {

/// What the settings window asks of every pane. A pane is built once each time it is shown, reads
/// everything it shows from the owners of the settings, and writes only through their operations.
class SettingsPane : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    /// Reads the owners again and shows what they hold now. Keeps the keyboard focus, an open
    /// pop-up and the scroll position, and writes nothing.
    virtual void refresh() {}
    /// The target of the window's pending focus request, or none once it has ended; the pane
    /// decides which of its blocks it highlights for it.
    virtual void setFocusTarget(const std::optional<SettingsTarget>& target) { (void)target; }
    /// The block that carries the target's scroll identifier, or null. Device blocks are
    /// identified by the device's fingerprint: every kind of device target with that fingerprint
    /// names the same block. The General pane's menu-bar icon block answers the menu-bar icon.
    virtual QWidget* scrollBlock(const SettingsTarget& target) const {
        (void)target;
        return nullptr;
    }
};

/// Panes shown one below the other as one pane, which passes every call on to each of them.
class SettingsPaneColumn : public SettingsPane {
    Q_OBJECT

public:
    SettingsPaneColumn(int spacing, std::initializer_list<SettingsPane*> panes,
                       QWidget* parent = nullptr);

    void refresh() override;
    void setFocusTarget(const std::optional<SettingsTarget>& target) override;
    /// The first block that one of the panes has for `target`.
    QWidget* scrollBlock(const SettingsTarget& target) const override;

private:
    std::vector<SettingsPane*> panes_;
};

} // namespace velmora
