#pragma once

#include <QAbstractButton>
#include <QPalette>
#include <QRectF>

class QPainter;

namespace velmora {

/// The Mac's on-off switch: a rounded track, filled with the accent colour while on, and a white
/// knob at the trailing end while on. It toggles on a click and on Space while it has the
/// keyboard focus, and then the control style rings its track.
class Switch : public QAbstractButton {
    Q_OBJECT

public:
    /// The regular form for settings; the small one for secondary choices; the mini one for menus.
    enum class Size { regular, small, mini };

    explicit Switch(Size size = Size::regular, QWidget* parent = nullptr);
    /// With `label` as its accessible name, which the switch style shows nowhere.
    explicit Switch(const QString& label, Size size = Size::regular, QWidget* parent = nullptr);
    static QSize trackSize(Size size);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    /// Where the track lies, centred in the switch.
    QRectF trackRect() const;

    /// Draws a switch into `track`, as the menu's rows draw theirs too.
    static void paint(QPainter& painter, const QRectF& track, bool on, bool enabled,
                      bool rightToLeft, const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Size size_;
};

} // namespace velmora
