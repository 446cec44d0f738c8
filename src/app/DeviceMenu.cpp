/*
 * Builds the rows through which one paired iPad is connected, switched and given a display
 * arrangement, either directly in a menu or behind a submenu item. The constructor creates the
 * rows once, from the device as it is then; refresh() later changes only their texts, marks,
 * visibility and enabled state, so a newly saved arrangement gets its row only from a new object.
 * A click goes through a handler to the coordinator, whose state the next refresh() reads back.
 * Applying an arrangement ends in a callback that must not rely on this object still existing.
 */
#include "app/DeviceMenu.h"

#include "app/StatusMenuStyle.h"
#include "platform/SidecarClient.h"
#include "ui/Alerts.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QLocale>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace velmora {
namespace {

using namespace MenuRowMetrics;

// A tablet on its side, in the manner of the system's symbol "ipad.landscape".
constexpr char iPadLandscapeSymbol[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)"
    R"(<path fill="#000" fill-rule="evenodd" d="M2.5 3h11A1.5 1.5 0 0 1 15 4.5v7a1.5 1.5 0 0 1-1.5)"
    R"( 1.5h-11A1.5 1.5 0 0 1 1 11.5v-7A1.5 1.5 0 0 1 2.5 3zm0 1a.5.5 0 0 0-.5.5v7a.5.5 0 0 0 .5)"
    R"( .5h11a.5.5 0 0 0 .5-.5v-7a.5.5 0 0 0-.5-.5zm10.25 3.25a.75.75 0 1 1 0 1.5.75.75 0 0 1 0)"
    R"(-1.5z"/></svg>)";

/// The symbol in the text colour of the menu that draws it, and in its highlighted text colour
/// on the highlight of the current item. The colour is read from the menu's palette each time the
/// symbol is drawn, so that a menu left open while the appearance changes shows it in the new one.
/// Each colour is drawn once at each size and kept: the palettes are few.
class MenuSymbolEngine : public QIconEngine {
public:
    // Keeps the pointer, not a copy, so the text must live as long as any engine or clone; the
    // address also serves as part of the cache key.
    explicit MenuSymbolEngine(const char* svg) : svg_(svg) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const QPaintDevice* device = painter->device();
        // The cast is valid only because devType() has just said that the device is a widget. Any
        // other paint device has no palette of its own here, so the application's palette for
        // menus stands in.
        const QPalette palette = device->devType() == QInternal::Widget
                                     ? static_cast<const QWidget*>(device)->palette()
                                     : QApplication::palette("QMenu");
        const int points = std::min(rect.width(), rect.height());
        // The symbol is square: a 20 by 16 rectangle gets a 16-point symbol in its middle, not a
        // stretched one.
        QRect square(0, 0, points, points);
        square.moveCenter(rect.center());
        painter->drawPixmap(square.topLeft(),
                            drawn(points, color(palette, mode), device->devicePixelRatioF()));
    }

    // No paint device is known here, so the menu palette and a pixel ratio of 1 are assumed.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        return drawn(std::min(size.width(), size.height()),
                     color(QApplication::palette("QMenu"), mode), 1);
    }

    QIconEngine* clone() const override { return new MenuSymbolEngine(svg_); }

private:
    static QColor color(const QPalette& palette, QIcon::Mode mode) {
        switch (mode) {
        case QIcon::Active:
        case QIcon::Selected:
            return palette.color(QPalette::HighlightedText);
        case QIcon::Disabled:
            // The disabled group is named outright because color() with a role alone reads the
            // palette's current group, which need not be the disabled one.
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        case QIcon::Normal:
            break;
        }
        return palette.color(QPalette::WindowText);
    }

    // The cache is shared by all engines and never emptied. Everything that changes the pixels has
    // to be in the key: symbol, size, colour and pixel ratio. Opaque black at 16 points on a
    // screen of ratio 2 gives the address followed by "16 4278190080 2"; without the ratio, a
    // pixmap drawn for a screen of ratio 1 would be reused there.
    QPixmap drawn(int points, const QColor& color, double ratio) const {
        static QHash<QString, QPixmap> kept;
        const QString key = QStringLiteral("%1 %2 %3 %4")
                                .arg(quintptr(svg_))
                                .arg(points)
                                .arg(color.rgba())
                                .arg(ratio);
        if (const auto found = kept.constFind(key); found != kept.constEnd()) {
            return *found;
        }
        return *kept.insert(key, tintedSymbol(svg_, points, color, ratio));
    }

    const char* svg_;
};

