/*
 * Builds a column of rows, one for the stand where the hardware has an accelerometer and one for
 * each built-in port, in which a saved arrangement can be picked. A choice travels from the pop-up
 * through the picker's callback to the coordinator, and then the section is refreshed. In the
 * other direction, refresh() reads the device and the coordinator and passes the result to the
 * pickers, the marks and the help text. Filling a pop-up does not count as a choice, so a refresh
 * does not write anything back.
 */
#include "settings/arrangements/PortLayoutsGroup.h"

#include "coordinator/AutoConnectCoordinator.h"
#include "settings/arrangements/DeviceArrangements.h"
#include "settings/arrangements/TitleWithMark.h"
#include "ui/Accessibility.h"
#include "ui/Labels.h"
#include "ui/Layout.h"
#include "ui/Palette.h"
#include "ui/PopUpButton.h"
#include "ui/StatusDot.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <ranges>

namespace velmora {

namespace {

/// Inside the group box, and between the group's lines.
constexpr int padding = 8;
constexpr int lineSpacing = 10;
constexpr int markSpacing = 5;

/// A green dot and a short text that say what holds for the row now.
QWidget* statusMark(UIString text) {
    QLabel* label = plainLabel(localized(text), TextStyle::callout);
    makeSecondary(*label);
    label->setAccessibleName(localized(text));
    auto* dot = new StatusDot;
    dot->setTone(StatusDot::Tone::connected);
    auto* mark = row(Stack{.spacing = markSpacing}, dot, label);
    mark->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Shown by the refresh where it applies, which is seldom on more than one row.
    mark->hide();
    return mark;
}

/// Only a change: each showing or hiding lays the row's title out again, and showing a mark of a
/// group that is not on screen yet would lay it out before its time.
void showMark(QWidget& mark, bool visible) {
    if (mark.isVisibleTo(mark.parentWidget()) != visible) {
        mark.setVisible(visible);
    }
}

// A port without an entry gives an empty optional, which the picker shows as its first item,
// "None".
std::optional<QUuid> portArrangement(const PairedDevice& device, std::int64_t port) {
    const auto found = device.arrangementIDsByPort.find(port);
    return found == device.arrangementIDsByPort.end() ? std::nullopt : std::optional(found->second);
}

} // namespace

// ---- The picker ----

LayoutPicker::LayoutPicker(const QString& label,
                           std::function<void(const std::optional<QUuid>&)> choose, QWidget* parent)
    : QWidget(parent), choose_(std::move(choose)) {
    // At the width of its longest item, up to the frame's; a longer name is shortened.
    popUp_ = new PopUpButton(label);
    popUp_->setMaximumWidth(width);
    setFixedWidth(width);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(popUp_, 0, Qt::AlignTrailing | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The activated signal comes from the user's picks and not from setCurrentIndex(), so
    // display() does not end up in this callback. The item data holds the arrangement's id as
    // text; the empty data of the first item is passed on as no arrangement.
    connect(popUp_, &QComboBox::activated, this, [this](int index) {
        const QString id = popUp_->itemData(index).toString();
        if (choose_) {
            choose_(id.isEmpty() ? std::nullopt : std::optional(QUuid::fromString(id)));
        }
    });
}

void LayoutPicker::display(const std::vector<DisplayArrangement>& arrangements,
                           const std::optional<QUuid>& selected) {
    // Clearing, adding and selecting items move the current index, which would otherwise send
    // change signals to whoever listens to the pop-up.
    const QSignalBlocker blocker(popUp_);
    // Item 0 is "None"; the others follow the arrangements.
    const bool same =
        popUp_->count() == int(arrangements.size()) + 1 &&
        std::ranges::equal(arrangements, std::views::iota(1, popUp_->count()),
                           [this](const DisplayArrangement& arrangement, int index) {
                               // Name and id must both match, in order, so a renamed or moved
                               // arrangement also rebuilds the list. With two arrangements the
                               // count must be 3, and items 1 and 2 are compared with them. An
                               // empty pop-up has a count of 0 and fails the count test, so the
                               // comparison is not run on it.
                               return popUp_->itemText(index) == arrangement.name &&
                                      popUp_->itemData(index).toString() ==
                                          arrangement.id.toString(QUuid::WithoutBraces);
                           });
    if (!same) {
        popUp_->clear();
        popUp_->addItem(localized(UIString::noPortLayout), QString());
        for (const auto& arrangement : arrangements) {
            popUp_->addItem(arrangement.name, arrangement.id.toString(QUuid::WithoutBraces));
        }
    }
    // A selected id that matches no item leaves this at 0: the picker then shows "None", and the
    // stored choice is not touched.
    int current = 0;
    for (int index = 1; selected && index < popUp_->count(); ++index) {
        if (popUp_->itemData(index).toString() == selected->toString(QUuid::WithoutBraces)) {
            current = index;
        }
    }
    if (popUp_->currentIndex() != current) {
        popUp_->setCurrentIndex(current);
    }
    // Nothing to pick from until an arrangement is saved.
    setEnabled(!arrangements.empty());
}

// ---- The group ----

PortLayoutsGroup::PortLayoutsGroup(DeviceArrangements& section, QWidget* parent)
    : QWidget(parent), section_(section) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(lineSpacing);
    QLabel* title = heading(localized(UIString::portLayouts));
    markAsHeading(*title);
    layout->addWidget(title);

    // The callbacks below keep their own copy of the fingerprint but only a reference to the
    // coordinator, which therefore has to outlive the pickers.
    const QString fingerprint = section.fingerprint();
    AutoConnectCoordinator& coordinator = section.coordinator();
    const auto afterChoice = [this] { section_.refresh(); };
    // The picker and its mark are made together or not at all, because refresh() tests only the
    // picker before it uses both.
    if (section.hardware().hasAccelerometer) {
        standPicker_ = new LayoutPicker(
            localized(UIString::standLayout),
            [&coordinator, fingerprint, afterChoice](const std::optional<QUuid>& id) {
                coordinator.setStandArrangement(id, fingerprint);
                afterChoice();
            });
        standMark_ = statusMark(UIString::standDetected);
        layout->addWidget(
            row(new TitleWithMark(plainLabel(localized(UIString::standLayout)), standMark_),
                stretch(), standPicker_));
    }
    for (const USBPort& port : section.hardware().builtInPorts) {
        // The callback keeps the number and not the reference to the port, so it does not depend
        // on the hardware's list staying in place.
        const std::int64_t number = port.number;
        auto* picker =
            new LayoutPicker(port.title(), [&coordinator, fingerprint, number,
                                            afterChoice](const std::optional<QUuid>& id) {
                coordinator.setPortArrangement(id, number, fingerprint);
                afterChoice();
            });
        QWidget* mark = statusMark(UIString::currentPort);
        ports_[number] = {picker, mark};
        layout->addWidget(
            row(new TitleWithMark(plainLabel(port.title()), mark), stretch(), picker));
    }
    help_ = note({});
    layout->addWidget(help_);
    // This comes last because it goes through the finished port rows and reads help_, which holds
    // no valid pointer before the note is made.
    refresh();
}

LayoutPicker* PortLayoutsGroup::portPicker(std::int64_t port) const {
    const auto found = ports_.find(port);
    return found == ports_.end() ? nullptr : found->second.picker;
}

QWidget* PortLayoutsGroup::portMark(std::int64_t port) const {
    const auto found = ports_.find(port);
    return found == ports_.end() ? nullptr : found->second.mark;
}

void PortLayoutsGroup::refresh() {
    const PairedDevice& device = section_.device();
    AutoConnectCoordinator& coordinator = section_.coordinator();
    if (standPicker_) {
        standPicker_->display(device.arrangements, device.standArrangementID);
        showMark(*standMark_, coordinator.standDetected());
    }
    const auto attachment = coordinator.attachment(device);
    // No attachment and an attachment without a known port both give an empty optional, which
    // equals no row's number, so every port mark is hidden. If the port is 2, only the row
    // numbered 2 shows its mark.
    const std::optional<std::int64_t> currentPort = attachment ? attachment->port : std::nullopt;
    for (const auto& [number, row] : ports_) {
        row.picker->display(device.arrangements, portArrangement(device, number));
        showMark(*row.mark, currentPort == number);
    }
    // The empty list is tested first, so a device without arrangements gets that text even on
    // hardware with an accelerometer.
    UIString help = UIString::portLayoutsHelp;
    if (device.arrangements.empty()) {
        help = UIString::portLayoutsEmpty;
    } else if (section_.hardware().hasAccelerometer) {
        help = UIString::standLayoutHelp;
    }
    if (help_->text() != localized(help)) {
        help_->setText(localized(help));
    }
}

} // namespace velmora
