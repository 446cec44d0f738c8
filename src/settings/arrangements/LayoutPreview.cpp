#include "settings/arrangements/LayoutPreview.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/WrappedText.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

/// The label's type: the callout size, semibold, and the smallest it may shrink to.
constexpr double labelFontSize = 12;
constexpr double smallestLabelScale = 0.75;
constexpr int labelLines = 2;
constexpr double labelPadding = 6;
/// How far one arrow key moves the iPad, as a share of its own size along that axis.
constexpr double nudgeShare = 0.1;

struct Bounds {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    double width() const { return maxX - minX; }
    double height() const { return maxY - minY; }
    bool isEmpty() const { return !(width() > 0) || !(height() > 0); }
};

/// The union of the screens' frames, worked out exactly; empty for a layout without screens.
Bounds boundsOf(const DisplayLayout& layout) {
    Bounds bounds;
    for (const auto& screen : layout.screens) {
        bounds.minX = std::min(bounds.minX, screen.frame.minX());
        bounds.minY = std::min(bounds.minY, screen.frame.minY());
        bounds.maxX = std::max(bounds.maxX, screen.frame.maxX());
        bounds.maxY = std::max(bounds.maxY, screen.frame.maxY());
    }
    return bounds;
}

bool isSidecar(const DisplayLayout::Screen& screen) {
    return screen.id == DisplayLayout::sidecarID;
}

} // namespace

