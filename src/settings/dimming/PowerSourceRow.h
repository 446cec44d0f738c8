#pragma once

#include "model/PowerSource.h"
#include "settings/dimming/Binding.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;

namespace velmora {

class PopUpButton;
class SymbolView;
class USBNames;
class WrappedText;

/// The content of one known power source's group box: its icon and name with the rename button,
/// the picker of its role, what is known of its USB identity and voltages, why it got its role
/// automatically, and for an earlier source the button that forgets it. The row shows a copy of
/// the entry that the pane hands it on every refresh; it is kept as long as the source is known.
class PowerSourceRow : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        /// The role that the source has now, and the change of it.
        Binding<PowerRole> role;
        std::function<void()> rename;
        std::function<void()> forget;
    };

    PowerSourceRow(const SavedPowerSource& entry, bool isCurrent, const USBNames& names,
                   Actions actions, QWidget* parent = nullptr);

    /// "0x" and at least four upper-case hexadecimal digits.
    static QString hexID(std::int64_t id);
    /// The voltages in volts, as the locale writes a list of numbers.
    static QString voltageList(const std::vector<std::int64_t>& millivolts);

    const SavedPowerSource& entry() const { return entry_; }
    bool isCurrent() const { return isCurrent_; }

    SymbolView& icon() const { return *icon_; }
    WrappedText& nameLabel() const { return *name_; }
    QToolButton& renameButton() const { return *rename_; }
    PopUpButton& rolePicker() const { return *role_; }
    QWidget& details() const { return *details_; }
    QLabel& vendorLabel() const { return *vendor_; }
    QLabel& separatorLabel() const { return *separator_; }
    QLabel& productIDLabel() const { return *productID_; }
    QLabel& productNameLabel() const { return *productName_; }
    QLabel& voltageLabel() const { return *voltage_; }
    QWidget& reasonLine() const { return *reasonLine_; }
    QLabel& reasonLabel() const { return *reason_; }
    QPushButton& forgetButton() const { return *forget_; }

    /// Shows `entry`, which has this row's source identity. Writes nothing.
    void setEntry(const SavedPowerSource& entry, bool isCurrent);

private:
    void showDetails();
    void chooseRole(int index);

    SavedPowerSource entry_;
    bool isCurrent_;
    const USBNames& names_;
    const Actions actions_;

    SymbolView* icon_;
    WrappedText* name_;
    QToolButton* rename_;
    PopUpButton* role_;
    QWidget* details_;
    QWidget* identifierLine_;
    QLabel* vendor_;
    QLabel* separator_;
    QLabel* productID_;
    QLabel* productName_;
    QLabel* voltage_;
    QWidget* reasonLine_;
    QLabel* reason_;
    QPushButton* forget_;
};

} // namespace velmora
