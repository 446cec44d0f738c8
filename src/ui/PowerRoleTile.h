#pragma once

#include "model/PowerRole.h"
#include "ui/Palette.h"

#include <QString>
#include <QWidget>

namespace velmora {

// A power role looks the same wherever it is shown: its symbol, white on a tile of its colour.

QString powerRoleSymbol(PowerRole role);
SystemColor powerRoleTileColor(PowerRole role);

/// The role's symbol on a rounded tile filled with the gradient of the role's colour. Hidden from
/// accessibility: the role's title always stands beside it.
class PowerRoleTile : public QWidget {
    Q_OBJECT

public:
    /// `size` square, the symbol at `symbolSize`, the corners rounded by `cornerRadius`.
    PowerRoleTile(PowerRole role, int size, int symbolSize, double cornerRadius,
                  QWidget* parent = nullptr);

    PowerRole role() const { return role_; }

    QSize sizeHint() const override { return {size_, size_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PowerRole role_;
    int size_;
    int symbolSize_;
    double cornerRadius_;
};

} // namespace velmora
