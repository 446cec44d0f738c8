#include "app/StatusIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace velmora::StatusIcon {
namespace {

// The glyph in points, y downwards in the 20 x 18 box.

/// The tablet's edge; with `screen` it makes a 1.5-point outline.
constexpr QRectF outline{0.5, 1.5, 19, 15};
constexpr double outlineRadius = 3.25;
constexpr QRectF screen{2, 3, 16, 12};
constexpr double screenRadius = 1.75;
/// The home bar at the foot of the screen.
constexpr QRectF bar{7, 12.7, 6, 1.2};
constexpr double barRadius = 0.6;
/// The attention mark and the warning's cut-out are the same shape.
constexpr QRectF exclamationStroke{9, 4, 2, 5.3};
constexpr double exclamationRadius = 1;
constexpr QRectF exclamationDot{9, 9.8, 2, 2};
constexpr QRectF busyDots[] = {{6, 6.9, 2, 2}, {9, 6.9, 2, 2}, {12, 6.9, 2, 2}};
constexpr QPointF checkMark[] = {{6.65, 7.83}, {8.98, 10.16}, {13.5, 5.26}};
constexpr double checkMarkWidth = 1.85;

/// From this scale on the outline lies on whole device pixels, and the marks inside are moved
/// onto them too so that their straight edges stay sharp. Below it the 1.5-point outline cannot
/// be sharp anyway, and moving shapes by up to half a point would unbalance the glyph.
constexpr double pixelAlignedScale = 2;

struct StyleOfStatus {
    Style operator()(const AppStatus::Unsupported&) const { return Style::attention; }
    Style operator()(const AppStatus::NoPairedDevices&) const { return Style::idle; }
    Style operator()(const AppStatus::ChooseIPad&) const { return Style::idle; }
    Style operator()(const AppStatus::AutoConnectOff&) const { return Style::idle; }
    Style operator()(const AppStatus::WaitingForUSB&) const { return Style::idle; }
    Style operator()(const AppStatus::Connecting&) const { return Style::busy; }
    Style operator()(const AppStatus::Retrying&) const { return Style::busy; }
    Style operator()(const AppStatus::Paused&) const { return Style::attention; }
    Style operator()(const AppStatus::WaitingForSidecar&) const { return Style::busy; }
    Style operator()(const AppStatus::Connected&) const { return Style::connected; }
    Style operator()(const AppStatus::Disconnecting&) const { return Style::busy; }
    Style operator()(const AppStatus::Disconnected&) const { return Style::idle; }
    Style operator()(const AppStatus::AlreadyActive&) const { return Style::connected; }
};

/// How many device pixels one point covers, as far as the painter tells.
double deviceScale(const QPainter& painter) {
    return std::abs(painter.deviceTransform().m22());
}

/// The rectangle of whole device pixels whose size and centre come nearest to `rect`'s.
QRectF alignedToPixels(const QRectF& rect, double scale) {
    if (scale < pixelAlignedScale) {
        return rect;
    }
    const double width = std::max(1.0, std::round(rect.width() * scale));
    const double height = std::max(1.0, std::round(rect.height() * scale));
    const double left = std::round(rect.center().x() * scale - width / 2);
    const double top = std::round(rect.center().y() * scale - height / 2);
    return {left / scale, top / scale, width / scale, height / scale};
}

class Glyph {
public:
    explicit Glyph(double scale) : scale_(scale) { path_.setFillRule(Qt::OddEvenFill); }

    void addRoundedRect(const QRectF& rect, double radius) {
        path_.addRoundedRect(alignedToPixels(rect, scale_), radius, radius);
    }
    void addEllipse(const QRectF& rect) { path_.addEllipse(alignedToPixels(rect, scale_)); }
    void addExclamationMark() {
        addRoundedRect(exclamationStroke, exclamationRadius);
        addEllipse(exclamationDot);
    }

    const QPainterPath& path() const { return path_; }

private:
    double scale_;
    QPainterPath path_;
};

void strokeCheckMark(QPainter& painter, const QColor& color) {
    QPainterPath path(checkMark[0]);
    path.lineTo(checkMark[1]);
    path.lineTo(checkMark[2]);
    painter.strokePath(path,
                       QPen(color, checkMarkWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

} // namespace

Style style(const AppStatus& status, bool warning) {
    if (warning) {
        return Style::warning;
    }
    return std::visit(StyleOfStatus{}, status.value);
}

const QColor& warningColor() {
    static const QColor systemOrange(255, 149, 0);
    return systemOrange;
}

void draw(QPainter& painter, Style style, const QColor& color) {
    // Even-odd filling makes the screen a hole in the tablet, and whatever lies inside the screen
    // a filled shape again; in the solid warning tablet the marks become holes.
    Glyph glyph(deviceScale(painter));
    glyph.addRoundedRect(outline, outlineRadius);
    if (style != Style::warning) {
        glyph.addRoundedRect(screen, screenRadius);
    }
    glyph.addRoundedRect(bar, barRadius);
    switch (style) {
    case Style::idle:
        break;
    case Style::busy:
        for (const QRectF& dot : busyDots) {
            glyph.addEllipse(dot);
        }
        break;
    case Style::connected:
        strokeCheckMark(painter, color);
        break;
    case Style::attention:
    case Style::warning:
        glyph.addExclamationMark();
        break;
    }
    painter.fillPath(glyph.path(), color);
}

StatusImage image(const QString& description, Style style, double devicePixelRatio) {
    const QSize pixels = (size * devicePixelRatio).toSize();
    QImage bitmap(pixels, QImage::Format_ARGB32_Premultiplied);
    bitmap.setDevicePixelRatio(devicePixelRatio);
    bitmap.fill(Qt::transparent);
    {
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool isWarning = style == Style::warning;
        draw(painter, style, isWarning ? warningColor() : QColor(Qt::black));
    }
    return {.image = bitmap,
            .isTemplate = style != Style::warning,
            .accessibilityDescription = description};
}

} // namespace velmora::StatusIcon
