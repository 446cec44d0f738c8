#pragma once

#include "ui/Palette.h"

#include <QHashFunctions>
#include <QObject>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {

class AutoConnectCoordinator;
class MenuBarSettings;
class PowerSettings;

// What names the panes of the settings window and what a pane reveals, and the selection that
// the window and its panes share. `SettingsView` offers these under shorter names.

/// The panes, in sidebar order.
enum class SettingsPaneKind { general, devices, arrangements, dimming, about };

/// Every pane, in sidebar order.
const std::vector<SettingsPaneKind>& allSettingsPanes();
QString paneTitle(SettingsPaneKind pane);
/// The symbol on the pane's sidebar tile, and the tile's colour.
QString paneSymbol(SettingsPaneKind pane);
SystemColor paneTileColor(SettingsPaneKind pane);
/// Whether the pane works on the services, and is listed only while they exist.
bool needsServices(SettingsPaneKind pane);

/// What a pane scrolls to and highlights. The first three kinds name a paired device by its
/// usbFingerprint; the menu-bar icon names no device.
struct SettingsTarget {
    enum class Kind { device, savedLayouts, automaticLayout, menuBarIcon };

    Kind kind = Kind::device;
    /// Empty for the menu-bar icon.
    QString fingerprint;

    static SettingsTarget device(QString fingerprint) { return {Kind::device, fingerprint}; }
    static SettingsTarget savedLayouts(QString fingerprint) {
        return {Kind::savedLayouts, fingerprint};
    }
    static SettingsTarget automaticLayout(QString fingerprint) {
        return {Kind::automaticLayout, fingerprint};
    }
    static SettingsTarget menuBarIcon() { return {Kind::menuBarIcon, {}}; }

    bool namesDevice() const { return kind != Kind::menuBarIcon; }

    /// The same kind and, for a device, the same fingerprint.
    bool operator==(const SettingsTarget& other) const;
};

/// The kind's index, then the fingerprint of a device.
std::size_t qHash(const SettingsTarget& target, std::size_t seed = 0) noexcept;

/// One request to reveal a target. Each has an id of its own, so that asking twice for the same
/// target reveals it twice.
struct SettingsFocusRequest {
    SettingsTarget target;
    QUuid id;

    /// A request for `target` with a fresh id.
    static SettingsFocusRequest make(SettingsTarget target);

    bool operator==(const SettingsFocusRequest&) const = default;
};

/// The long-lived objects that the panes work on: all three or none. None is null.
struct SettingsServices {
    AutoConnectCoordinator* coordinator = nullptr;
    PowerSettings* powerSettings = nullptr;
    MenuBarSettings* menuBarSettings = nullptr;

    bool operator==(const SettingsServices&) const = default;
};

/// The top of the scrolling detail, which a reveal can scroll to like any block.
enum class SettingsScrollAnchor { top };

/// What the settings window shows: the services, the selected pane and a pending focus request.
/// Shared by the window, its view and the panes that change the pane. Main thread.
class SettingsSelection : public QObject {
    Q_OBJECT

public:
    using Pane = SettingsPaneKind;

    /// No services, the Devices pane, no focus request.
    explicit SettingsSelection(QObject* parent = nullptr);

    const std::optional<SettingsServices>& services() const { return services_; }
    Pane pane() const { return pane_; }
    const std::optional<SettingsFocusRequest>& focus() const { return focus_; }

    /// Selecting another pane drops the pending focus request; selecting the same one keeps it.
    void setPane(Pane pane);
    void setFocus(std::optional<SettingsFocusRequest> focus);

    /// The panes listed in the sidebar, in order: all with services, else About alone.
    std::vector<Pane> visiblePanes() const;
    bool isVisible(Pane pane) const;

    /// Selects `pane` when given, then asks to reveal `target`, or drops the pending request.
    void select(std::optional<Pane> pane, std::optional<SettingsTarget> target);
    /// Takes services with another coordinator, or none; the same coordinator keeps the services
    /// in place. Moves off a pane that is no longer listed.
    void update(std::optional<SettingsServices> services);

signals:
    void servicesChanged();
    void paneChanged();
    void focusChanged();

private:
    std::optional<SettingsServices> services_;
    Pane pane_ = Pane::devices;
    std::optional<SettingsFocusRequest> focus_;
};

} // namespace velmora

template <>
struct std::hash<velmora::SettingsTarget> {
    std::size_t operator()(const velmora::SettingsTarget& target) const noexcept {
        return velmora::qHash(target);
    }
};
