/*
 * Builds the radio rows and heading of the power-mode section and ties them to the power
 * preferences. Each row reports a choice through its item or its button, and both paths end in
 * `selectMode`, which writes the override to the settings. The marks and texts change only in
 * `refresh`, which reads the settings back, so it has to run after each change.
 */
#include "app/PowerModeMenu.h"

#include "model/DelayText.h"

#include <utility>

namespace velmora {
namespace {

/// The role that the current power source is assigned to; the battery while none is known.
PowerRole sourceRole(const PowerPreferences& values) {
    return values.sources.empty() ? PowerRole::battery : values.sources.front().assignment;
}

QString automaticTitle(const PowerPreferences& values) {
    return localized(UIString::automaticMode,
                     {{QStringLiteral("mode"), title(sourceRole(values))}});
}

} // namespace

PowerModeMenu::PowerModeMenu(PowerSettings& settings, std::function<void()> presentDimmingSettings,
                             QObject* parent)
    : QObject(parent),
      header_(makeHeadingItem(UIString::powerMode, UIString::editDimming, this)),
      settings_(settings) {
    // An empty callback is allowed: calling an empty `std::function` would throw, so the heading
    // then does nothing.
    connect(header_, &QAction::triggered, this, [present = std::move(presentDimmingSettings)] {
        if (present) {
            present();
        }
    });
    addChoice(std::nullopt);
    for (const PowerRole role : allPowerRoles) {
        addChoice(role);
    }
    // The automatic row was made with a plain title and no row has its mark yet; this first pass
    // supplies both.
    refresh();
}

void PowerModeMenu::addChoice(std::optional<PowerRole> role) {
    const QString text = role ? title(*role) : localized(UIString::automatic);
    auto* row = MenuControlRow::makeRadioRow(text, MenuRowMetrics::powerRowMinimumWidth);
    auto* item = makeRowItem(text, row, this);
    connect(item, &QAction::triggered, this, [this, item] { selectMode(item); });
    QAbstractButton* button = &row->control();
    // `clicked` comes from a click, not from `setChecked`, so marking a button from code does not
    // select a mode again.
    connect(button, &QAbstractButton::clicked, this, [this, button] { selectMode(button); });
    choices_.push_back({role, item, row});
}

void PowerModeMenu::refresh() {
    const PowerPreferences& values = settings_.values();
    if (auto* heading = qobject_cast<MenuSettingsHeading*>(header_->defaultWidget())) {
        // The heading tells the delay of the role in force, the override first.
        heading->setDetail(durationText(values.dimDelay(values.effectiveRole())),
                           values.delayDescription());
    }
    for (const Choice& choice : choices_) {
        if (!choice.role) {
            // The automatic row names the source's role, whatever the override.
            choice.row->setRadioTitle(automaticTitle(values));
        }
        // Two empty optionals compare equal, so without an override the automatic row is marked;
        // with an override of battery, only the battery row is.
        choice.row->update(choice.role == values.menuOverride, true);
    }
}

void PowerModeMenu::selectMode(const QObject* sender) {
    for (const Choice& choice : choices_) {
        if (&choice.row->control() != sender && choice.item != sender) {
            continue;
        }
        // A changed copy goes back whole, so the other preferences keep their values; the
        // automatic row's empty role clears the override.
        PowerPreferences values = settings_.values();
        values.menuOverride = choice.role;
        settings_.setValues(std::move(values));
        return;
    }
}

} // namespace velmora
