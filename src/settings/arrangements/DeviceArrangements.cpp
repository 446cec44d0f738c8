/*
 * Keeps the section of one paired device in step with the coordinator. It holds a copy of the
 * device and the last measured display layout, and shows them in the heading, the layout choice,
 * the groups, the highlights and an open editor. Changes go the other way, as calls on the
 * coordinator that carry the device's fingerprint. `refresh` updates what is shown, but when the
 * connection or the arrangements differ from those last measured for, it first goes through
 * `refreshLiveLayout`, which measures and calls it again.
 */
#include "settings/arrangements/DeviceArrangements.h"

#include "coordinator/AutoConnectCoordinator.h"
#include "model/ArrangementDraft.h"
#include "settings/arrangements/ArrangementEditor.h"
#include "settings/arrangements/PortLayoutsGroup.h"
#include "settings/arrangements/SavedLayoutsGroup.h"
#include "ui/Accessibility.h"
#include "ui/Labels.h"
#include "ui/Layout.h"
#include "ui/Palette.h"
#include "ui/SettingsHighlight.h"
#include "ui/Symbols.h"
#include "ui/WrappedText.h"

#include <QComboBox>
#include <QPointer>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

constexpr int headingLines = 2;
/// The widest that the pop-up of the arrangement to use grows for a long name.
constexpr int layoutChoiceWidth = 240;
constexpr int headingSymbolSize = 15;
constexpr int headingSymbolSpacing = 5;

// Looks in the device it is given; for the section that is its own copy, as new as the last
// `setDevice`.
bool isSaved(const PairedDevice& device, const QUuid& id) {
    return std::ranges::any_of(device.arrangements,
                               [&](const auto& arrangement) { return arrangement.id == id; });
}

} // namespace

DeviceArrangements::DeviceArrangements(AutoConnectCoordinator& coordinator,
                                       const ArrangementsHardware& hardware, PairedDevice device,
                                       QWidget* parent)
    : QWidget(parent),
      coordinator_(coordinator),
      hardware_(hardware),
      device_(std::move(device)),
      editing_(*this, [this](const DisplayArrangement& arrangement,
                             QWidget* parent) { return makeEditor(arrangement, parent); }),
      deleting_(*this, [this](const DisplayArrangement& arrangement,
                              QWidget* parent) { return makeDeleteAlert(arrangement, parent); }),
      applyError_(*this, [](const QString& message, QWidget* parent) -> QDialog* {
          return makeAlert(
              parent, {.title = localized(UIString::arrangementApplyError), .message = message});
      }) {
    // The parameter has been moved from by now, so the body reads `device_`.
    setObjectName(device_.usbFingerprint);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(spacing);

    heading_ =
        new WrappedText(device_.displayName, velmora::font(TextStyle::headline), headingLines);
    markAsHeading(*heading_);
    auto* symbol = new SymbolView(QStringLiteral("ipad.landscape"), headingSymbolSize);
    symbol->setColor(PaletteColor(labelColor));
    // As tall as one line of the heading. With the top alignment below, the symbol stays beside
    // the first line when a long name wraps to a second.
    symbol->setFrameSize({headingSymbolSize + 4, heading_->fontMetrics().height()});
    auto* headingRow = row(Stack{.spacing = headingSymbolSpacing}, symbol, heading_);
    stackLayout(*headingRow).setAlignment(symbol, Qt::AlignTop);
    layout_->addWidget(headingRow);

    savedLayouts_ = new SavedLayoutsGroup(*this);
    savedBlock_ = groupBox(savedLayouts_);
    savedHighlight_ = new SettingsHighlight(*savedBlock_);
    layout_->addWidget(savedBlock_);

    // On a Mac with neither ports nor a stand sensor this group is not made, so later code tests
    // `portLayouts_` and `portHighlight_` before using them.
    if (hardware_.hasPortsOrStand()) {
        portLayouts_ = new PortLayoutsGroup(*this);
        portBlock_ = groupBox(portLayouts_);
        portHighlight_ = new SettingsHighlight(*portBlock_);
        layout_->addWidget(portBlock_);
    }

    // Once a closed sheet or alert has cleared its value, the section shows what it left.
    editing_.onDismiss = [this] { refresh(); };
    deleting_.onDismiss = [this] { refresh(); };
    applyError_.onDismiss = [this] { refresh(); };

    // Recorded before the first `refresh`, which would otherwise see a difference and measure at
    // once, even in the middle of a switch.
    wasConnected_ = isConnected();
    measuredFor_ = device_.arrangements;
    // The first measurement waits for a switch already under way to end.
    if (!coordinator_.pendingArrangementID()) {
        refreshLiveLayout();
    }
    refresh();
}

