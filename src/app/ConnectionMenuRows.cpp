/*
 * Turns the coordinator's state into rows of the status menu: a status line or a retry item in its
 * place, a pairing row, a VPN warning and the menus of the paired devices. One device may be
 * singled out as the inline one, whose rows stand apart from the others and whose name can take
 * over the status title. The rows are placed once in a menu, with two separators as fixed anchors;
 * each later update either refreshes the device menus or swaps them between those anchors. Updates
 * also work before the rows are in a menu, but then build no device menus.
 */
#include "app/ConnectionMenuRows.h"

#include "app/PowerModeMenu.h"
#include "app/StatusIcon.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <utility>

namespace velmora {
namespace {

constexpr int warningInsetX = 14;
constexpr int warningInsetY = 4;
constexpr int headerInsetY = 4;

/// A row that only shows `text`: in `color` whatever the item's enabling, else in the palette's
/// secondary text colour.
QWidgetAction* makeLabelItem(const QString& text, const QFont& font,
                             const std::optional<QColor>& color, QMargins insets, QObject* parent) {
    auto* item = new QWidgetAction(parent);
    // The label draws the row, but the action carries the text too: update() reads the warning's
    // text back from it.
    item->setText(menuItemText(text));
    auto* view = new QWidget;
    auto* label = new QLabel(view);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setText(text);
    if (color) {
        QPalette palette = label->palette();
        // The item is disabled below, so without the Disabled group the colour would give way to
        // the palette's grey.
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::WindowText, *color);
        }
        label->setPalette(palette);
    } else {
        label->setForegroundRole(QPalette::PlaceholderText);
    }
    auto* layout = new QHBoxLayout(view);
    layout->setContentsMargins(insets);
    layout->addWidget(label);
    view->setAccessibleName(text);
    // The action takes ownership of the view, and the label and layout go with it.
    item->setDefaultWidget(view);
    item->setEnabled(false);
    return item;
}

// The first menu that the item has been added to, or null while it is in none, as before
// install().
QMenu* menuHolding(const QAction& item) {
    for (QObject* object : item.associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(object)) {
            return menu;
        }
    }
    return nullptr;
}

QAction* makeSeparator(QObject* parent) {
    auto* separator = new QAction(parent);
    separator->setSeparator(true);
    return separator;
}

// Compares only which case the status holds, never what the case carries, such as a device name.
bool isOneOf(const AppStatus& status, std::initializer_list<std::size_t> cases) {
    return std::ranges::find(cases, status.value.index()) != cases.end();
}

// The position of a case in the status variant, asked of a default-constructed value, so that
// reordering the cases needs no change here. It requires T to be default-constructible.
template <typename T>
constexpr std::size_t caseIndex() {
    return AppStatus(T{}).value.index();
}

// The cases in which the title shrinks to the inline device's name and the status text moves to
// the detail line. statusTitle() and statusDetail() both ask this; if they disagreed, the status
// text would be lost or shown twice.
bool namesInlineDevice(const AppStatus& status) {
    return isOneOf(status,
                   {caseIndex<AppStatus::WaitingForSidecar>(),
                    caseIndex<AppStatus::AutoConnectOff>(), caseIndex<AppStatus::WaitingForUSB>()});
}

/// `status` with the device's name in it as the menu shows names, so that only the name is cut
/// short in the row and never the words around it.
AppStatus withMenuNames(AppStatus status) {
    std::visit(
        [](auto& value) {
            // Cases without a device member pass through unchanged. The status was taken by value,
            // so the caller keeps the full name.
            if constexpr (requires { value.device; }) {
                value.device = menuName(value.device);
            }
        },
        status.value);
    return status;
}

} // namespace

