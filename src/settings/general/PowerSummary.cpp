/*
 * Puts the dimming policy in force into words and shows them in a small block. A free function
 * does all the choosing and touches no widget, so the wording can be checked from a set of
 * preferences alone. The widget reads the current preferences when it is made and again after each
 * assignment, and copies the resulting text into its labels.
 */
#include "settings/general/PowerSummary.h"

#include "model/DelayText.h"
#include "model/PowerSettings.h"
#include "model/UIString.h"
#include "settings/DimmingInForce.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Layout.h"
#include "ui/Palette.h"
#include "ui/PowerRoleTile.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cstdint>

namespace velmora {

// There are three outcomes. Without a dimming delay the text says so and has no second line. With
// one but no black delay, the second line says that the display stays dimmed. With both, it gives
// the time until black.
PowerSummaryText powerSummaryText(const PowerPreferences& preferences) {
    const DimmingInForce inForce = dimmingInForce(preferences);
    PowerSummaryText text{.role = inForce.role};
    if (!inForce.dimAfter) {
        text.dimming = localized(UIString::neverDim);
        return text;
    }
    text.dimming = preferences.delayDescription();
    text.black = inForce.blackAfter ? localized(UIString::blackLater,
                                                {{"delay", durationText(*inForce.blackAfter)}})
                                    : localized(UIString::stayDimmed);
    return text;
}

PowerSummary::PowerSummary(PowerSettings& powerSettings, QWidget* parent)
    : SettingsPane(parent), powerSettings_(powerSettings) {
    setObjectName(QStringLiteral("powerSummary"));

    // The divider keeps a little more room below it than the lines keep between them.
    auto* rule = new QWidget;
    auto* ruleLayout = new QVBoxLayout(rule);
    // The 8 pixels here add to the column's line spacing of 6, so the title starts 14 below the
    // divider.
    ruleLayout->setContentsMargins(0, 0, 0, dividerGap);
    ruleLayout->addWidget(divider());

    QLabel* title = plainLabel(localized(UIString::powerMode), TextStyle::caption);
    title->setObjectName(QStringLiteral("powerModeTitle"));
    title->setFont(withWeight(title->font(), QFont::Medium));
    makeSecondary(*title);

    // The battery symbol and the empty text only fill the label until the refresh at the end of
    // the constructor sets both.
    role_ = new SymbolLabel(powerRoleSymbol(PowerRole::battery), {}, TextStyle::callout);
    role_->setObjectName(QStringLiteral("powerRole"));
    role_->label().setFont(withWeight(role_->label().font(), QFont::DemiBold));

    dimming_ = note({});
    dimming_->setObjectName(QStringLiteral("dimmingDelay"));
    black_ = note({});
    black_->setObjectName(QStringLiteral("blackDelay"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(column(Stack{.spacing = lineSpacing, .padding = padding}, rule, title, role_,
                             dimming_, black_));
    // Maximum keeps the block from growing taller than its content when the sidebar has height to
    // spare.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    connect(&powerSettings_, &PowerSettings::valuesAssigned, this, [this] { refresh(); });
    refresh();
}

void PowerSummary::refresh() {
    const PowerSummaryText text = powerSummaryText(powerSettings_.values());
    role_->symbol().setName(powerRoleSymbol(text.role));
    role_->setText(title(text.role));
    dimming_->setText(text.dimming);
    // Emptied as well as hidden, so that the label keeps no sentence from an earlier policy.
    black_->setText(text.black.value_or(QString()));
    black_->setVisible(text.black.has_value());
}

} // namespace velmora
