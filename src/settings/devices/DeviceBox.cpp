/*
 * Builds the settings box of one paired iPad and passes the user's choices on to the coordinator.
 * The constructor makes the rows once, and refresh() then fills them from the stored device and
 * from the coordinator's answers. Clicks go the other way: a handler calls the coordinator with
 * the device's fingerprint and then actions_.changed(), so that the owner of the box can refresh
 * it with what was really stored. Until its first refresh() a box holds a default device, so it
 * needs one before its controls are used. Two free functions choose the wording of the dimming and
 * connection-method notes.
 */
#include "settings/devices/DeviceBox.h"

#include "coordinator/AutoConnectCoordinator.h"
#include "model/DelayText.h"
#include "model/PowerRole.h"
#include "model/UIString.h"
#include "platform/SidecarClient.h"
#include "settings/DimmingInForce.h"
#include "settings/devices/DeviceIcon.h"
#include "ui/Accessibility.h"
#include "ui/DisabledReason.h"
#include "ui/ElidedLabel.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Layout.h"
#include "ui/PopUpButton.h"
#include "ui/SettingsHighlight.h"
#include "ui/StatusDot.h"
#include "ui/Switch.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>

#include <utility>

namespace velmora {
namespace {

constexpr int lineSpacing = 12;
constexpr int headerSpacing = 12;
constexpr int nameSpacing = 4;
constexpr int statusSpacing = 6;
constexpr int titleNoteSpacing = 3;
constexpr int switchSpacing = 12;
constexpr int methodSpacing = 16;
// Position of the forceUSB item in the pop-up, which makeMethodRow() fills in the order of
// allSidecarTransports. refresh() and chooseTransport() both rely on it, so a change to that order
// has to be matched here.
constexpr int transportForceUSBIndex = 1;

// Leaves an unchanged text alone, because refresh() runs again for changes that have nothing to do
// with this label.
void setText(QLabel& label, const QString& text) {
    if (label.text() != text) {
        label.setText(text);
    }
}

void setDescription(QWidget& widget, const QString& text) {
    if (widget.accessibleDescription() != text) {
        widget.setAccessibleDescription(text);
    }
}

/// A setting's title in medium weight above its note, taking the width that the row leaves.
QWidget* titleAndNote(const QString& title, QLabel* noteLabel) {
    return column(Stack{.spacing = titleNoteSpacing}, settingTitle(title), noteLabel);
}

/// A switch at the trailing end of the title and note that name it.
QWidget* switchRow(const QString& title, QLabel* noteLabel, Switch* control) {
    QWidget* text = titleAndNote(title, noteLabel);
    QWidget* line = row(Stack{.spacing = switchSpacing}, text, control);
    // The text has the only stretch in the row, so it takes the spare width and the switch keeps
    // to the end.
    stackLayout(*line).setStretchFactor(text, 1);
    return line;
}

/// The displays that dim, as a sentence names them.
QString dimmedDisplays(DimmingTarget target) {
    switch (target) {
    case DimmingTarget::mac:
        return localized(UIString::mac);
    case DimmingTarget::iPad:
        return localized(UIString::iPad);
    case DimmingTarget::both:
        return localized(UIString::macAndIPad);
    }
    // Reached only with a value outside the enumerators, which is then worded as both displays.
    return localized(UIString::macAndIPad);
}

QLabel* namedNote(const char* name) {
    QLabel* label = note({});
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// The sentence follows the delays in force. Without dimAfter it says that nothing dims, whatever
// blackAfter holds; with dimAfter alone it names the displays and one delay; with both it adds the
// second delay. The delays come from the role in force, the displays from the preferences
// themselves.
QString dimmingSummary(const PowerPreferences& preferences) {
    const DimmingInForce inForce = dimmingInForce(preferences);
    // Has to come first, since *inForce.dimAfter is read below without another check.
    if (!inForce.dimAfter) {
        return localized(UIString::deviceNoDimming,
                         {{"mode", title(inForce.role)},
                          {"displayDimming", localized(UIString::displayDimming)},
                          {"dimAfter", localized(UIString::dimAfter)}});
    }
    const QString delay = durationText(*inForce.dimAfter);
    const QString target = dimmedDisplays(preferences.dimmingTarget());
    if (!inForce.blackAfter) {
        return localized(UIString::deviceDimOnly, {{"target", target}, {"delay", delay}});
    }
    return localized(
        UIString::deviceDimAndBlack,
        {{"target", target}, {"delay", delay}, {"blackDelay", durationText(*inForce.blackAfter)}});
}

// Support is tested before the stored method. A device stored with forceUSB where that is
// unsupported therefore gets the note about the missing support, not the help for a method that
// cannot be picked.
QString connectionMethodNote(bool supportsForceUSB, SidecarTransport transport) {
    if (!supportsForceUSB) {
        return localized(UIString::forceUSBUnsupported,
                         {{"forceUSB", localized(UIString::forceUSB)},
                          {"automatic", localized(UIString::automatic)}});
    }
    if (transport == SidecarTransport::forceUSB) {
        return localized(UIString::forceUSBHelp, {{"forceUSB", localized(UIString::forceUSB)}});
    }
    return localized(UIString::automaticConnectionHelp);
}

DeviceBox::DeviceBox(AutoConnectCoordinator& coordinator, Actions actions, QWidget* parent)
    : QWidget(parent), coordinator_(coordinator), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("deviceBox"));