ConnectionMenuRows::ConnectionMenuRows(AutoConnectCoordinator& coordinator, MenuRequests requests,
                                       QObject* parent)
    : QObject(parent),
      coordinator_(coordinator),
      requests_(std::move(requests)),
      statusItem_(new QWidgetAction(this)),
      statusRow_(new ConnectionStatusRow),
      retryItem_(new QAction(this)),
      pairIPad_(new QAction(localized(UIString::pairMenu), this)),
      warning_(makeLabelItem(localized(UIString::vpnWarning), menuFont(),
                             StatusIcon::warningColor(),
                             {warningInsetX, warningInsetY, warningInsetX, warningInsetY}, this)),
      deviceSeparator_(makeSeparator(this)),
      otherDevicesSeparator_(makeSeparator(this)) {
    statusRow_->setMenuItem(statusItem_);
    statusItem_->setDefaultWidget(statusRow_);
    connect(statusItem_, &QAction::triggered, this, [this] {
        if (requests_.deviceSettings) {
            requests_.deviceSettings(representedFingerprint(*statusItem_));
        }
    });
    connect(retryItem_, &QAction::triggered, this, &ConnectionMenuRows::retry);
    connect(pairIPad_, &QAction::triggered, this, [this] {
        if (requests_.deviceSettings) {
            requests_.deviceSettings(representedFingerprint(*pairIPad_));
        }
    });

    QFont headerFont = menuFont();
    headerFont.setBold(true);
    otherDevicesHeader_ = makeLabelItem(
        localized(UIString::otherDevices), headerFont, std::nullopt,
        {MenuRowMetrics::edgeInset, headerInsetY, MenuRowMetrics::edgeInset, headerInsetY}, this);
    // Comes last because it touches the items made above. The rows are in no menu yet, so this
    // only fills in the status and the visibilities, with the VPN taken as off.
    update(false);
}

ConnectionMenuRows::~ConnectionMenuRows() {
    // At shutdown no click is under way, and no event loop may run again to delete them later.
    for (auto& menu : deviceMenus_) {
        // Releasing first bypasses the pointer's own deleter, so the menu goes at once, and the
        // emptied pointer has nothing left to delete.
        delete menu.release();
    }
}

// Borrowed pointers in the order of the paired devices, good until insertDeviceMenus() next
// replaces the menus.
std::vector<DeviceMenu*> ConnectionMenuRows::deviceMenus() const {
    std::vector<DeviceMenu*> menus;
    for (const auto& menu : deviceMenus_) {
        menus.push_back(menu.get());
    }
    return menus;
}

// Both separators must be in the menu before insertDeviceMenus() runs, since it places rows
// relative to them. The power rows lie between the two, below the inline device and above the
// others.
void ConnectionMenuRows::install(QMenu& menu, PowerModeMenu* powerModeMenu) {
    menu.addAction(deviceSeparator_);
    if (powerModeMenu) {
        menu.addAction(powerModeMenu->header());
        for (const auto& choice : powerModeMenu->choices()) {
            menu.addAction(choice.item);
        }
        menu.addAction(makeSeparator(&menu));
    }
    menu.addAction(otherDevicesSeparator_);
    const auto inlined = inlineDevice();
    insertDeviceMenus(menu, inlined ? std::optional(inlined->usbFingerprint) : std::nullopt);
}

// Picks the device that gets the prominent place. A sole paired device has it even when
// unattached. Among several, a connected one wins, then the attached one that the status is about,
// then the one attached first; with none connected or attached there is no inline device.
std::optional<PairedDevice> ConnectionMenuRows::inlineDevice() const {
    const auto& paired = coordinator_.pairedDevices();
    if (paired.size() < 2) {
        return paired.empty() ? std::nullopt : std::optional(paired.front());
    }
    for (const auto& device : paired) {
        if (coordinator_.isConnected(device)) {
            return device;
        }
    }
    std::vector<PairedDevice> attached;
    std::ranges::copy_if(paired, std::back_inserter(attached), [&](const PairedDevice& device) {
        return coordinator_.isAttached(device);
    });
    if (attached.empty()) {
        return std::nullopt;
    }
    // The status may be about a device that is not attached; the search then finds nothing and the
    // attachment order decides.
    if (const auto statusDevice = coordinator_.statusDeviceID()) {
        for (const auto& device : attached) {
            if (device.usbFingerprint == *statusDevice) {
                return device;
            }
        }
    }
    // The one attached first; a device attached twice or not at all has no order of its own.
    auto best = attached.begin();
    auto bestOrder = coordinator_.attachment(*best);
    // With A lacking an order, B at 7 and C at 3, B replaces A because A has none, then C replaces
    // B because 3 is less than 7. If none has an order, the first in pairing order stays.
    for (auto device = std::next(attached.begin()); device != attached.end(); ++device) {
        const auto order = coordinator_.attachment(*device);
        if (order && (!bestOrder || order->attachmentOrder < bestOrder->attachmentOrder)) {
            best = device;
            bestOrder = order;
        }
    }
    return *best;
}

