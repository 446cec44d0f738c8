#include "settings/arrangements/ArrangementsPane.h"

#include "coordinator/AutoConnectCoordinator.h"
#include "system/Notifications.h"
#include "ui/Labels.h"

#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

ArrangementsPane::ArrangementsPane(AutoConnectCoordinator& coordinator, Surroundings surroundings,
                                   QWidget* parent)
    : SettingsPane(parent), coordinator_(coordinator), surroundings_(std::move(surroundings)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    pairHint_ =
        new SymbolLabel(QStringLiteral("ipad.landscape"),
                        localized(UIString::arrangementPair,
                                  {{QStringLiteral("devices"), localized(UIString::devices)}}));
    pairHint_->label().setWordWrap(true);
    layout_->addWidget(pairHint_);

    // Whatever the coordinator publishes can change what a section shows.
    for (const auto signal : {&AutoConnectCoordinator::pairedDevicesChanged,
                              &AutoConnectCoordinator::attachedDevicesChanged,
                              &AutoConnectCoordinator::connectedDevicesChanged,
                              &AutoConnectCoordinator::failedArrangementIDChanged,
                              &AutoConnectCoordinator::standDetectedChanged,
                              &AutoConnectCoordinator::usingVirtualDisplayChanged}) {
        connect(&coordinator_, signal, this, &ArrangementsPane::refresh);
    }
    connect(&coordinator_, &AutoConnectCoordinator::pendingArrangementIDChanged, this,
            &ArrangementsPane::pendingArrangementChanged);
    if (surroundings_.notifications) {
        // Posted on the main thread by the system, but queued so that it may come from anywhere
        // and is dropped with the pane.
        screenChanges_ = surroundings_.notifications->observe(
            Notifications::Center::process, NotificationName::didChangeScreenParameters,
            [pane = QPointer(this)] {
                QMetaObject::invokeMethod(
                    pane.data(),
                    [pane] {
                        if (pane) {
                            pane->screensChanged();
                        }
                    },
                    Qt::QueuedConnection);
            });
    }
    refresh();
}

ArrangementsPane::~ArrangementsPane() = default;

void ArrangementsPane::refresh() {
    const auto& devices = coordinator_.pairedDevices();
    for (auto entry = sections_.begin(); entry != sections_.end();) {
        if (std::ranges::none_of(devices, [&](const PairedDevice& device) {
                return device.usbFingerprint == entry->first;
            })) {
            // Its controls may be the ones in use right now.
            entry->second->hide();
            entry->second->deleteLater();
            entry = sections_.erase(entry);
        } else {
            ++entry;
        }
    }
    pairHint_->setVisible(devices.empty());

    bool orderChanged = false;
    for (std::size_t index = 0; index < devices.size(); ++index) {
        const PairedDevice& device = devices[index];
        const auto found = sections_.find(device.usbFingerprint);
        DeviceArrangements* section = nullptr;
        if (found == sections_.end()) {
            // Built inside the pane: a tree of widgets moved into a window that has a style sheet
            // is styled anew from the top down.
            section = new DeviceArrangements(coordinator_, surroundings_.hardware, device, this);
            section->setFocusTarget(focusTarget_);
            sections_[device.usbFingerprint] = section;
            orderChanged = true;
        } else {
            section = found->second;
            section->setDevice(device);
        }
        // Only the first section sits right under the pane's header.
        const int top = index == 0 ? 0 : sectionGap;
        if (section->contentsMargins().top() != top) {
            section->setContentsMargins(0, top, 0, 0);
        }
        if (layout_->indexOf(section) != int(index) + 1) {
            orderChanged = true;
        }
    }
    if (!orderChanged) {
        return;
    }
    for (const PairedDevice& device : devices) {
        layout_->removeWidget(sections_[device.usbFingerprint]);
    }
    for (const PairedDevice& device : devices) {
        DeviceArrangements* section = sections_[device.usbFingerprint];
        layout_->addWidget(section);
        // A pane not yet on screen shows its sections along with itself, laid out once at its
        // own width; showing one now would lay it out at a width it never has.
        if (isVisible()) {
            section->show();
        }
    }
}

void ArrangementsPane::setFocusTarget(const std::optional<SettingsTarget>& target) {
    focusTarget_ = target;
    for (const auto& [fingerprint, section] : sections_) {
        section->setFocusTarget(target);
    }
}

QWidget* ArrangementsPane::scrollBlock(const SettingsTarget& target) const {
    return target.namesDevice() ? section(target.fingerprint) : nullptr;
}

DeviceArrangements* ArrangementsPane::section(const QString& fingerprint) const {
    const auto found = sections_.find(fingerprint);
    return found == sections_.end() ? nullptr : found->second;
}

std::vector<DeviceArrangements*> ArrangementsPane::sections() const {
    std::vector<DeviceArrangements*> ordered;
    for (const PairedDevice& device : coordinator_.pairedDevices()) {
        if (DeviceArrangements* found = section(device.usbFingerprint)) {
            ordered.push_back(found);
        }
    }
    return ordered;
}

void ArrangementsPane::pendingArrangementChanged() {
    refresh();
    for (const auto& [fingerprint, section] : sections_) {
        section->pendingArrangementChanged();
    }
}

void ArrangementsPane::screensChanged() {
    for (const auto& [fingerprint, section] : sections_) {
        section->refreshLiveLayout();
    }
}

} // namespace velmora
