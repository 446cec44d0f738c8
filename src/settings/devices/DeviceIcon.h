#pragma once

#include <QString>
#include <QWidget>

namespace velmora {

/// A device's picture: its symbol in the accent colour on a rounded tile of a faint accent tint.
class DeviceIcon : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 44;
    static constexpr double cornerRadius = 10;
    static constexpr double tintOpacity = 0.12;
    /// The symbol as the system font of this size draws it.
    static constexpr int symbolPointSize = 23;

    explicit DeviceIcon(QString symbol, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
};

} // namespace velmora
