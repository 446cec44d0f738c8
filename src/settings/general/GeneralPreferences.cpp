/*
 * Builds three settings blocks inside one group box and keeps their controls in step with the
 * objects that own the settings. A user's choice goes from the control to its owner, and a refresh
 * then reads the owner back into the control; the owners' change signals lead to the same
 * refreshes. The refreshes use the control pointers without checking them, so the constructor
 * makes the blocks before it connects or refreshes anything. A focus target for the menu-bar icon
 * takes another path: it turns on a highlight, framed by a widget that trails the block from
 * behind.
 */
#include "settings/general/GeneralPreferences.h"

#include "coordinator/AutoConnectCoordinator.h"
#include "model/MenuBarSettings.h"
#include "model/UIString.h"
#include "platform/LoginItemController.h"
#include "ui/Labels.h"
#include "ui/Layout.h"
#include "ui/PopUpButton.h"
#include "ui/SettingsHighlight.h"
#include "ui/Switch.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace velmora {
namespace {

/// Between the three blocks, which hold their own lines closer together.
constexpr int blockSpacing = 14;
constexpr int lineSpacing = 6;
// Also the distance between a pop-up index and the limit it stands for: index 0 is 1 attempt,
// index 9 is 10.
constexpr std::int64_t fewestAttempts = 1;
constexpr std::int64_t mostAttempts = 10;

/// Lies behind a block and reaches `margin` beyond it on every side, following it as it moves
/// and resizes, so that a highlight can frame the block without moving it.
class Halo : public QWidget {
public:
    // The halo is a sibling of the block, so both share one coordinate system and the block's
    // geometry can be used as it stands. The block must therefore have its final parent before the
    // halo is made.
    Halo(QWidget& block, int margin)
        : QWidget(block.parentWidget()), block_(block), margin_(margin) {
        setObjectName(QStringLiteral("menuBarIconHalo"));
        // The halo reaches past the block, where it could otherwise take clicks meant for what
        // lies there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        block.installEventFilter(this);
        // The filter hears only of later events, so the first position is taken here.
        follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &block_) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                follow();
                break;
            default:
                break;
            }
        }
        // The halo only listens: the base class lets the event go on to the block.
        return QWidget::eventFilter(watched, event);
    }

private:
    void follow() {
        // With a margin of 8, a block at (16, 100) of 300 by 60 gives a halo at (8, 92) of 316 by
        // 76.
        setGeometry(block_.geometry().adjusted(-margin_, -margin_, margin_, margin_));
        // isHidden() asks about the block itself, not its ancestors. When only the window goes
        // away the halo is not hidden explicitly, and it comes back along with the block.
        setVisible(!block_.isHidden());
        lower();
    }

    QWidget& block_;
    const int margin_;
};

/// A title that takes the width of its row, with its control at the trailing end.
QWidget* titledRow(const QString& title, QWidget* control) {
    QLabel* label = settingTitle(title);
    QWidget* line = row(Stack{.spacing = 12}, label, stretch(), control);
    stackLayout(*line).setStretchFactor(label, 1);
    return line;
}

// The pop-up is filled in the order of allVisibilities, so a value's place in that list is also
// its index in the pop-up. Both must keep to the same order.
int visibilityIndex(MenuBarSettings::Visibility visibility) {
    const auto& all = MenuBarSettings::allVisibilities;
    return static_cast<int>(
        std::distance(std::begin(all), std::find(std::begin(all), std::end(all), visibility)));
}

} // namespace

