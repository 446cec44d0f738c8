/*
 * Builds one line of controls for a power role and ties them to values that it reaches through
 * bindings. refresh() pulls the stored values into the controls, while a user's choice is written
 * through a binding and followed by another refresh(), so the row shows what the owner kept. The
 * dim delay also decides whether the level and the black delay can be used.
 */
#include "settings/dimming/DimmingRow.h"

#include "model/PowerPreferences.h"
#include "settings/dimming/DelayPicker.h"
#include "ui/Labels.h"
#include "ui/Layout.h"
#include "ui/PopUpButton.h"
#include "ui/PowerRoleTile.h"

#include <QLocale>
#include <QSignalBlocker>

namespace velmora {
namespace {

constexpr int tileSymbolSize = 17;
constexpr double tileCornerRadius = 7;
constexpr int tileTitleSpacing = 8;

/// Languages whose percentages put the sign first, or set it off by a non-breaking space; the
/// toolkit knows the sign of each locale but not where it goes.
bool signComesFirst(QLocale::Language language) {
    return language == QLocale::Turkish || language == QLocale::Basque;
}

bool signIsSpacedOff(QLocale::Language language) {
    switch (language) {
    case QLocale::German:
    case QLocale::French:
    case QLocale::Spanish:
    case QLocale::Swedish:
    case QLocale::NorwegianBokmal:
    case QLocale::Finnish:
    case QLocale::Danish:
    case QLocale::Czech:
    case QLocale::Russian:
        return true;
    default:
        return false;
    }
}

} // namespace

// For a level of 40, Turkish gives the sign and then 40, German gives 40, a non-breaking space and
// the sign, and a language in neither group gives 40 directly followed by the sign. The default
// locale of the application decides.
QString DimmingRow::percentText(std::int64_t level) {
    const QLocale locale;
    const QString number = locale.toString(qlonglong(level));
    if (signComesFirst(locale.language())) {
        return locale.percent() + number;
    }
    if (signIsSpacedOff(locale.language())) {
        return number + QChar(QChar::Nbsp) + locale.percent();
    }
    return number + locale.percent();
}

DimmingRow::DimmingRow(PowerRole role, Binding<std::int64_t> level, Binding<std::int64_t> dimDelay,
                       Binding<std::int64_t> blackDelay, QWidget* parent)
    : QWidget(parent),
      role_(role),
      levelBinding_(std::move(level)),
      dimDelayBinding_(dimDelay),
      level_(new PopUpButton(
          localized(UIString::dimmingControlLabel,
                    {{"mode", title(role)}, {"control", localized(UIString::dimBy)}}))),
      // The row follows its own dim delay at once, as that enables or disables the others.
      dimDelay_(new DelayPicker(role, DimmingStage::dim,
                                {.get = dimDelay.get,
                                 .set =
                                     [this, set = dimDelay.set](const std::int64_t& seconds) {
                                         set(seconds);
                                         // Comes after the write so that it reads the value the
                                         // owner kept, which may differ from `seconds`.
                                         refresh();
                                     }})),
      blackDelay_(new DelayPicker(role, DimmingStage::black, std::move(blackDelay))) {
    // The item data is a qlonglong, and refresh() searches with the same type so that the stored
    // level matches its item.
    for (const std::int64_t percent : PowerPreferences::acceptedDimmingLevels) {
        level_->addItem(percentText(percent), QVariant::fromValue(qlonglong(percent)));
    }
    level_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    level_->setFixedWidth(levelWidth);
    setHelp(*level_, localized(UIString::dimByHelp));

    QWidget* roleCell = row(Stack{.spacing = tileTitleSpacing},
                            new PowerRoleTile(role, tileSize, tileSymbolSize, tileCornerRadius),
                            plainLabel(title(role)), stretch());
    QWidget* line = row(Stack{.spacing = spacing}, roleCell, level_, dimDelay_, blackDelay_);
    stackLayout(*line).setStretchFactor(roleCell, 1);
    stackLayout(*line).setContentsMargins(0, verticalPadding, 0, verticalPadding);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(line);
    setAccessibleName(title(role));

    connect(level_, &QComboBox::activated, this, &DimmingRow::chooseLevel);
    refresh();
}

void DimmingRow::refresh() {
    {
        // The inner scope ends the blocking before the delay pickers are refreshed. A stored level
        // that is not among the items gives index -1, which leaves the pop-up without a selection.
        const QSignalBlocker quiet(level_);
        const int index = level_->findData(QVariant::fromValue(qlonglong(levelBinding_.get())));
        if (level_->currentIndex() != index) {
            level_->setCurrentIndex(index);
        }
    }
    dimDelay_->refresh();
    blackDelay_->refresh();
    // A delay of 0 means never. The disabled controls still show their stored values, which apply
    // again once a delay is chosen.
    const bool dims = dimDelayBinding_.get() > 0;
    level_->setEnabled(dims);
    blackDelay_->setEnabled(dims);
}

void DimmingRow::chooseLevel(int index) {
    const QVariant chosen = level_->itemData(index);
    // An index without an item gives an invalid variant. Picking the level that is already stored
    // writes nothing.
    if (chosen.isValid() && chosen.toLongLong() != levelBinding_.get()) {
        levelBinding_.set(chosen.toLongLong());
    }
    refresh();
}

} // namespace velmora
