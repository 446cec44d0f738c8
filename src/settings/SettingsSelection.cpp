/*
 * Describes the panes and keeps the state that the settings window shares: services, selected pane
 * and pending focus request. Each setter stores the new value before it signals, and stays silent
 * when nothing changed, so listeners can read the state back from the object. Changing the pane
 * clears the focus request first, which is why selecting a pane together with a target must set
 * the pane before the target. New services may in turn force a change of pane.
 */
#include "settings/SettingsSelection.h"

#include "model/UIString.h"

#include <algorithm>

namespace velmora {

const std::vector<SettingsPaneKind>& allSettingsPanes() {
    static const std::vector<SettingsPaneKind> panes{
        SettingsPaneKind::general, SettingsPaneKind::devices, SettingsPaneKind::arrangements,
        SettingsPaneKind::dimming, SettingsPaneKind::about};
    return panes;
}

QString paneTitle(SettingsPaneKind pane) {
    switch (pane) {
    case SettingsPaneKind::general:
        return localized(UIString::general);
    case SettingsPaneKind::devices:
        return localized(UIString::devices);
    case SettingsPaneKind::arrangements:
        return localized(UIString::arrangements);
    case SettingsPaneKind::dimming:
        return localized(UIString::displayDimming);
    case SettingsPaneKind::about:
        return localized(UIString::about);
    }
    return {};
}

QString paneSymbol(SettingsPaneKind pane) {
    switch (pane) {
    case SettingsPaneKind::general:
        return QStringLiteral("gear");
    case SettingsPaneKind::devices:
        return QStringLiteral("ipad.landscape");
    case SettingsPaneKind::arrangements:
        return QStringLiteral("rectangle.on.rectangle");
    case SettingsPaneKind::dimming:
        return QStringLiteral("sun.max.fill");
    case SettingsPaneKind::about:
        return QStringLiteral("info.circle");
    }
    return {};
}

SystemColor paneTileColor(SettingsPaneKind pane) {
    switch (pane) {
    case SettingsPaneKind::general:
    case SettingsPaneKind::about:
        return SystemColor::gray;
    case SettingsPaneKind::devices:
    case SettingsPaneKind::dimming:
        return SystemColor::blue;
    case SettingsPaneKind::arrangements:
        return SystemColor::indigo;
    }
    return SystemColor::gray;
}

bool needsServices(SettingsPaneKind pane) {
    return pane != SettingsPaneKind::about;
}

bool SettingsTarget::operator==(const SettingsTarget& other) const {
    if (kind != other.kind) {
        return false;
    }
    // The fingerprint does not count for the menu-bar icon, whatever it holds.
    return kind == Kind::menuBarIcon || fingerprint == other.fingerprint;
}

std::size_t qHash(const SettingsTarget& target, std::size_t seed) noexcept {
    seed = qHashMulti(seed, static_cast<int>(target.kind));
    // Leaves the fingerprint out just where equality ignores it, so that equal targets have equal
    // hashes.
    if (target.namesDevice()) {
        seed = qHashMulti(seed, target.fingerprint);
    }
    return seed;
}

SettingsFocusRequest SettingsFocusRequest::make(SettingsTarget target) {
    // Equality of requests includes the id, so a second request for the same target differs from
    // the first and setFocus does not drop it as unchanged.
    return {std::move(target), QUuid::createUuid()};
}

SettingsSelection::SettingsSelection(QObject* parent) : QObject(parent) {}

void SettingsSelection::setPane(Pane pane) {
    if (pane == pane_) {
        return;
    }
    // Stored before the focus is cleared, so a listener to focusChanged already reads the new
    // pane, although paneChanged follows only afterwards.
    pane_ = pane;
    // The request belonged to the pane that was shown.
    setFocus(std::nullopt);
    emit paneChanged();
}

void SettingsSelection::setFocus(std::optional<SettingsFocusRequest> focus) {
    if (focus == focus_) {
        return;
    }
    focus_ = std::move(focus);
    emit focusChanged();
}

std::vector<SettingsPaneKind> SettingsSelection::visiblePanes() const {
    std::vector<Pane> panes;
    for (const Pane pane : allSettingsPanes()) {
        if (services_ || !needsServices(pane)) {
            panes.push_back(pane);
        }
    }
    return panes;
}

bool SettingsSelection::isVisible(Pane pane) const {
    const std::vector<Pane> panes = visiblePanes();
    return std::find(panes.begin(), panes.end(), pane) != panes.end();
}

void SettingsSelection::select(std::optional<Pane> pane, std::optional<SettingsTarget> target) {
    if (pane) {
        setPane(*pane);
    }
    // Comes after setPane, which would otherwise clear the request just made.
    setFocus(target ? std::optional(SettingsFocusRequest::make(std::move(*target))) : std::nullopt);
}

void SettingsSelection::update(std::optional<SettingsServices> services) {
    const AutoConnectCoordinator* current = services_ ? services_->coordinator : nullptr;
    const AutoConnectCoordinator* next = services ? services->coordinator : nullptr;
    // Only the coordinator's identity and the presence of services count; a change in the other
    // two pointers alone is not taken over.
    if (services_.has_value() != services.has_value() || current != next) {
        services_ = services;
        // Sent before the pane is checked below, so a listener may for a moment find a selected
        // pane that is no longer listed.
        emit servicesChanged();
    }
    if (isVisible(pane_)) {
        return;
    }
    const std::vector<Pane> panes = visiblePanes();
    // When the services go while Devices is selected, About is the one pane left and becomes the
    // selection. When they come while About is shown, it is still listed and stays.
    setPane(panes.empty() ? Pane::about : panes.front());
}

} // namespace velmora
