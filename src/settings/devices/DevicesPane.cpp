/*
 * Shows the paired iPads as a column of boxes, with either a pairing group above them or a footer
 * below. The coordinator's change signals, new power settings and requests from a box all end in
 * refresh(), which reads the whole state again instead of applying single changes, so it can be
 * run repeatedly. Boxes are matched to devices by USB fingerprint, and a box lives on through
 * refreshes while its device stays paired. Two alerts, one confirming a forget and one reporting a
 * refused pairing, open when a value is set on their presentation.
 */
#include "settings/devices/DevicesPane.h"

#include "coordinator/AutoConnectCoordinator.h"
#include "model/PowerSettings.h"
#include "model/UIString.h"
#include "settings/devices/DeviceBox.h"
#include "settings/devices/PairingGroup.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Layout.h"
#include "ui/Palette.h"

#include <QBoxLayout>
#include <QLabel>

#include <algorithm>
#include <utility>

namespace velmora {
namespace {

/// The widest that a device's name grows in the title of an alert, in points.

/// Everything that the coordinator publishes and the pane shows.
constexpr void (AutoConnectCoordinator::* coordinatorChanges[])() = {
    &AutoConnectCoordinator::sessionLockedChanged,
    &AutoConnectCoordinator::usingVirtualDisplayChanged,
    &AutoConnectCoordinator::pairedDevicesChanged,
    &AutoConnectCoordinator::attachedDevicesChanged,
    &AutoConnectCoordinator::availableDevicesChanged,
    &AutoConnectCoordinator::connectedDevicesChanged,
    &AutoConnectCoordinator::automaticStatusChanged,
    &AutoConnectCoordinator::manualOperationChanged,
    &AutoConnectCoordinator::attemptTokenChanged,
    &AutoConnectCoordinator::attemptLimitChanged,
};

// Hidden at once, because deleteLater() waits for the event loop and the widget would stay on
// screen until then.
void discard(QWidget* widget) {
    widget->hide();
    // Its own controls may have led here.
    widget->deleteLater();
}

} // namespace

DevicesPane::DevicesPane(AutoConnectCoordinator& coordinator, PowerSettings& powerSettings,
                         std::function<void()> openDimmingSettings, QWidget* parent)
    : SettingsPane(parent),
      coordinator_(coordinator),
      powerSettings_(powerSettings),
      openDimmingSettings_(std::move(openDimmingSettings)),
      forgetConfirmation_(*this,
                          [this](const PairedDevice& device, QWidget* owner) {
                              return makeForgetConfirmation(device, owner);
                          }),
      pairingFailed_(*this, [](const bool&, QWidget* owner) -> QDialog* {
          return makeAlert(owner, {.title = localized(UIString::pairingFailed),
                                   .message = localized(UIString::pairingChanged),
                                   .buttons = {{.title = localized(UIString::ok),
                                                .role = AlertButton::Role::cancel}}});
      }) {
    setObjectName(QStringLiteral("devicesPane"));

    // The group only reports which device was chosen; pair() does the pairing and deals with a
    // refusal.
    pairingGroup_ = new PairingGroup([this](const QString& identifier, const QString& fingerprint) {
        pair(identifier, fingerprint);
    });

    oneDeviceNote_ = plainLabel(localized(UIString::oneDevice));
    oneDeviceNote_->setObjectName(QStringLiteral("oneDeviceNote"));
    oneDeviceNote_->setWordWrap(true);
    oneDeviceNote_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

    deviceColumn_ = column(Stack{.spacing = spacing});
    deviceColumn_->setObjectName(QStringLiteral("deviceBoxes"));

    footer_ = new SymbolLabel(QStringLiteral("cable.connector"), localized(UIString::pairAnother),
                              TextStyle::callout);
    footer_->setObjectName(QStringLiteral("pairAnother"));
    makeSecondary(footer_->label());
    footer_->label().setWordWrap(true);
    footer_->setSymbolColor(secondaryLabelColor);
    // Keeps the symbol beside the first line when the text wraps.
    footer_->layout()->setAlignment(&footer_->symbol(), Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(pairingGroup_);
    layout->addWidget(oneDeviceNote_);
    layout->addWidget(deviceColumn_);
    layout->addWidget(footer_);

    // One slot serves all these signals, since refresh() doesn't need to know which of them was
    // sent.
    for (const auto change : coordinatorChanges) {
        connect(&coordinator_, change, this, &DevicesPane::refresh);
    }
    // The power settings feed the dimming summary that each box shows.
    connect(&powerSettings_, &PowerSettings::valuesAssigned, this, &DevicesPane::refresh);
    // Fills the pane for the first time without waiting for a signal. It comes last because it
    // uses all the widgets made above.
    refresh();
}

DevicesPane::~DevicesPane() = default;

// The forget confirmation is returned first if both alerts are up.
QDialog* DevicesPane::alert() const {
    if (QDialog* confirmation = forgetConfirmation_.dialog()) {
        return confirmation;
    }
    return pairingFailed_.dialog();
}

// Reads the coordinator's state once at the top and shows the widgets from it. The boxes have to
// be brought up to date before the open confirmation is checked, since that check looks its device
// up among them.
void DevicesPane::refresh() {
    const PairingState state = coordinator_.pairingState();
    const std::vector<PairedDevice> devices = coordinator_.pairedDevices();
    // Exactly one of the pairing group and the footer is shown.
    const bool showsFooter = state.is<PairingState::ConnectIPad>() && !devices.empty();
    // The group is refreshed only when it is about to be shown. With no paired device it stays in
    // view even in the ConnectIPad state; with one paired device that same state shows the footer
    // instead.
    if (!showsFooter) {
        pairingGroup_->refresh({.state = state,
                                .awaitsFirstPairing = coordinator_.awaitsFirstPairing(),
                                .status = coordinator_.status().text()});
    }
    pairingGroup_->setHidden(showsFooter);
    oneDeviceNote_->setHidden(devices.size() < 2);
    showDeviceBoxes(devices);
    footer_->setHidden(!showsFooter);

    // A device forgotten elsewhere while its confirmation is up leaves nothing to confirm.
    if (const std::optional<PairedDevice>& asked = forgetConfirmation_.value();
        asked && !box(asked->usbFingerprint)) {
        forgetConfirmation_.clear();
    }
}

// Brings the boxes in line with the devices in two passes. The first moves each reusable box from
// boxes_ to kept, so what remains in boxes_ has lost its device and is discarded. The second puts
// the column in the order of the devices and refreshes every box.
void DevicesPane::showDeviceBoxes(const std::vector<PairedDevice>& devices) {
    QBoxLayout& column = stackLayout(*deviceColumn_);
    std::vector<QPointer<DeviceBox>> kept;
    for (const PairedDevice& device : devices) {
        // A QPointer is null once its box has been destroyed, so it is tested before use. A box
        // made in this pass is not in boxes_ and cannot be matched again.
        const auto found = std::ranges::find_if(boxes_, [&](const QPointer<DeviceBox>& box) {
            return box && box->fingerprint() == device.usbFingerprint;
        });
        if (found != boxes_.end()) {
            kept.push_back(*found);
            boxes_.erase(found);
            continue;
        }
        // Has no parent yet; insertWidget() below gives it to the column's widget, which then owns
        // it.
        kept.push_back(new DeviceBox(coordinator_, boxActions()));
    }
    for (const QPointer<DeviceBox>& gone : boxes_) {
        if (gone) {
            column.removeWidget(gone);
            discard(gone);
        }
    }
    boxes_ = std::move(kept);

    const QString summary = dimmingSummary(powerSettings_.values());
    // kept received one box per device, so boxes_ and devices match index by index. Each step
    // settles one position and leaves the earlier ones alone: with boxes A, C in the column and
    // devices C, A, moving C to 0 already puts A at 1. A new box has index -1 and is always
    // inserted.
    for (int position = 0; position < static_cast<int>(boxes_.size()); ++position) {
        DeviceBox* box = boxes_[position];
        // Moving a box within the column keeps its controls, their focus and an open pop-up.
        if (column.indexOf(box) != position) {
            column.removeWidget(box);
            column.insertWidget(position, box);
        }
        box->refresh(devices[position], summary);
        if (box->isHidden()) {
            // At once rather than when the layout gets to it.
            box->show();
        }
        box->setHighlighted(highlights(*box));
    }
    deviceColumn_->setHidden(boxes_.empty());
}

// The callbacks hold this pane's pointer, so a box must not call them after the pane is gone. As
// children of the pane's column, the boxes go with it.
DeviceBox::Actions DevicesPane::boxActions() {
    return {
        .forget = [this](const QString& fingerprint) { askToForget(fingerprint); },
        .openDimmingSettings =
            [this] {
                if (openDimmingSettings_) {
                    openDimmingSettings_();
                }
            },
        .changed = [this] { refresh(); },
    };
}

// The target is kept as well as applied, so that showDeviceBoxes() can tint a box that is created
// or refreshed later.
void DevicesPane::setFocusTarget(const std::optional<SettingsTarget>& target) {
    focusTarget_ = target;
    for (const QPointer<DeviceBox>& box : boxes_) {
        if (box) {
            box->setHighlighted(highlights(*box));
        }
    }
}

// Null when the target names no device or its device has no box here.
QWidget* DevicesPane::scrollBlock(const SettingsTarget& target) const {
    return target.namesDevice() ? box(target.fingerprint) : nullptr;
}

DeviceBox* DevicesPane::box(const QString& fingerprint) const {
    for (const QPointer<DeviceBox>& box : boxes_) {
        if (box && box->fingerprint() == fingerprint) {
            return box;
        }
    }
    return nullptr;
}

bool DevicesPane::highlights(const DeviceBox& box) const {
    return focusTarget_ && focusTarget_->kind == SettingsTarget::Kind::device &&
           focusTarget_->fingerprint == box.fingerprint();
}

void DevicesPane::pair(const QString& identifier, const QString& fingerprint) {
    if (!coordinator_.pairDevice(identifier, fingerprint)) {
        // The value itself is not read by the alert; that one is set is what counts.
        pairingFailed_.set(true);
    }
    // A refused pairing means the pane showed an older state than the coordinator's.
    refresh();
}

// The device may have gone since the box was drawn, and then nothing is asked.
void DevicesPane::askToForget(const QString& fingerprint) {
    // Bound to a name so that the iterator and end() below belong to the same vector.
    const std::vector<PairedDevice>& devices = coordinator_.pairedDevices();
    const auto device = std::ranges::find(devices, fingerprint, &PairedDevice::usbFingerprint);
    if (device != devices.end()) {
        forgetConfirmation_.set(*device);
    }
}

QDialog* DevicesPane::makeForgetConfirmation(const PairedDevice& device, QWidget* owner) const {
    const QString& name = device.displayName;
    // A name of nothing but spaces would leave a gap in the title, so the wording without a name
    // is used.
    const QString title = name.trimmed().isEmpty()
                              ? localized(UIString::forgetIPad)
                              : localized(UIString::forgetDevice, {{"device", name}});
    AutoConnectCoordinator& coordinator = coordinator_;
    // The action keeps its own copy of the fingerprint and a reference to the coordinator, so it
    // depends neither on `device` nor on the pane when the button is pressed.
    const QString fingerprint = device.usbFingerprint;
    return makeAlert(
        owner,
        {.title = title,
         .message = localized(UIString::forgetDeviceHelp),
         .buttons = {
             {.title = localized(UIString::forget),
              .role = AlertButton::Role::destructive,
              .action = [&coordinator, fingerprint] { coordinator.forgetDevice(fingerprint); }},
             {.title = localized(UIString::cancel), .role = AlertButton::Role::cancel}}});
}

} // namespace velmora