DeviceArrangements::~DeviceArrangements() {
    // The sheets and alerts go first, while what they show still exists.
    editing_.clear();
    deleting_.clear();
    applyError_.clear();
}

bool DeviceArrangements::isConnected() const {
    return coordinator_.isConnected(device_);
}

// The coordinator's pending switch is asked for without naming a device, so a section whose iPad
// is not connected answers none even while a switch runs.
std::optional<QUuid> DeviceArrangements::pendingArrangementID() const {
    return isConnected() ? coordinator_.pendingArrangementID() : std::nullopt;
}

void DeviceArrangements::setDevice(const PairedDevice& device) {
    // The old arrangements need no comparing here: `refresh` checks the new ones against
    // `measuredFor_`.
    device_ = device;
    refresh();
}

void DeviceArrangements::refresh() {
    // The live displays are measured again when the iPad comes or goes, or its arrangements
    // change; the measurement itself reads the displays and writes nothing.
    const bool connected = isConnected();
    // When an iPad connects, `wasConnected_` is false and `connected` true, so the displays are
    // measured first. `refreshLiveLayout` then calls back here, finds both values equal and goes
    // on to the widgets. If the values were not stored before that call, the two methods would
    // call each other without end.
    if (connected != wasConnected_ || device_.arrangements != measuredFor_) {
        wasConnected_ = connected;
        measuredFor_ = device_.arrangements;
        refreshLiveLayout();
        return;
    }
    heading_->setText(device_.displayName);
    // Comes before `showHighlights`, which reads the layout choice and the highlight that this
    // call may create or drop.
    showLayoutChoice();
    savedLayouts_->refresh();
    if (portLayouts_) {
        portLayouts_->refresh();
    }
    showHighlights();
    followInEditor();
}

void DeviceArrangements::setFocusTarget(const std::optional<SettingsTarget>& target) {
    // Kept, because a later `refresh` may add or remove the layout choice and so move the
    // highlight to another block.
    focusTarget_ = target;
    showHighlights();
}

void DeviceArrangements::pendingArrangementChanged() {
    // The end of a switch moves the displays: what the section shows is measured again.
    if (!coordinator_.pendingArrangementID()) {
        refreshLiveLayout();
    } else {
        // While a switch is under way the last measured layout stays; the refresh disables the
        // layout choice if this iPad is connected.
        refresh();
    }
}

// Without a display session the live layout becomes empty, and while the iPad is connected that
// makes the automatic option unusable. Both comparison values are stored before `refresh` runs, so
// it does not measure again.
void DeviceArrangements::refreshLiveLayout() {
    const auto session = coordinator_.displaySession(device_);
    liveLayout_ = session ? std::optional(session->layout) : std::nullopt;
    wasConnected_ = isConnected();
    measuredFor_ = device_.arrangements;
    refresh();
}

// ---- Choosing ----

void DeviceArrangements::selectArrangement(const std::optional<QUuid>& id) {
    // No id stands for the automatic choice. With the iPad away the choice is only noted for its
    // next connection; with it connected the displays are switched now.
    if (!isConnected()) {
        coordinator_.setNextArrangement(id, fingerprint());
        refresh();
        return;
    }
    if (coordinator_.pendingArrangementID()) {
        // A choice made during a switch is dropped, not queued.
        return;
    }
    // The section may be gone when the displays have moved.
    coordinator_.applyArrangement(
        id, fingerprint(), [section = QPointer(this)](std::optional<ArrangementError> error) {
            if (section) {
                section->applied(error);
            }
        });
    // Shows the state the coordinator is in now, without waiting for the outcome, which `applied`
    // receives.
    refresh();
}