// The three owners are held by reference and must outlive the pane.
GeneralPreferences::GeneralPreferences(LoginItemController& loginItemController,
                                       MenuBarSettings& menuBarSettings,
                                       AutoConnectCoordinator& coordinator, QWidget* parent)
    : SettingsPane(parent),
      loginItemController_(loginItemController),
      menuBarSettings_(menuBarSettings),
      coordinator_(coordinator) {
    setObjectName(QStringLiteral("generalPreferences"));
    // C++ does not fix the order in which arguments are evaluated, so no make function may rely on
    // another having run. Each sets the member pointers of its own block.
    QWidget* blocks = column(Stack{.spacing = blockSpacing, .padding = GroupBox::padding},
                             makeLaunchAtLoginBlock(), divider(), makeMenuBarIconBlock(), divider(),
                             makeAttemptLimitBlock());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(groupBox(blocks));

    // The block is in its column now, so the halo can lie beside it.
    highlight_ = new SettingsHighlight(*new Halo(*menuBarIconBlock_, highlightMargin));

    // The note under the switch depends on both the status and the last error, so a change of
    // either runs the whole refresh.
    connect(&loginItemController_, &LoginItemController::statusChanged, this,
            [this] { refreshLaunchAtLogin(); });
    connect(&loginItemController_, &LoginItemController::lastErrorChanged, this,
            [this] { refreshLaunchAtLogin(); });
    connect(&menuBarSettings_, &MenuBarSettings::visibilityChanged, this,
            [this] { refreshMenuBarIcon(); });
    connect(&coordinator_, &AutoConnectCoordinator::attemptLimitChanged, this,
            [this] { refreshAttemptLimit(); });
    // The signals tell only of later changes; the first values are read here.
    refresh();
}

QWidget* GeneralPreferences::makeLaunchAtLoginBlock() {
    const QString title = localized(UIString::launchAtLogin);
    launchAtLogin_ = new Switch(title);
    launchAtLogin_->setObjectName(QStringLiteral("launchAtLogin"));
    // Only a click or a key of the user's turns it; a refresh that moves it must not.
    connect(launchAtLogin_, &Switch::clicked, this, [this](bool enabled) {
        loginItemController_.setEnabled(enabled);
        // A refused change leaves the status as it was, and the switch goes back to it.
        refreshLaunchAtLogin();
    });

    // Made empty, as refreshLaunchAtLogin() chooses among the help, the approval hint and the
    // error.
    launchAtLoginNote_ = note({});
    launchAtLoginNote_->setObjectName(QStringLiteral("launchAtLoginNote"));

    openLoginItems_ = linkButton(localized(UIString::openLoginItems));
    openLoginItems_->setObjectName(QStringLiteral("openLoginItems"));
    connect(openLoginItems_, &QPushButton::clicked, this,
            [this] { loginItemController_.service().openSystemSettingsLoginItems(); });

    return column(Stack{.spacing = lineSpacing}, titledRow(title, launchAtLogin_),
                  launchAtLoginNote_, openLoginItems_);
}

// The block is kept in a member as well as returned, because the halo is built around it and
// scrollBlock() hands it out.
QWidget* GeneralPreferences::makeMenuBarIconBlock() {
    const QString title = localized(UIString::showMenuBarIcon);
    menuBarIcon_ = new PopUpButton(title);
    menuBarIcon_->setObjectName(QStringLiteral("menuBarIcon"));
    for (const MenuBarSettings::Visibility visibility : MenuBarSettings::allVisibilities) {
        menuBarIcon_->addItem(velmora::title(visibility));
    }
    // QComboBox sends activated only for a choice of the user's, even when the item is the one
    // already shown. A refresh that sets the index therefore never writes to the settings through
    // here.
    connect(menuBarIcon_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(std::size(MenuBarSettings::allVisibilities))) {
            menuBarSettings_.setVisibility(MenuBarSettings::allVisibilities[index]);
        }
        // Runs whether or not the index was in range, so the pop-up ends on what the settings hold
        // rather than on what was picked.
        refreshMenuBarIcon();
    });

    // The help names the action with the same localized string as UIString::connect, so the two
    // wordings cannot drift apart.
    whenDetectedNote_ =
        note(localized(UIString::whenDetectedHelp, {{"connect", localized(UIString::connect)}}));
    whenDetectedNote_->setObjectName(QStringLiteral("whenDetectedNote"));
    QLabel* help = note(localized(UIString::showMenuBarIconHelp));
    help->setObjectName(QStringLiteral("menuBarIconNote"));

    menuBarIconBlock_ = column(Stack{.spacing = lineSpacing}, titledRow(title, menuBarIcon_),
                               whenDetectedNote_, help);
    menuBarIconBlock_->setObjectName(QStringLiteral("menuBarIconBlock"));
    return menuBarIconBlock_;
}

