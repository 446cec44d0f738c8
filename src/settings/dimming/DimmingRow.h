#pragma once

#include "model/PowerRole.h"
#include "settings/dimming/Binding.h"

#include <QString>
#include <QWidget>

#include <cstdint>

namespace velmora {

class DelayPicker;
class PopUpButton;

/// One row of the levels table: the role's tile and title, how strongly the idle display dims,
/// when it dims and when it then goes black. While the role never dims, the level and the black
/// delay stay as stored but cannot be changed.
class DimmingRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 6;
    static constexpr int levelWidth = 76;
    static constexpr int verticalPadding = 5;
    static constexpr int tileSize = 30;

    /// `level` in percent, the delays in seconds with 0 for never.
    DimmingRow(PowerRole role, Binding<std::int64_t> level, Binding<std::int64_t> dimDelay,
               Binding<std::int64_t> blackDelay, QWidget* parent = nullptr);

    /// A level as the locale writes a percentage.
    static QString percentText(std::int64_t level);

    PowerRole role() const { return role_; }
    PopUpButton& levelPicker() const { return *level_; }
    DelayPicker& dimDelayPicker() const { return *dimDelay_; }
    DelayPicker& blackDelayPicker() const { return *blackDelay_; }

    /// Shows the owner's values. Writes nothing.
    void refresh();

private:
    void chooseLevel(int index);

    const PowerRole role_;
    const Binding<std::int64_t> levelBinding_;
    const Binding<std::int64_t> dimDelayBinding_;
    PopUpButton* level_;
    DelayPicker* dimDelay_;
    DelayPicker* blackDelay_;
};

} // namespace velmora