void DeviceArrangements::applied(std::optional<ArrangementError> error) {
    // On success the end of the switch measures the displays again.
    if (!error) {
        return;
    }
    applyError_.set(errorDescription(*error));
    // After a failure too, the section should show how the displays really stand, not the layout
    // that was asked for.
    refreshLiveLayout();
}

// ---- The layout choice ----

void DeviceArrangements::showLayoutChoice() {
    // With nothing saved there is nothing to choose between, so the whole choice goes, and it is
    // built anew when an arrangement appears.
    if (device_.arrangements.empty()) {
        if (layoutChoice_) {
            // Its picker may be the control that is being used right now.
            layoutChoice_->hide();
            layoutChoice_->deleteLater();
            // Cleared at once, although the widget lives on until the event loop deletes it:
            // `showHighlights`, later in the same refresh, tests both pointers.
            layoutChoice_ = nullptr;
            layoutChoiceHighlight_ = nullptr;
        }
        return;
    }
    if (!layoutChoice_) {
        layoutChoice_ = new LayoutChoice(layoutChoiceFields());
        // A long name is shortened in the pop-up instead of widening the pane.
        layoutChoice_->picker().setMaximumWidth(layoutChoiceWidth);
        layoutChoiceHighlight_ = new SettingsHighlight(*layoutChoice_);
        // Index 0 is the heading row, so the choice goes between it and the saved arrangements
        // however late it is made.
        layout_->insertWidget(1, layoutChoice_);
    } else {
        layoutChoice_->refresh();
    }
    // Follows the building or refreshing of the choice, because it pairs the rows of the pop-up
    // with the current options by index.
    disableUnusableOptions();
    layoutChoice_->setEnabled(!pendingArrangementID());
}

DeviceArrangements::LayoutChoice::Fields DeviceArrangements::layoutChoiceFields() {
    // Apart from the two titles these are functions, so each call reads `device_` and
    // `liveLayout_` as they are then, not as they were when the choice was built.
    return {
        .title = UIString::layoutToUse,
        .help = [this] { return layoutChoiceHelp(); },
        .selection = [this] { return coordinator_.selectedArrangementID(device_, liveLayout_); },
        .select = [this](const std::optional<QUuid>& id) { selectArrangement(id); },
        .resetTitle = UIString::resetLayoutOnDisconnect,
        .reset = [this] { return device_.resetLayoutOnDisconnect; },
        .setReset =
            [this](bool reset) { coordinator_.setResetLayoutOnDisconnect(reset, fingerprint()); },
        .options = [this] { return layoutChoiceOptions(); },
    };
}

UIString DeviceArrangements::layoutChoiceHelp() const {
    // Without ports or a stand the help is the same whatever is selected. Otherwise it depends on
    // whether an arrangement has been picked by hand.
    if (!hardware_.hasPortsOrStand()) {
        return UIString::automaticLayoutFallback;
    }
    if (!coordinator_.selectedArrangementID(device_, liveLayout_)) {
        return UIString::automaticLayoutHelp;
    }
    return UIString::manualLayoutHelp;
}

std::vector<DeviceArrangements::LayoutChoice::Option>
DeviceArrangements::layoutChoiceOptions() const {
    std::vector<LayoutChoice::Option> options;
    // The automatic option comes first and has no id, so two saved arrangements give three rows,
    // and row 1 is the first saved one.
    options.push_back({coordinator_.automaticOptionTitle(device_, liveLayout_), std::nullopt});
    for (const auto& arrangement : device_.arrangements) {
        options.push_back({arrangement.name, arrangement.id});
    }
    return options;
}