// Expects the rows of earlier device menus to be out of the menu already. Remembers the inline
// device so that deviceMenusOutdated() can tell when the layout no longer fits.
void ConnectionMenuRows::insertDeviceMenus(QMenu& menu, const std::optional<QString>& inlineID) {
    const auto& paired = coordinator_.pairedDevices();
    inlineDeviceID_ = inlineID;
    deviceSeparator_->setVisible(!paired.empty());
    // With A and B paired and A inline, A goes above the first separator, and B goes under the
    // header above the second. Without an inline device both go above the first, and the header
    // and second separator are not shown.
    const bool grouped = paired.size() < 2 || !inlineID;
    otherDevicesSeparator_->setVisible(!grouped);
    if (inlineID && paired.size() > 1) {
        menu.insertAction(otherDevicesSeparator_, otherDevicesHeader_);
    }

    std::vector<DeviceMenuPointer> menus;
    for (const auto& device : paired) {
        const bool isInline = inlineID == device.usbFingerprint;
        DeviceMenuPointer deviceMenu(new DeviceMenu(device, coordinator_, isInline, requests_));
        QAction* anchor = grouped || isInline ? deviceSeparator_ : otherDevicesSeparator_;
        for (QAction* item : deviceMenu->allItems()) {
            // Each item lands directly before the fixed anchor and so after those inserted
            // earlier, which keeps the pairing order and leaves the header on top of its group.
            menu.insertAction(anchor, item);
        }
        menus.push_back(std::move(deviceMenu));
    }
    deviceMenus_ = std::move(menus);
}

std::vector<QAction*> ConnectionMenuRows::deviceMenuItems() const {
    std::vector<QAction*> items;
    for (const auto& menu : deviceMenus_) {
        const auto own = menu->allItems();
        items.insert(items.end(), own.begin(), own.end());
    }
    return items;
}

// The menus are rebuilt when the inline device changes or the fingerprints differ in number,
// identity or order: A, B becoming B, A counts. For other changes update() only refreshes them.
bool ConnectionMenuRows::deviceMenusOutdated(
    const std::optional<PairedDevice>& inlineDevice) const {
    const std::optional<QString> inlineID =
        inlineDevice ? std::optional(inlineDevice->usbFingerprint) : std::nullopt;
    if (inlineDeviceID_ != inlineID) {
        return true;
    }
    const auto& paired = coordinator_.pairedDevices();
    return !std::ranges::equal(deviceMenus_, paired, {}, &DeviceMenu::fingerprint,
                               &PairedDevice::usbFingerprint);
}

void ConnectionMenuRows::rebuildDeviceMenus(QMenu& menu,
                                            const std::optional<PairedDevice>& inlineDevice) {
    for (QAction* item : deviceMenuItems()) {
        // Removing an action does not delete it; it stays with its device menu until
        // insertDeviceMenus() replaces that menu.
        menu.removeAction(item);
    }
    // Taken out first, so that it is never in the menu twice.
    menu.removeAction(otherDevicesHeader_);
    insertDeviceMenus(menu,
                      inlineDevice ? std::optional(inlineDevice->usbFingerprint) : std::nullopt);
}

void ConnectionMenuRows::update(bool vpnActive) {
    // Determined once and passed on, so that the device menus, title, detail and click target
    // agree on the same device.
    const std::optional<PairedDevice> inlined = inlineDevice();
    QMenu* menu = menuHolding(*deviceSeparator_);
    if (menu && deviceMenusOutdated(inlined)) {
        rebuildDeviceMenus(*menu, inlined);
    } else {
        for (const auto& deviceMenu : deviceMenus_) {
            deviceMenu->refresh();
        }
    }

    const AppStatus status = coordinator_.status();
    const QString title = statusTitle(status, inlined, &DeviceMenu::title);
    // The full title goes into the description and along with the row; this one, with names as the
    // menu shows them, is what the row displays.
    const QString shownTitle = statusTitle(withMenuNames(status), inlined, &DeviceMenu::menuTitle);
    const std::optional<QString> detail = statusDetail(status, inlined);

    pairIPad_->setVisible(!pairRowHidden());
    warning_->setVisible(coordinator_.showsVPNWarning(vpnActive));

    QStringList lines{title};
    if (detail) {
        lines.push_back(*detail);
    }
    if (showsWarning()) {
        // The action's text has its ampersands doubled for the menu; the description is plain
        // text, so "A && B" becomes "A & B" again.
        lines.push_back(warning_->text().replace(QStringLiteral("&&"), QStringLiteral("&")));
    }
    statusDescription_ = lines.join(QLatin1Char('\n'));

    const bool several = coordinator_.pairedDevices().size() >= 2;
    // A click on the status line opens the settings of this device. With several paired it is the
    // inline one, whose name the title may show, rather than the coordinator's choice.
    const std::optional<QString> represented =
        several && inlined ? std::optional(inlined->usbFingerprint) : coordinator_.statusDeviceID();
    updateStatusLine(title, shownTitle, detail, represented);
}

