#pragma once

#include "model/DisplayLayout.h"
#include "support/Geometry.h"

#include <QPoint>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace velmora {

/// A display layout drawn to scale in whatever space the widget is given: each display a rounded
/// rectangle, the iPad's in the accent colour, the main display with a bar along its top. With a
/// move handler it is the editor's drawing, in which every display can be dragged; it reports where
/// the user wants a display and leaves the layout to its owner, who hands it the moved one.
class LayoutPreview : public QWidget {
    Q_OBJECT

public:
    /// A screen id and the distance in layout points (x to the right, y downwards) by which the
    /// user wants that screen moved.
    using MoveHandler = std::function<void(const QString& screenID, Point offset)>;

    /// How one kind of preview draws, in points.
    struct Style {
        /// The share of the space that the layout's bounds take.
        double scaleFactor;
        double cornerRadius;
        /// Between a display's frame and its shape, so that touching displays show a gap.
        double inset;
        double barHeight;
        double barInset;
        bool showsLabels;
    };
    static constexpr Style plainStyle{1.0, 3, 1, 2, 2, false};
    static constexpr Style editableStyle{0.74, 8, 2, 4, 5, true};

    /// A drag starts once the pointer has moved this far with the button down.
    static constexpr double minimumDragDistance = 3;

    explicit LayoutPreview(QWidget* parent = nullptr);

    const DisplayLayout& displayLayout() const { return layout_; }
    void setDisplayLayout(DisplayLayout layout);
    /// The label of the iPad's screen, whatever name the layout stores for it.
    void setSidecarName(const QString& name);
    /// With a handler the preview is editable; without one it is a plain drawing.
    void setMoveHandler(MoveHandler handler);
    bool isEditable() const { return static_cast<bool>(onMove_); }
    const Style& style() const { return isEditable() ? editableStyle : plainStyle; }

    // The drawing fills the widget inside its contents margins; the dragged screen may go into
    // the margins too.

    /// Layout points to widget points in `space`; 0 when there is nothing to draw.
    static double scale(const DisplayLayout& layout, QSizeF space, const Style& style);
    /// Where a screen's frame lies in `space`, its inset included, with the layout centred.
    static QRectF placedFrame(const Rect& frame, const DisplayLayout& layout, QSizeF space,
                              double scale);
    double scale() const;
    /// The frame of the screen with `id` as drawn now, a drag under way aside.
    std::optional<QRectF> placedFrame(const QString& id) const;
    /// The screen being dragged, while a drag is under way.
    std::optional<QString> draggedScreen() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Drag {
        QString id;
        /// In global coordinates, where the button went down.
        QPointF start;
        /// Set once the pointer has moved far enough: the gesture is under way.
        std::optional<QPointF> translation;
    };

    /// Where `frame` lies in the widget, in the space inside its contents margins.
    QRectF placed(const Rect& frame, double scale) const;
    /// The topmost screen under `position`.
    std::optional<QString> screenAt(QPointF position) const;
    void cancelDrag();
    /// The keyboard's way to move the iPad: a step towards `direction`, or round a corner when a
    /// step would leave it where it is.
    void nudgeSidecar(Point direction);
    void drawScreen(QPainter& painter, const DisplayLayout::Screen& screen, QRectF frame) const;
    void drawLabel(QPainter& painter, const QString& text, QRectF shape) const;

    DisplayLayout layout_;
    QString sidecarName_;
    MoveHandler onMove_;
    std::optional<Drag> drag_;
};

} // namespace velmora
