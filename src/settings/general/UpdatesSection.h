#pragma once

#include "settings/SettingsPane.h"
#include "support/Subscription.h"

class QLabel;
class QPushButton;

namespace velmora {

class Switch;
class Updater;

/// The lower half of the General pane: Check for Updates and the update framework's
/// automatic-checks setting. The setting belongs to the framework: the section shows what the
/// framework last reported and writes only to it. Main thread.
class UpdatesSection : public SettingsPane {
    Q_OBJECT

public:
    explicit UpdatesSection(Updater& updater, QWidget* parent = nullptr);

    /// The values the framework last reported; both false until the first report.
    bool automaticallyChecks() const { return automaticallyChecks_; }
    bool canCheck() const { return canCheck_; }

    void refresh() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    /// Takes both values from the framework now and at every report of a change.
    void observe();
    /// Shows the values as the framework reported them.
    void receive(bool automaticallyChecks, bool canCheck);

    Updater& updater_;
    bool automaticallyChecks_ = false;
    bool canCheck_ = false;
    QPushButton* checkForUpdates_ = nullptr;
    Switch* automaticUpdates_ = nullptr;
    Subscription observation_;
};

} // namespace velmora