    // Both switches and their notes must exist before the column below is put together, because it
    // takes their pointers. The header, the method row and the links create their own controls
    // during that call.
    monitoring_ = new Switch(localized(UIString::autoConnect));
    monitoring_->setObjectName(QStringLiteral("autoConnect"));
    monitoringNote_ = namedNote("autoConnectNote");
    // The coordinator may refuse the new position. changed() lets the owner refresh the box, and
    // refresh() then puts the switch back to the stored value.
    connect(monitoring_, &Switch::clicked, this, [this](bool on) {
        coordinator_.setMonitoring(on, fingerprint());
        actions_.changed();
    });

    dimming_ = new Switch(localized(UIString::dimWhenInactive));
    dimming_->setObjectName(QStringLiteral("dimWhenInactive"));
    dimmingNote_ = namedNote("dimmingSummary");
    connect(dimming_, &Switch::clicked, this, [this](bool on) {
        coordinator_.setBlankWhenInactive(on, fingerprint());
        actions_.changed();
    });

    QWidget* content =
        column(Stack{.spacing = lineSpacing, .padding = GroupBox::padding}, makeHeader(), divider(),
               switchRow(localized(UIString::autoConnect), monitoringNote_, monitoring_), divider(),
               switchRow(localized(UIString::dimWhenInactive), dimmingNote_, dimming_), divider(),
               makeMethodRow(), divider(), makeLinks());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(groupBox(content));
    highlight_ = new SettingsHighlight(*this);
}

QWidget* DeviceBox::makeHeader() {
    auto* icon = new DeviceIcon(QStringLiteral("ipad.landscape"));
    name_ = new ElidedLabel;
    markAsHeading(*name_);
    name_->setObjectName(QStringLiteral("deviceName"));
    name_->setFont(withWeight(velmora::font(TextStyle::title3), QFont::DemiBold));

    status_ = plainLabel({}, TextStyle::callout);
    status_->setObjectName(QStringLiteral("deviceStatus"));
    status_->setWordWrap(true);
    // With the Minimum policy the layout may not press the label below the height it asks for, so
    // a wrapped status keeps all its lines.
    status_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    makeSecondary(*status_);
    dot_ = new StatusDot;
    dot_->setObjectName(QStringLiteral("statusDot"));
    // Centred on the first line of the status, however many lines it takes.
    dot_->setFixedHeight(status_->fontMetrics().height());

    QWidget* statusLine = row(Stack{.spacing = statusSpacing}, dot_, status_);
    // Without this the row would centre the dot against the whole wrapped text.
    stackLayout(*statusLine).setAlignment(dot_, Qt::AlignTop);
    stackLayout(*statusLine).setStretchFactor(status_, 1);
    QWidget* titles = column(Stack{.spacing = nameSpacing}, name_, statusLine);

    commandButton_ = pushButton(localized(UIString::connect));
    commandButton_->setObjectName(QStringLiteral("deviceCommand"));
    connectBlocker_ = new DisabledReason(*commandButton_, DisabledReason::Anchor::topTrailing);
    // The click reads command_ when it happens, so this one connection serves all the commands and
    // refreshCommand() has nothing to rewire.
    connect(commandButton_, &QPushButton::clicked, this, [this] { runCommand(); });

    QWidget* header = row(Stack{.spacing = headerSpacing}, icon, titles, commandButton_);
    stackLayout(*header).setStretchFactor(titles, 1);
    return header;
}

QWidget* DeviceBox::makeMethodRow() {
    methodNote_ = namedNote("connectionMethodNote");
    transport_ = new PopUpButton(localized(UIString::connectionMethod));
    transport_->setObjectName(QStringLiteral("connectionMethod"));
    // Every transport other than automatic gets the forceUSB title, so a further transport would
    // need its own case here and in chooseTransport().
    for (const SidecarTransport transport : allSidecarTransports) {
        transport_->addItem(localized(
            transport == SidecarTransport::automatic ? UIString::automatic : UIString::forceUSB));
    }
    // QComboBox sends activated only for a choice by the user, unlike currentIndexChanged, which
    // also follows setCurrentIndex(). That keeps refresh() from writing the method back.
    connect(transport_, &QComboBox::activated, this, [this](int index) { chooseTransport(index); });

    QWidget* text = titleAndNote(localized(UIString::connectionMethod), methodNote_);
    QWidget* line = row(Stack{.spacing = methodSpacing}, text, transport_);
    stackLayout(*line).setStretchFactor(text, 1);
    // Level with the title, above the note.
    stackLayout(*line).setAlignment(transport_, Qt::AlignTop);
    return line;
}

QWidget* DeviceBox::makeLinks() {
    QPushButton* editDimming = linkButton(localized(UIString::editDimming));
    editDimming->setObjectName(QStringLiteral("editDimming"));
    setHelp(*editDimming, localized(UIString::editDimmingHelp));
    connect(editDimming, &QPushButton::clicked, this, [this] { actions_.openDimmingSettings(); });

    QPushButton* forget = linkButton(localized(UIString::forgetPairing));
    forget->setObjectName(QStringLiteral("forgetPairing"));
    // Passes on the fingerprint and nothing more; the question and the removal belong to the owner
    // of the box.
    connect(forget, &QPushButton::clicked, this, [this] { actions_.forget(fingerprint()); });
    return row(editDimming, stretch(), forget);
}

void DeviceBox::refresh(const PairedDevice& device, const QString& dimmingNote) {
    // Stored before anything else, because fingerprint() and refreshCommand() read device_ and
    // would otherwise work with the device of the previous refresh.
    device_ = device;
    const bool connected = coordinator_.isConnected(device);
    const bool attached = coordinator_.isAttached(device);

    name_->setFullText(device.displayName);
    if (accessibleName() != device.displayName) {
        setAccessibleName(device.displayName);
    }
    // Connected outranks attached: a device that is both gets the connected tone.
    dot_->setTone(connected  ? StatusDot::Tone::connected
                  : attached ? StatusDot::Tone::attached
                             : StatusDot::Tone::absent);
    setText(*status_, coordinator_.statusText(device));
    refreshCommand(connected);

    // Setting a switch or the picker from here sends none of the signals that write.
    monitoring_->setChecked(device.isMonitored);
    // The help on disconnecting appears only while the device is connected, attached and monitored
    // at once. One that is connected and monitored but not attached, for instance, gets the
    // general auto-connect help.
    const QString monitoringNote =
        connected && attached && device.isMonitored
            ? localized(UIString::disconnectHelp, {{"disconnect", localized(UIString::disconnect)},
                                                   {"connect", localized(UIString::connect)}})
            : localized(UIString::autoConnectHelp);
    setText(*monitoringNote_, monitoringNote);
    setDescription(*monitoring_, monitoringNote);

    dimming_->setChecked(device.blankWhenInactive);
    setText(*dimmingNote_, dimmingNote);
    setDescription(*dimming_, dimmingNote);

    const bool supportsForceUSB = coordinator_.sidecar().supportsForceUSB();
    // The item is disabled rather than removed, so the positions of the items stay as
    // transportForceUSBIndex expects. With another kind of model the cast gives null and the step
    // is skipped.
    if (auto* items = qobject_cast<QStandardItemModel*>(transport_->model())) {
        QStandardItem* forceUSB = items->item(transportForceUSBIndex);
        if (forceUSB && forceUSB->isEnabled() != supportsForceUSB) {
            forceUSB->setEnabled(supportsForceUSB);
        }
    }
    // Follows the stored method even while its item is disabled, so the pop-up shows what is
    // stored: 1 for forceUSB, 0 for anything else.
    const int index = device.transport == SidecarTransport::forceUSB ? transportForceUSBIndex : 0;
    if (transport_->currentIndex() != index) {
        transport_->setCurrentIndex(index);
    }
    const QString methodNote = connectionMethodNote(supportsForceUSB, device.transport);
    setText(*methodNote_, methodNote);
    setDescription(*transport_, methodNote);
}

// Picks the command in a fixed order. A connected device gets disconnect even if it is also the
// paused one; the paused device, matched by fingerprint, gets retry; the rest get connect. Title,
// enabled state and help are then set to match, so the button's words agree with what runCommand()
// will do.
void DeviceBox::refreshCommand(bool connected) {
    const std::optional<PairedDevice> paused = coordinator_.pausedDevice();
    if (connected) {
        command_ = Command::disconnect;
    } else if (paused && paused->usbFingerprint == fingerprint()) {
        command_ = Command::retry;
    } else {
        command_ = Command::connect;
    }

    const QString title = localized(command_ == Command::disconnect ? UIString::disconnect
                                    : command_ == Command::retry    ? UIString::retryNow
                                                                    : UIString::connect);
    // Compared by accessible name, which holds the plain title, since the visible text has gone
    // through buttonTitle().
    if (commandButton_->accessibleName() != title) {
        commandButton_->setText(buttonTitle(title));
        commandButton_->setAccessibleName(title);
    }

    // The reason has to be cleared on this path, or one set while the button said Connect would
    // stay with the other commands.
    if (command_ != Command::connect) {
        // Disconnect and Retry Now carry no reason and no help of their own.
        connectBlocker_->setReason(std::nullopt);
        // Retry is enabled in every case. Disconnect needs a sidecar without an availability error
        // and a coordinator that is not busy.
        const bool enabled =
            command_ == Command::retry ||
            (!coordinator_.sidecar().availabilityError() && !coordinator_.isBusy());
        commandButton_->setEnabled(enabled);
        setHelp(*commandButton_, {});
        return;
    }
    // Asked only for connect. With a blocker the method returns before setEnabled(true), and the
    // tooltip left by an earlier unblocked refresh is emptied.
    const std::optional<QString> blocker = coordinator_.connectBlocker(device_);
    connectBlocker_->setReason(blocker);
    if (blocker) {
        // The reason shows in the bubble and is the accessibility hint; no tooltip besides.
        commandButton_->setToolTip({});
        return;
    }
    commandButton_->setEnabled(true);
    setHelp(*commandButton_, localized(UIString::startSidecar, {{"device", device_.displayName}}));
}

void DeviceBox::runCommand() {
    // A copy, because fingerprint() returns a reference into device_, and a refresh set off by the
    // command assigns device_ anew while the call is still running.
    const QString target = fingerprint();
    switch (command_) {
    case Command::disconnect:
        coordinator_.disconnect(target);
        break;
    case Command::retry:
        coordinator_.retryConnection(target);
        break;
    case Command::connect:
        coordinator_.connect(target);
        break;
    }
    actions_.changed();
}

void DeviceBox::chooseTransport(int index) {
    // Any index other than transportForceUSBIndex counts as automatic.
    const SidecarTransport transport =
        index == transportForceUSBIndex ? SidecarTransport::forceUSB : SidecarTransport::automatic;
    coordinator_.setTransport(transport, fingerprint());
    // A refused choice shows the stored method again.
    actions_.changed();
}

void DeviceBox::setHighlighted(bool highlighted) {
    highlight_->setActive(highlighted);
}

bool DeviceBox::isHighlighted() const {
    return highlight_->isActive();
}

} // namespace velmora