// QIcon takes ownership of the engine.
QIcon iPadIcon() {
    return QIcon(new MenuSymbolEngine(iPadLandscapeSymbol));
}

void setHidden(const std::vector<QAction*>& items, bool hidden) {
    for (QAction* item : items) {
        item->setVisible(!hidden);
    }
}

/// The saved arrangements that can be chosen now: every one for a device that is not
/// connected, else those that fit the live displays.
std::vector<DisplayArrangement> usableArrangements(const PairedDevice& device, bool connected,
                                                   const std::optional<DisplayLayout>& layout) {
    // With no live displays to compare against, nothing is ruled out: the choice then applies to
    // the next connection.
    if (!connected) {
        return device.arrangements;
    }
    std::vector<DisplayArrangement> usable;
    for (const auto& arrangement : device.arrangements) {
        if (arrangement.layout.isCompatible(layout)) {
            usable.push_back(arrangement);
        }
    }
    return usable;
}

/// `device` with the names of its arrangements as the menu shows them, so that a title of the
/// coordinator's that holds one caps only that name.
PairedDevice withMenuNames(PairedDevice device) {
    // The parameter is a copy, so shortening the names leaves the caller's device and its full
    // names untouched.
    for (DisplayArrangement& arrangement : device.arrangements) {
        arrangement.name = menuName(arrangement.name);
    }
    return device;
}

bool contains(const std::vector<DisplayArrangement>& arrangements, const std::optional<QUuid>& id) {
    return std::ranges::any_of(arrangements,
                               [&](const DisplayArrangement& each) { return each.id == id; });
}

} // namespace