void DeviceArrangements::disableUnusableOptions() {
    auto* model = qobject_cast<QStandardItemModel*>(layoutChoice_->picker().model());
    // A pop-up with another kind of model keeps all its options enabled.
    if (!model) {
        return;
    }
    const bool connected = isConnected();
    const auto& options = layoutChoice_->options();
    for (std::size_t index = 0; index < options.size(); ++index) {
        QStandardItem* item = model->item(int(index));
        if (!item) {
            continue;
        }
        bool usable = true;
        // With the iPad away each option stays usable, since choosing one only sets the next
        // connection. When it is connected, the automatic option needs a measured layout, and a
        // saved one must still be among the device's arrangements and be compatible with the live
        // layout.
        if (connected) {
            const auto& id = options[index].value;
            if (!id) {
                usable = liveLayout_.has_value();
            } else {
                const auto found =
                    std::ranges::find(device_.arrangements, *id, &DisplayArrangement::id);
                usable =
                    found != device_.arrangements.end() && found->layout.isCompatible(liveLayout_);
            }
        }
        if (item->isEnabled() != usable) {
            item->setEnabled(usable);
        }
    }
}

// ---- Highlights ----

void DeviceArrangements::showHighlights() {
    // Both the kind and the fingerprint must match, so a target that names another iPad leaves
    // this section unlit.
    const auto targets = [this](SettingsTarget::Kind kind) {
        return focusTarget_ && focusTarget_->kind == kind &&
               focusTarget_->fingerprint == fingerprint();
    };
    const bool deviceTargeted = targets(SettingsTarget::Kind::device);
    if (layoutChoiceHighlight_) {
        layoutChoiceHighlight_->setActive(deviceTargeted);
    }
    // Without a layout choice the device's saved arrangements stand for it.
    savedHighlight_->setActive(targets(SettingsTarget::Kind::savedLayouts) ||
                               (deviceTargeted && !layoutChoice_));
    if (portHighlight_) {
        portHighlight_->setActive(targets(SettingsTarget::Kind::automaticLayout));
    }
}

// ---- New, edit and delete ----

void DeviceArrangements::newArrangement() {
    // Measured first, so that the editor opens with the displays as they are now.
    refreshLiveLayout();
    const auto layout = coordinator_.layoutForNewArrangement(device_);
    if (!layout) {
        // With no layout to start from, a message appears in place of the editor.
        applyError_.set(localized(UIString::arrangementExtend));
        return;
    }
    // A new id and an empty name; the coordinator learns of the arrangement only when the editor's
    // Save hands it over.
    edit({QUuid::createUuid(), QString(), *layout});
}

QDialog* DeviceArrangements::makeEditor(const DisplayArrangement& arrangement, QWidget* parent) {
    // The sheet gets its own copies of the device and the live layout, which `followInEditor`
    // renews while it is open. Save reaches the section through a guarded pointer, so it does
    // nothing once the section is gone.
    return ArrangementEditor::makeSheet(
        {.device = device_,
         .draft = ArrangementDraft(arrangement, device_.arrangements),
         .isConnected = isConnected(),
         .liveLayout = liveLayout_,
         .onSave =
             [section = QPointer(this)](const DisplayArrangement& edited) {
                 if (section) {
                     section->coordinator_.saveArrangement(edited, section->fingerprint());
                 }
             }},
        parent);
}

void DeviceArrangements::followInEditor() {
    // There is a dialog only while a sheet is open, so most refreshes may end here. The calls
    // below leave the user's draft alone.
    QDialog* sheet = editing_.dialog();
    ArrangementEditor* editor = sheet ? ArrangementEditor::in(*sheet) : nullptr;
    if (!editor) {
        return;
    }
    editor->setDevice(device_);
    editor->setLiveState(isConnected(), liveLayout_);
}

QDialog* DeviceArrangements::makeDeleteAlert(const DisplayArrangement& arrangement,
                                             QWidget* parent) {
    // Copied, because the button's action runs later, when the `arrangement` reference may no
    // longer be valid.
    const QUuid id = arrangement.id;
    return makeAlert(
        parent,
        {.title =
             localized(UIString::removeArrangement, {{QStringLiteral("name"), arrangement.name}}),
         .buttons = {{localized(UIString::deleteArrangement), AlertButton::Role::destructive,
                      [this, id] {
                          // Gone meanwhile, it is gone already.
                          if (isSaved(device_, id)) {
                              coordinator_.deleteArrangement(id, fingerprint());
                          }
                      }},
                     {localized(UIString::cancel), AlertButton::Role::cancel, nullptr}}});
}

} // namespace velmora
