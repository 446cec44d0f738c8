/*
 * Shows two values of the updater, whether it checks by itself and whether a check can start now,
 * and follows them only while on screen. Showing the section subscribes to the updater and reads
 * it, and hiding drops the subscription. Reports, reads and undone clicks all end in one function
 * that stores the values and sets the controls. Clicks go to the updater and do not change the
 * stored values themselves.
 */
#include "settings/general/UpdatesSection.h"

#include "model/UIString.h"
#include "system/Updater.h"
#include "ui/Accessibility.h"
#include "ui/Labels.h"
#include "ui/Layout.h"
#include "ui/Switch.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace velmora {

// Does not read the updater: the controls start switched off and disabled, and the first show
// brings the real values. The updater is held by reference and must outlive the section.
UpdatesSection::UpdatesSection(Updater& updater, QWidget* parent)
    : SettingsPane(parent), updater_(updater) {
    setObjectName(QStringLiteral("updatesSection"));

    QLabel* title = heading(localized(UIString::updates));
    title->setObjectName(QStringLiteral("updatesHeading"));
    markAsHeading(*title);

    checkForUpdates_ = pushButton(localized(UIString::checkForUpdates));
    checkForUpdates_->setObjectName(QStringLiteral("checkForUpdates"));
    connect(checkForUpdates_, &QPushButton::clicked, this, [this] { updater_.checkForUpdates(); });

    const QString automaticTitle = localized(UIString::automaticUpdates);
    automaticUpdates_ = new Switch(automaticTitle);
    automaticUpdates_->setObjectName(QStringLiteral("automaticUpdates"));
    connect(automaticUpdates_, &Switch::clicked, this, [this](bool enabled) {
        // If the updater reports during this call, the stored value is already the new one below.
        // If it does not, a switch turned on from off finds false still stored and goes back to
        // off.
        updater_.setAutomaticallyChecksForUpdates(enabled);
        // The switch shows what the framework reports, not what was asked of it: a write that
        // the framework did not take, and so did not report, puts it back.
        receive(automaticallyChecks_, canCheck_);
    });
    QLabel* automaticLabel = settingTitle(automaticTitle);
    QWidget* automaticRow = row(Stack{.spacing = 12}, automaticLabel, stretch(), automaticUpdates_);
    stackLayout(*automaticRow).setStretchFactor(automaticLabel, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        settingsBlock(row(title, stretch(), checkForUpdates_), divider(), automaticRow));
    receive(false, false);
}

// While hidden there is no subscription and nothing is read; the next show does that anyway.
void UpdatesSection::refresh() {
    if (observation_) {
        receive(updater_.automaticallyChecksForUpdates(), updater_.canCheckForUpdates());
    }
}

void UpdatesSection::showEvent(QShowEvent* event) {
    SettingsPane::showEvent(event);
    // A further show event while the section already observes keeps the one subscription.
    if (!observation_) {
        observe();
    }
}

void UpdatesSection::hideEvent(QHideEvent* event) {
    SettingsPane::hideEvent(event);
    // Off screen the section follows nothing; it reads the framework again when it shows.
    observation_ = Subscription();
}

void UpdatesSection::observe() {
    // The callback uses this section, so its subscription is kept in a member rather than left to
    // run on its own.
    observation_ = updater_.observe([this] {
        receive(updater_.automaticallyChecksForUpdates(), updater_.canCheckForUpdates());
    });
    // Read after subscribing, so that a change between the two steps is not missed and the
    // controls need not wait for a first report.
    receive(updater_.automaticallyChecksForUpdates(), updater_.canCheckForUpdates());
}

// The values are stored before the controls are set, and the switch's signals are blocked while it
// moves, so showing a report is not taken for a user's wish.
void UpdatesSection::receive(bool automaticallyChecks, bool canCheck) {
    automaticallyChecks_ = automaticallyChecks;
    canCheck_ = canCheck;
    {
        const QSignalBlocker quiet(automaticUpdates_);
        automaticUpdates_->setChecked(automaticallyChecks_);
    }
    checkForUpdates_->setEnabled(canCheck_);
}

} // namespace velmora
