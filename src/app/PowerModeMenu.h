#pragma once

#include "app/MenuRowViews.h"
#include "model/PowerRole.h"
#include "model/PowerSettings.h"

#include <QObject>
#include <QWidgetAction>

#include <functional>
#include <optional>
#include <vector>

namespace velmora {

/// The power-mode section of the status menu: a heading with the dim delay in force, which opens
/// the dimming settings, and a radio row for the automatic role and each role that the user may
/// force instead. It stores nothing; the choice lives in the power preferences. Main thread.
class PowerModeMenu : public QObject {
    Q_OBJECT

public:
    /// One radio row; no role stands for the automatic choice.
    struct Choice {
        std::optional<PowerRole> role;
        QWidgetAction* item;
        MenuControlRow* row;
    };

    /// `presentDimmingSettings` is called when the heading is chosen, after the menu closed.
    PowerModeMenu(PowerSettings& settings, std::function<void()> presentDimmingSettings,
                  QObject* parent = nullptr);

    QWidgetAction* header() const { return header_; }
    /// Automatic first, then the roles in their order.
    const std::vector<Choice>& choices() const { return choices_; }

    /// Follows the power preferences: the delay in force, the automatic row's role and the mark.
    void refresh();
    /// Makes the choice of the row whose item or control is `sender`. The owner refreshes the
    /// menu when the preferences report the change.
    void selectMode(const QObject* sender);

private:
    void addChoice(std::optional<PowerRole> role);

    QWidgetAction* header_;
    PowerSettings& settings_;
    std::vector<Choice> choices_;
};

} // namespace velmora