LayoutPreview::LayoutPreview(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void LayoutPreview::setDisplayLayout(DisplayLayout layout) {
    if (layout == layout_) {
        return;
    }
    layout_ = std::move(layout);
    update();
}

void LayoutPreview::setSidecarName(const QString& name) {
    if (name == sidecarName_) {
        return;
    }
    sidecarName_ = name;
    update();
}

void LayoutPreview::setMoveHandler(MoveHandler handler) {
    onMove_ = std::move(handler);
    if (!onMove_) {
        drag_.reset();
    }
    // Only the editor's drawing is a control of its own, reached by Tab so that a click to drag
    // leaves the focus where it is; a thumbnail is part of its row.
    setFocusPolicy(isEditable() ? Qt::TabFocus : Qt::NoFocus);
    update();
}

double LayoutPreview::scale(const DisplayLayout& layout, QSizeF space, const Style& style) {
    const Bounds bounds = boundsOf(layout);
    if (bounds.isEmpty() || space.isEmpty()) {
        return 0;
    }
    return std::min(space.width() / bounds.width(), space.height() / bounds.height()) *
           style.scaleFactor;
}

QRectF LayoutPreview::placedFrame(const Rect& frame, const DisplayLayout& layout, QSizeF space,
                                  double scale) {
    const Bounds bounds = boundsOf(layout);
    const double boundsMidX = (bounds.minX + bounds.maxX) / 2;
    const double boundsMidY = (bounds.minY + bounds.maxY) / 2;
    const double centreX = space.width() / 2 + scale * (frame.x + frame.width / 2 - boundsMidX);
    const double centreY = space.height() / 2 + scale * (frame.y + frame.height / 2 - boundsMidY);
    const double width = frame.width * scale;
    const double height = frame.height * scale;
    return {centreX - width / 2, centreY - height / 2, width, height};
}

double LayoutPreview::scale() const {
    return scale(layout_, QSizeF(contentsRect().size()), style());
}

QRectF LayoutPreview::placed(const Rect& frame, double scale) const {
    const QRect space = contentsRect();
    return placedFrame(frame, layout_, QSizeF(space.size()), scale).translated(space.topLeft());
}

std::optional<QRectF> LayoutPreview::placedFrame(const QString& id) const {
    const auto found = std::ranges::find(layout_.screens, id, &DisplayLayout::Screen::id);
    if (found == layout_.screens.end() || scale() <= 0) {
        return std::nullopt;
    }
    return placed(found->frame, scale());
}

std::optional<QString> LayoutPreview::draggedScreen() const {
    if (drag_ && drag_->translation) {
        return drag_->id;
    }
    return std::nullopt;
}

QSize LayoutPreview::sizeHint() const {
    return isEditable() ? QSize(406, 196) : QSize(76, 46);
}

std::optional<QString> LayoutPreview::screenAt(QPointF position) const {
    const double s = scale();
    if (s <= 0) {
        return std::nullopt;
    }
    // Later screens are drawn over earlier ones, so they are hit first. The far edges belong to
    // the neighbour, as they do in the layout.
    for (auto screen = layout_.screens.rbegin(); screen != layout_.screens.rend(); ++screen) {
        const QRectF frame = placed(screen->frame, s);
        if (position.x() >= frame.left() && position.x() < frame.right() &&
            position.y() >= frame.top() && position.y() < frame.bottom()) {
            return screen->id;
        }
    }
    return std::nullopt;
}

void LayoutPreview::paintEvent(QPaintEvent*) {
    const double s = scale();
    if (s <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto dragged = draggedScreen();
    const DisplayLayout::Screen* front = nullptr;
    for (const auto& screen : layout_.screens) {
        if (dragged && screen.id == *dragged) {
            front = &screen;
            continue;
        }
        drawScreen(painter, screen, placed(screen.frame, s));
    }
    // The dragged screen follows the pointer, unscaled, in front of the others.
    if (front) {
        drawScreen(painter, *front, placed(front->frame, s).translated(*drag_->translation));
    }
}

void LayoutPreview::drawScreen(QPainter& painter, const DisplayLayout::Screen& screen,
                               QRectF frame) const {
    const Style& style = this->style();
    const QRectF shape = frame.adjusted(style.inset, style.inset, -style.inset, -style.inset);
    if (shape.isEmpty()) {
        return;
    }
    const QColor colour =
        isSidecar(screen) ? accentColor(palette()) : secondaryLabelColor(palette());
    // A gentle fall from a lighter top to the colour itself, as system fills are drawn.
    QLinearGradient gradient(shape.topLeft(), shape.bottomLeft());
    gradient.setColorAt(0, colour.lighter(118));
    gradient.setColorAt(1, colour);
    QPainterPath path;
    path.addRoundedRect(shape, style.cornerRadius, style.cornerRadius);
    painter.fillPath(path, gradient);

    if (screen.frame.origin() == Point{0, 0}) {
        const QRectF bar(shape.left() + style.barInset, shape.top() + style.barInset,
                         shape.width() - 2 * style.barInset, style.barHeight);
        if (bar.width() > 0) {
            QPainterPath capsule;
            capsule.addRoundedRect(bar, style.barHeight / 2, style.barHeight / 2);
            painter.fillPath(capsule, QColor(255, 255, 255, qRound(0.85 * 255)));
        }
    }
    if (style.showsLabels) {
        drawLabel(painter, isSidecar(screen) ? sidecarName_ : screen.name, shape);
    }
    // The arrow keys move the iPad: while they would, a focus ring says so.
    if (isEditable() && hasFocus() && isSidecar(screen)) {
        constexpr double ringWidth = 3;
        painter.setPen(QPen(withOpacity(accentColor(palette()), 0.5), ringWidth));
        painter.setBrush(Qt::NoBrush);
        const double outset = ringWidth / 2;
        painter.drawRoundedRect(shape.adjusted(-outset, -outset, outset, outset),
                                style.cornerRadius + outset, style.cornerRadius + outset);
    }
}

void LayoutPreview::drawLabel(QPainter& painter, const QString& text, QRectF shape) const {
    const QRectF area = shape.adjusted(labelPadding, labelPadding, -labelPadding, -labelPadding);
    if (text.isEmpty() || area.isEmpty()) {
        return;
    }
    QFont font = withWeight(velmora::font(TextStyle::callout), QFont::DemiBold);
    // The label shrinks in steps down to three quarters of its size before it is shortened.
    double lineHeight = 0;
    int fitting = 1;
    for (double size = labelFontSize; size >= labelFontSize * smallestLabelScale - 0.01;
         size -= 0.5) {
        font.setPixelSize(static_cast<int>(std::round(size)));
        lineHeight = QFontMetricsF(font).height();
        fitting = std::max(
            1, std::min(labelLines, static_cast<int>(area.height() / std::max(lineHeight, 1.0))));
        // With room for one line more than it may take, a name that fits is never cut.
        const auto lines = wrappedLines(text, font, area.width(), fitting + 1);
        if (int(lines.size()) <= fitting && lines.size() * lineHeight <= area.height()) {
            break;
        }
    }
    const QStringList lines = wrappedLines(text, font, area.width(), fitting);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const double height = lines.size() * lineHeight;
    double top = area.center().y() - height / 2;
    for (const auto& line : lines) {
        painter.drawText(QRectF(area.left(), top, area.width(), lineHeight),
                         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, line);
        top += lineHeight;
    }
}

void LayoutPreview::mousePressEvent(QMouseEvent* event) {
    if (!isEditable() || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const auto id = screenAt(event->position());
    if (!id) {
        return;
    }
    drag_ = Drag{.id = *id, .start = event->globalPosition()};
    event->accept();
}

void LayoutPreview::mouseMoveEvent(QMouseEvent* event) {
    if (!drag_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF translation = event->globalPosition() - drag_->start;
    if (!drag_->translation && std::hypot(translation.x(), translation.y()) < minimumDragDistance) {
        return;
    }
    drag_->translation = translation;
    update();
}

void LayoutPreview::mouseReleaseEvent(QMouseEvent* event) {
    if (!drag_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const Drag drag = *drag_;
    const double s = scale();
    drag_.reset();
    update();
    if (drag.translation && s > 0 && onMove_) {
        // The owner answers with the moved layout, which may replace this very handler.
        const auto onMove = onMove_;
        onMove(drag.id, {drag.translation->x() / s, drag.translation->y() / s});
    }
}

void LayoutPreview::keyPressEvent(QKeyEvent* event) {
    if (!isEditable()) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        if (drag_) {
            cancelDrag();
            return;
        }
        break;
    case Qt::Key_Left:
        nudgeSidecar({-1, 0});
        return;
    case Qt::Key_Right:
        nudgeSidecar({1, 0});
        return;
    case Qt::Key_Up:
        nudgeSidecar({0, -1});
        return;
    case Qt::Key_Down:
        nudgeSidecar({0, 1});
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void LayoutPreview::focusInEvent(QFocusEvent* event) {
    update();
    QWidget::focusInEvent(event);
}

void LayoutPreview::focusOutEvent(QFocusEvent* event) {
    cancelDrag();
    update();
    QWidget::focusOutEvent(event);
}

void LayoutPreview::cancelDrag() {
    if (drag_) {
        drag_.reset();
        update();
    }
}

void LayoutPreview::nudgeSidecar(Point direction) {
    const auto sidecar =
        std::ranges::find(layout_.screens, DisplayLayout::sidecarID, &DisplayLayout::Screen::id);
    if (sidecar == layout_.screens.end() || drag_) {
        return;
    }
    const Size size = sidecar->frame.size();
    // A small step slides the iPad along the edge it touches; at the end of that edge only a
    // step of its whole size carries it round the corner onto the next edge.
    for (const double share : {nudgeShare, 1.0}) {
        const Point offset{direction.x * size.width * share, direction.y * size.height * share};
        DisplayLayout trial = layout_;
        trial.moveScreen(DisplayLayout::sidecarID, offset);
        if (trial != layout_) {
            const auto onMove = onMove_;
            onMove(DisplayLayout::sidecarID, offset);
            return;
        }
    }
}

} // namespace velmora