QWidget* GeneralPreferences::makeAttemptLimitBlock() {
    const QString title = localized(UIString::attemptLimit);
    attemptLimit_ = new PopUpButton(title);
    attemptLimit_->setObjectName(QStringLiteral("attemptLimit"));
    // Items go in by rising count without gaps, which is what lets the index and the limit be
    // converted by adding or subtracting fewestAttempts.
    for (std::int64_t attempts = fewestAttempts; attempts <= mostAttempts; ++attempts) {
        attemptLimit_->addItem(localized(UIString::attempts, attempts));
    }
    connect(attemptLimit_, &QComboBox::activated, this, [this](int index) {
        // Picking the third item, index 2, asks for 1 + 2 = 3 attempts; the refresh then turns the
        // coordinator's answer of 3 back into index 2.
        coordinator_.setAttemptLimit(fewestAttempts + index);
        refreshAttemptLimit();
    });
    QLabel* help = note(localized(UIString::attemptLimitHelp));
    help->setObjectName(QStringLiteral("attemptLimitNote"));
    return column(Stack{.spacing = lineSpacing}, titledRow(title, attemptLimit_), help);
}

// The flag is stored apart from the highlight, so highlightsMenuBarIcon() still answers when the
// QPointer is empty.
void GeneralPreferences::setHighlightsMenuBarIcon(bool highlights) {
    highlightsMenuBarIcon_ = highlights;
    if (highlight_) {
        highlight_->setActive(highlights);
    }
}

void GeneralPreferences::refresh() {
    refreshLaunchAtLogin();
    refreshMenuBarIcon();
    refreshAttemptLimit();
}

void GeneralPreferences::setFocusTarget(const std::optional<SettingsTarget>& target) {
    // No target, or a target of another kind, turns the highlight off, so a new focus request also
    // clears the last one.
    setHighlightsMenuBarIcon(target && target->kind == SettingsTarget::Kind::menuBarIcon);
}

QWidget* GeneralPreferences::scrollBlock(const SettingsTarget& target) const {
    return target.kind == SettingsTarget::Kind::menuBarIcon ? menuBarIconBlock_ : nullptr;
}

// Derives the switch, the note and the link from one reading of the controller. Enabled without an
// error gives a switch that is on, the help text and no link. Approval pending gives a switch that
// is off and locked, the approval hint and the link. An error in any other status gives its own
// text and the link, with the switch still usable.
void GeneralPreferences::refreshLaunchAtLogin() {
    using Status = LoginItemController::Status;
    const Status status = loginItemController_.status();
    const std::optional<QString>& error = loginItemController_.lastError();
    const bool needsApproval = status == Status::requiresApproval;
    {
        // Blocks the switch's signals for this scope only, so that they are back before the rest
        // of the refresh.
        const QSignalBlocker quiet(launchAtLogin_);
        launchAtLogin_->setChecked(status == Status::enabled);
    }
    launchAtLogin_->setEnabled(!needsApproval);
    // Approval pending is no failure: the status itself says what to do, whatever the last error.
    QString text;
    if (needsApproval) {
        text = localized(UIString::allowLoginItem);
    } else if (error) {
        text = *error;
    } else {
        text = localized(UIString::launchAtLoginHelp);
    }
    if (launchAtLoginNote_->text() != text) {
        launchAtLoginNote_->setText(text);
    }
    openLoginItems_->setVisible(needsApproval || error.has_value());
}

void GeneralPreferences::refreshMenuBarIcon() {
    const MenuBarSettings::Visibility visibility = menuBarSettings_.visibility();
    const int index = visibilityIndex(visibility);
    // Setting the index it already shows would still disturb an open pop-up.
    if (menuBarIcon_->currentIndex() != index) {
        const QSignalBlocker quiet(menuBarIcon_);
        menuBarIcon_->setCurrentIndex(index);
    }
    // Set even when the index did not move: the pop-up may already stand at the right item while
    // the note does not yet match it.
    whenDetectedNote_->setVisible(visibility == MenuBarSettings::Visibility::whenDetected);
}

void GeneralPreferences::refreshAttemptLimit() {
    // The reverse of the conversion in the activated handler: a limit of 1 is index 0, a limit of
    // 10 is index 9.
    const int index = static_cast<int>(coordinator_.attemptLimit() - fewestAttempts);
    if (attemptLimit_->currentIndex() != index) {
        const QSignalBlocker quiet(attemptLimit_);
        attemptLimit_->setCurrentIndex(index);
    }
}

} // namespace velmora