// The type is checked first because toString() would turn an item without data into an empty
// string, which a caller could not tell from a fingerprint.
std::optional<QString> representedFingerprint(const QAction& item) {
    if (item.data().typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return item.data().toString();
}

// The two switch rows are made in the initializer list, before the members declared after them
// exist, so makeSwitchItem() must not touch the arrangement rows or the submenu.
DeviceMenu::DeviceMenu(const PairedDevice& device, AutoConnectCoordinator& coordinator,
                       bool isInline, MenuRequests requests, QObject* parent)
    : QObject(parent),
      command_(new QAction(this)),
      coordinator_(coordinator),
      fingerprint_(device.usbFingerprint),
      requests_(std::move(requests)),
      monitoring_(makeSwitchItem(localized(UIString::autoConnect), &DeviceMenu::toggleMonitoring)),
      dimming_(makeSwitchItem(localized(UIString::dimWhenInactive), &DeviceMenu::toggleDimming)) {
    // From here on a non-null parent_ is what marks the submenu form; inline it stays null.
    if (!isInline) {
        parent_ = new QAction(this);
    }

    auto* separator = new QAction(this);
    separator->setSeparator(true);
    QWidgetAction* heading = makeHeadingItem(UIString::arrangement, UIString::layoutSettings, this);
    heading->setData(fingerprint_);
    connect(heading, &QAction::triggered, this, [this, heading] {
        // A page may be left unset, and calling an empty std::function throws, hence the test.
        if (requests_.layoutSettings) {
            requests_.layoutSettings(representedFingerprint(*heading));
        }
    });
    arrangementHeader_ = {separator, heading};

    // Automatic comes first, then the arrangements in stored order: two saved ones make three
    // choices. With none saved, choices_ stays empty, which refreshArrangementChoices() takes as
    // its sign that the arrange item stands here instead.
    if (!device.arrangements.empty()) {
        addChoice(std::nullopt, localized(UIString::automatic));
        for (const auto& arrangement : device.arrangements) {
            addChoice(arrangement.id, arrangement.name);
        }
    } else {
        auto* arrange = new QAction(localized(UIString::arrangeDisplays), this);
        arrange->setData(fingerprint_);
        connect(arrange, &QAction::triggered, this, [this, arrange] {
            if (requests_.savedLayouts) {
                requests_.savedLayouts(representedFingerprint(*arrange));
            }
        });
        // Placed with the heading so that both are shown and hidden together.
        arrangementHeader_.push_back(arrange);
    }

    connect(command_, &QAction::triggered, this, [this] {
        // The kind is read at the click, not when the connection is made, because refresh()
        // switches it as the device comes and goes.
        if (commandKind_ == Command::disconnect) {
            disconnectDevice();
        } else {
            connectDevice();
        }
    });

    if (parent_) {
        // Like the status menu, the submenu has no state column for its rows to leave room for.
        submenuStyle_ = std::make_unique<StatusMenuStyle>();
        submenu_ = std::make_unique<QMenu>();
        // setStyle() does not take ownership, so submenuStyle_ has to keep the style alive.
        submenu_->setStyle(submenuStyle_.get());
        submenu_->setTitle(menuItemText(menuName(device.displayName)));
        submenu_->addAction(command_);
        submenu_->addSeparator();
        const std::vector<QAction*> rows = rowItems();
        submenu_->addActions(QList<QAction*>(rows.begin(), rows.end()));
        parent_->setMenu(submenu_.get());
        parent_->setIcon(iPadIcon());
    }
    // Sets the numbered title, the command's text and the state of every row, none of which is
    // final before this call.
    refresh();
}

// Members go before the QObject base: first the submenu, then its style, and only then the
// actions, which are children of this object.
DeviceMenu::~DeviceMenu() = default;

// The row can be activated as a menu item or through the switch itself, so both signals lead to
// the same action. clicked() is not emitted by setChecked(), so setting a switch from code does
// not count as a command.
DeviceMenu::Switch DeviceMenu::makeSwitchItem(const QString& title, void (DeviceMenu::*action)()) {
    auto* control = new MenuSwitch;
    auto* row = new MenuControlRow(title, control, deviceRowMinimumWidth);
    auto* item = makeRowItem(title, row, this);
    connect(item, &QAction::triggered, this, action);
    connect(control, &QAbstractButton::clicked, this, action);
    return {item, row};
}

// The row shows the shortened name and is also given the full one. Item and button each pass
// themselves as the sender, and applyArrangement() finds the choice by that pointer.
void DeviceMenu::addChoice(const std::optional<QUuid>& id, const QString& title) {
    const QString shown = menuName(title);
    auto* row = MenuControlRow::makeRadioRow(shown, deviceRowMinimumWidth, title);
    auto* item = makeRowItem(shown, row, this);
    connect(item, &QAction::triggered, this, [this, item] { applyArrangement(item); });
    QAbstractButton* button = &row->control();
    connect(button, &QAbstractButton::clicked, this, [this, button] { applyArrangement(button); });
    choices_.push_back({id, item, row});
}

QString DeviceMenu::title(const PairedDevice& device, const AutoConnectCoordinator& coordinator) {
    return numberedTitle(device, coordinator, device.displayName);
}

QString DeviceMenu::menuTitle(const PairedDevice& device,
                              const AutoConnectCoordinator& coordinator) {
    return numberedTitle(device, coordinator, menuName(device.displayName));
}

// Devices are compared by full name even when a shortened one is to be shown, so both forms of the
// title carry the same number. With paired names "iPad", "Studio", "iPad", the third device is
// second in `same` and gets number 2, while "Studio" stays plain.
QString DeviceMenu::numberedTitle(const PairedDevice& device,
                                  const AutoConnectCoordinator& coordinator, const QString& name) {
    std::vector<QString> same;
    for (const auto& paired : coordinator.pairedDevices()) {
        if (paired.displayName == device.displayName) {
            same.push_back(paired.usbFingerprint);
        }
    }
    const auto position = std::ranges::find(same, device.usbFingerprint);
    // A device that is no longer paired is not found and keeps its plain name.
    if (same.size() < 2 || position == same.end()) {
        return name;
    }
    const auto number = position - same.begin() + 1;
    return localized(
        UIString::numberedDevice,
        {{QStringLiteral("device"), name}, {QStringLiteral("number"), QLocale().toString(number)}});
}

// Returns a copy, or nothing once the device has been forgotten; callers have to handle that case.
std::optional<PairedDevice> DeviceMenu::device() const {
    for (const auto& device : coordinator_.pairedDevices()) {
        if (device.usbFingerprint == fingerprint_) {
            return device;
        }
    }
    return std::nullopt;
}

std::vector<QAction*> DeviceMenu::rowItems() const {
    std::vector<QAction*> items{monitoring_.item, dimming_.item};
    items.insert(items.end(), arrangementHeader_.begin(), arrangementHeader_.end());
    for (const Choice& choice : choices_) {
        items.push_back(choice.item);
    }
    return items;
}

std::vector<QAction*> DeviceMenu::allItems() const {
    if (parent_) {
        return {parent_};
    }
    std::vector<QAction*> items{command_};
    const auto rows = rowItems();
    items.insert(items.end(), rows.begin(), rows.end());
    return items;
}

bool DeviceMenu::isConnected(const PairedDevice& device) const {
    return std::ranges::any_of(coordinator_.connectedDevices(), [&](const auto& connected) {
        return connected.identifier == device.sidecarIdentifier;
    });
}

// Connecting is allowed when the coordinator reports no blocker for this device. Disconnecting
// depends on the coordinator alone: it must be running, have Sidecar available and not be busy.
bool DeviceMenu::commandEnabled(const PairedDevice& device, bool connected) const {
    if (!connected) {
        return !coordinator_.connectBlocker(device);
    }
    return !coordinator_.isStopped() && !coordinator_.sidecar().availabilityError() &&
           !coordinator_.isBusy();
}

void DeviceMenu::refresh() {
    const std::optional<PairedDevice> device = this->device();
    if (!device) {
        // A forgotten device's rows stay hidden until the next rebuild drops them.
        setHidden(allItems(), true);
        return;
    }
    if (parent_) {
        const QString title = menuItemText(menuTitle(*device, coordinator_));
        parent_->setText(title);
        submenu_->setTitle(title);
    }

    const bool connected = isConnected(*device);
    // Kind and text are set from the same value, so a click does what the row says.
    commandKind_ = connected ? Command::disconnect : Command::connect;
    command_->setText(localized(connected ? UIString::disconnect : UIString::connect));
    command_->setEnabled(commandEnabled(*device, connected));

    monitoring_.row->update(device->isMonitored, true);
    dimming_.row->update(device->blankWhenInactive, true);
    refreshArrangementChoices(*device);
}

void DeviceMenu::refreshArrangementChoices(const PairedDevice& device) {
    if (choices_.empty()) {
        // Made without saved arrangements: the arrange-displays item stands in for the choices
        // until the next rebuild lists the arrangements saved since.
        setHidden(arrangementHeader_, !device.arrangements.empty());
        return;
    }
    const bool connected = coordinator_.isConnected(device);
    const std::optional<DisplaySession> session = coordinator_.displaySession(device);
    const std::optional<DisplayLayout> layout =
        session ? std::optional(session->layout) : std::nullopt;
    // The pending id is not tied to a device, so it is heeded only for a connected one; otherwise
    // another iPad's change would disable these rows.
    const std::optional<QUuid> pending =
        connected ? coordinator_.pendingArrangementID() : std::nullopt;
    // An empty result means that Automatic is selected: it equals the empty id of that choice in
    // the comparisons below.
    const std::optional<QUuid> selected = coordinator_.selectedArrangementID(device, layout);
    const std::vector<DisplayArrangement> usable = usableArrangements(device, connected, layout);

    // If a connected iPad has arrangements A and B and only A fits the live displays, the heading,
    // Automatic and A are shown and B is hidden. If neither fits, the whole section goes,
    // Automatic included.
    setHidden(arrangementHeader_, usable.empty());
    for (const Choice& choice : choices_) {
        if (!choice.id) {
            choice.row->setRadioTitle(
                coordinator_.automaticOptionTitle(withMenuNames(device), layout),
                coordinator_.automaticOptionTitle(device, layout));
        }
        const bool visible = !usable.empty() && (!choice.id || contains(usable, choice.id));
        // While an arrangement is being applied only the selected row stays enabled.
        const bool enabled = visible && (!pending || choice.id == selected);
        choice.item->setVisible(visible);
        choice.row->update(visible && choice.id == selected, enabled);
    }
}

void DeviceMenu::connectDevice() {
    coordinator_.connect(fingerprint_);
}

void DeviceMenu::disconnectDevice() {
    coordinator_.disconnect(fingerprint_);
}

// Negating the stored value works for both ways in, whether or not the switch itself was clicked:
// stored true sends false. A forgotten device is left alone.
void DeviceMenu::toggleMonitoring() {
    // The stored value decides, not the switch, which has already flipped.
    if (const auto device = this->device()) {
        coordinator_.setMonitoring(!device->isMonitored, fingerprint_);
    }
}

void DeviceMenu::toggleDimming() {
    if (const auto device = this->device()) {
        coordinator_.setBlankWhenInactive(!device->blankWhenInactive, fingerprint_);
    }
}

bool DeviceMenu::lacksAutomaticSetup(const PairedDevice& device) {
    return device.arrangementIDsByPort.empty() && !device.standArrangementID;
}

void DeviceMenu::applyArrangement(const QObject* sender) {
    const auto choice = std::ranges::find_if(choices_, [&](const Choice& each) {
        return &each.row->control() == sender || each.item == sender;
    });
    // An unknown sender is ignored, and so is a disabled row, such as one waiting while another
    // arrangement is applied.
    if (choice == choices_.end() || !choice->item->isEnabled()) {
        return;
    }
    const std::optional<PairedDevice> device = this->device();
    if (!device) {
        return;
    }
    // Comes before the test for an already selected row, so that choosing Automatic again still
    // opens the settings page.
    if (!choice->id && lacksAutomaticSetup(*device)) {
        // Automatic means nothing yet for this device: show where it is set up, and still
        // choose it.
        for (QObject* menu : choice->item->associatedObjects()) {
            closeMenuChain(qobject_cast<QMenu*>(menu));
        }
        // representedFingerprint() reads the item's data, so the fingerprint has to be stored
        // before the request.
        choice->item->setData(fingerprint_);
        if (requests_.automaticLayoutSettings) {
            requests_.automaticLayoutSettings(representedFingerprint(*choice->item));
        }
    }
    // With A selected, choosing A goes on only if A is also the failed one. Automatic has no id to
    // match, so choosing it again while selected always ends here.
    if (choice->row->isSelected() &&
        (!choice->id || choice->id != coordinator_.failedArrangementID())) {
        // Choosing again only retries an arrangement whose application failed.
        return;
    }
    if (isConnected(*device)) {
        startApplication(*choice);
        return;
    }
    // While disconnected the choice is only recorded, an empty id standing for Automatic; the
    // refresh then moves the radio mark.
    coordinator_.setNextArrangement(choice->id, fingerprint_);
    refresh();
}

// The callback captures guarded pointers and a copy of the alert function, never `choice` or
// requests_, which would dangle once this object is deleted.
void DeviceMenu::startApplication(const Choice& choice) {
    // The application may outlive this menu, which the next opening replaces; its failure is
    // still told.
    QPointer<DeviceMenu> self(this);
    QPointer<QAction> item(choice.item);
    const MenuRequests::Alert alert = requests_.showAlert;
    coordinator_.applyArrangement(
        choice.id, fingerprint_, [self, item, alert](std::optional<ArrangementError> error) {
            if (error) {
                if (item) {
                    // The open menus are closed before the alert, which is modal and returns only
                    // when dismissed.
                    for (QObject* menu : item->associatedObjects()) {
                        closeMenuChain(qobject_cast<QMenu*>(menu));
                    }
                }
                const QString message = localized(UIString::arrangementApplyError);
                const QString information = errorDescription(*error);
                alert ? alert(message, information) : runWarning(message, information);
            }
            // Tested only after the alert, since this object may be deleted while the alert is
            // open. The refresh runs after success as well as failure, to show the resulting
            // selection.
            if (self) {
                self->refresh();
            }
        });
}

} // namespace velmora