// The status's own text stands unless several devices are paired and one is inline. The status and
// `deviceTitle` must use the same form of names, both full or both for the menu.
QString ConnectionMenuRows::statusTitle(const AppStatus& status,
                                        const std::optional<PairedDevice>& inlined,
                                        DeviceTitle deviceTitle) const {
    const QString text = status.text();
    if (coordinator_.pairedDevices().size() < 2 || !inlined) {
        return text;
    }
    const QString device = deviceTitle(*inlined, coordinator_);
    // The retry item has no detail line, so a paused status puts the device and the status text
    // together in the title.
    if (status.is<AppStatus::Paused>()) {
        return localized(UIString::statusWithDetail,
                         {{QStringLiteral("status"), device}, {QStringLiteral("detail"), text}});
    }
    if (namesInlineDevice(status)) {
        return device;
    }
    if (status.is<AppStatus::Connected>()) {
        return localized(UIString::connected, {{QStringLiteral("device"), device}});
    }
    return text;
}

std::optional<QString>
ConnectionMenuRows::statusDetail(const AppStatus& status,
                                 const std::optional<PairedDevice>& inlined) const {
    if (status.is<AppStatus::NoPairedDevices>()) {
        return coordinator_.awaitsFirstPairing()
                   ? localized(UIString::unlockToPair)
                   : localized(UIString::manualPairHint,
                               {{QStringLiteral("action"), pairIPad_->text()}});
    }
    // Matches the case where statusTitle() returned the bare device name, so the status that it
    // left out appears here.
    if (coordinator_.pairedDevices().size() >= 2 && inlined && namesInlineDevice(status)) {
        return coordinator_.statusText(*inlined);
    }
    return std::nullopt;
}

// Ambiguous or unreadable devices always show the row. When ready or waiting for Sidecar, it hides
// while the first pairing is awaited or has a confirmed ID; in other states it is hidden.
bool ConnectionMenuRows::pairRowHidden() const {
    const PairingState state = coordinator_.pairingState();
    if (state.is<PairingState::MultipleIPads>() || state.is<PairingState::UnreadableIdentity>()) {
        return false;
    }
    if (state.is<PairingState::Ready>() || state.is<PairingState::WaitingForSidecar>()) {
        const auto& first = coordinator_.firstPairing();
        return coordinator_.awaitsFirstPairing() || (first && first->confirmedID);
    }
    return true;
}

void ConnectionMenuRows::updateStatusLine(const QString& title, const QString& shownTitle,
                                          const std::optional<QString>& detail,
                                          const std::optional<QString>& statusDevice) {
    // While paused, only the retry item is brought up to date. The ordinary status item is
    // refilled below before it returns to the menu, so it does not reappear with old content.
    if (const auto paused = coordinator_.pausedDevice()) {
        retryItem_->setText(
            menuItemText(localized(UIString::retryMenu, {{QStringLiteral("status"), shownTitle}})));
        retryItem_->setData(paused->usbFingerprint);
        showStatusLine(true);
        return;
    }
    statusItem_->setText(menuItemText(shownTitle));
    statusItem_->setData(statusDevice ? QVariant(*statusDevice) : QVariant());
    statusRow_->update(shownTitle, detail, StatusIcon::style(coordinator_.status(), showsWarning()),
                       title);
    showStatusLine(false);
}

void ConnectionMenuRows::showStatusLine(bool retry) {
    if (pausedRetry_ == retry) {
        return;
    }
    // status() follows pausedRetry_, so the item now in the menu must be fetched before the flag
    // changes.
    QAction* shown = status();
    pausedRetry_ = retry;
    if (QMenu* menu = menuHolding(*shown)) {
        // The new item goes in before the old one leaves, because the old one marks the place. In
        // no menu, the flag alone changes.
        menu->insertAction(shown, status());
        menu->removeAction(shown);
    }
}

void ConnectionMenuRows::retry() {
    const auto paused = coordinator_.pausedDevice();
    if (!paused) {
        return;
    }
    // The pause may have ended or passed to another device since the item was filled in. If it
    // offers A but B is now paused, the click does nothing.
    if (representedFingerprint(*retryItem_) == paused->usbFingerprint) {
        coordinator_.retryConnection(paused->usbFingerprint);
    }
}

} // namespace velmora
