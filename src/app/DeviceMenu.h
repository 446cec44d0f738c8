#pragma once

#include "app/MenuRowViews.h"
#include "coordinator/AutoConnectCoordinator.h"
#include "model/PairedDevice.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QStyle>
#include <QUuid>
#include <QWidgetAction>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

/// What the status menu asks of its owner: the pages of the settings window that its rows open,
/// and the alert that it shows. A page is asked for with the fingerprint of the device that the
/// chosen row stands for, when the row stands for one.
struct MenuRequests {
    using Page = std::function<void(const std::optional<QString>& fingerprint)>;
    /// Shows a modal alert and returns once it is dismissed.
    using Alert = std::function<void(const QString& message, const QString& information)>;

    Page deviceSettings;
    Page layoutSettings;
    Page savedLayouts;
    Page automaticLayoutSettings;
    /// Without one, a plain message box.
    Alert showAlert;
};

/// The fingerprint that a menu item stands for, kept as its data.
std::optional<QString> representedFingerprint(const QAction& item);

/// The part of the status menu that belongs to one paired iPad: Connect or Disconnect, switches
/// for connecting automatically and for dimming, and the choice of its display arrangement.
/// Inline, its items stand in the status menu; otherwise one item with the device's name holds
/// them in a submenu. It reads everything from the coordinator and gives every command to it;
/// the device is looked up by its fingerprint at each use. Main thread.
class DeviceMenu : public QObject {
    Q_OBJECT

public:
    /// One radio row of the arrangement section; no id stands for the automatic choice.
    struct Choice {
        std::optional<QUuid> id;
        QWidgetAction* item;
        MenuControlRow* row;
    };
    /// A switch row.
    struct Switch {
        QWidgetAction* item;
        MenuControlRow* row;
    };

    DeviceMenu(const PairedDevice& device, AutoConnectCoordinator& coordinator, bool isInline,
               MenuRequests requests, QObject* parent = nullptr);
    ~DeviceMenu() override;

    /// The device's name, numbered in pairing order when several paired devices share it.
    static QString title(const PairedDevice& device, const AutoConnectCoordinator& coordinator);
    /// The same title as a menu row shows it: a long name cut short, its number kept.
    static QString menuTitle(const PairedDevice& device, const AutoConnectCoordinator& coordinator);

    /// The item with the submenu; null inline.
    QAction* parentItem() const { return parent_; }
    QMenu* submenu() const { return submenu_.get(); }
    QAction* command() const { return command_; }
    const QString& fingerprint() const { return fingerprint_; }
    const Switch& monitoring() const { return monitoring_; }
    const Switch& dimming() const { return dimming_; }
    const std::vector<QAction*>& arrangementHeader() const { return arrangementHeader_; }
    const std::vector<Choice>& choices() const { return choices_; }

    std::optional<PairedDevice> device() const;
    /// The switch rows, the arrangement heading and the choices, in menu order.
    std::vector<QAction*> rowItems() const;
    /// What the status menu holds of this device: the submenu's item, or every row inline.
    std::vector<QAction*> allItems() const;

    /// Brings titles, the command, the switches and the arrangement rows up to date.
    void refresh();
    void refreshArrangementChoices(const PairedDevice& device);

    void connectDevice();
    void disconnectDevice();
    void toggleMonitoring();
    void toggleDimming();
    /// Chooses the arrangement of the row whose item or radio button is `sender`.
    void applyArrangement(const QObject* sender);

private:
    enum class Command { connect, disconnect };

    Switch makeSwitchItem(const QString& title, void (DeviceMenu::*action)());
    void addChoice(const std::optional<QUuid>& id, const QString& title);
    /// The device's name as `title` numbers it, in `name`'s form.
    static QString numberedTitle(const PairedDevice& device,
                                 const AutoConnectCoordinator& coordinator, const QString& name);
    bool isConnected(const PairedDevice& device) const;
    bool commandEnabled(const PairedDevice& device, bool connected) const;
    /// Nothing to choose for the automatic option: no port or stand arrangement is set.
    static bool lacksAutomaticSetup(const PairedDevice& device);
    void startApplication(const Choice& choice);

    QAction* parent_ = nullptr;
    QAction* command_;
    Command commandKind_ = Command::connect;
    AutoConnectCoordinator& coordinator_;
    const QString fingerprint_;
    MenuRequests requests_;
    Switch monitoring_;
    Switch dimming_;
    std::vector<QAction*> arrangementHeader_;
    std::vector<Choice> choices_;
    /// Outlives the submenu that it draws.
    std::unique_ptr<QStyle> submenuStyle_;
    std::unique_ptr<QMenu> submenu_;
};

} // namespace velmora
