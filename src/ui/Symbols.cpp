/*
 * Turns SVG drawings from the resource folder into tinted pixmaps, icons and a small widget. The
 * pixmap function, the icon engine and the view all end in drawSymbol, which borrows a parsed
 * drawing from a cache kept for the whole run and lays the tinted result onto the caller's
 * painter. A name without a valid drawing paints nothing and raises no error. Colours given as
 * functions are asked for at each paint, so no tinted image is kept here between paints.
 */
#include "ui/Symbols.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <memory>
#include <utility>

namespace velmora {
namespace {

constexpr auto symbolFolder = ":/symbols/";

QString symbolPath(const QString& name) {
    return symbolFolder + name + ".svg";
}

/// One renderer for each drawing, read once.
QSvgRenderer* renderer(const QString& name) {
    // A name without a valid drawing is stored too, as a null pointer, so a failed lookup is not
    // repeated and stays null for the rest of the run. The map owns the renderers; callers only
    // borrow them.
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    const auto found = renderers.constFind(name);
    if (found != renderers.constEnd()) {
        return found->get();
    }
    std::shared_ptr<QSvgRenderer> made;
    if (QFile::exists(symbolPath(name))) {
        made = std::make_shared<QSvgRenderer>(symbolPath(name));
        if (!made->isValid()) {
            made.reset();
        }
    }
    renderers.insert(name, made);
    return made.get();
}

void drawSymbol(QPainter& painter, const QString& name, const QRectF& box, const QColor& color) {
    QSvgRenderer* drawing = renderer(name);
    if (!drawing) {
        return;
    }
    const QSizeF natural = drawing->viewBoxF().size();
    // A 20 by 10 drawing in a 16 by 16 box becomes 16 by 8 and starts 4 below the box's top.
    QSizeF fitted = natural.scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - fitted.width() / 2,
                        box.center().y() - fitted.height() / 2, fitted.width(), fitted.height());

    // Tinted apart from whatever lies under it.
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The layer counts device pixels: 16 by 8 points at ratio 2 make 32 by 16. The minimum of one
    // pixel each way keeps a tiny target from giving a null image, on which no painter can begin.
    QImage layer((target.size() * ratio).toSize().expandedTo({1, 1}),
                 QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter inner(&layer);
        inner.setRenderHint(QPainter::Antialiasing);
        drawing->render(&inner, QRectF(QPointF(), QSizeF(layer.size())));
        // SourceIn keeps the alpha that is already there and replaces the colour, so only the
        // coverage of a drawing matters, not the colours in its file.
        inner.setCompositionMode(QPainter::CompositionMode_SourceIn);
        inner.fillRect(layer.rect(), color);
    }
    // Set only after the inner painter has ended, since that one worked in raw pixels.
    layer.setDevicePixelRatio(ratio);
    painter.drawImage(target.topLeft(), layer);
}

/// Draws the symbol afresh at every size, in normal and disabled forms.
class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString name, PaletteColor color)
        : name_(std::move(name)), color_(std::move(color)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QColor color = color_(QGuiApplication::palette());
        if (mode == QIcon::Disabled) {
            // Scales the colour's own alpha: 0.5 becomes 0.2, where a plain 0.4 would hardly fade
            // it.
            color.setAlphaF(color.alphaF() * 0.4F);
        }
        drawSymbol(*painter, name_, rect, color);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, pixmap.rect(), mode, state);
        return pixmap;
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // The pixmap is sized in pixels but painted in points, as its ratio scales the painter: 16
        // at scale 2 gives 32 pixels and a 16 point rectangle.
        QPixmap pixmap(size * scale);
        pixmap.fill(Qt::transparent);
        pixmap.setDevicePixelRatio(scale);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(name_, color_); }

private:
    QString name_;
    PaletteColor color_;
};

} // namespace

QStringList symbolNames() {
    QStringList names;
    for (const QString& file : QDir(symbolFolder).entryList({"*.svg"}, QDir::Files, QDir::Name)) {
        names.push_back(file.chopped(4));
    }
    return names;
}

bool hasSymbol(const QString& name) {
    return renderer(name) != nullptr;
}

QPixmap symbolPixmap(const QString& name, QSize size, const QColor& color, double pixelRatio) {
    QPixmap pixmap((QSizeF(size) * pixelRatio).toSize());
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawSymbol(painter, name, QRectF(QPointF(), QSizeF(size)), color);
    return pixmap;
}

QIcon symbolIcon(const QString& name, const QColor& color) {
    return symbolIcon(name, [color](const QPalette&) { return color; });
}

QIcon symbolIcon(const QString& name, PaletteColor color) {
    return QIcon(new SymbolIconEngine(name, std::move(color)));
}

SymbolView::SymbolView(QString name, int pointSize, QWidget* parent)
    : QWidget(parent),
      name_(std::move(name)),
      pointSize_(pointSize),
      frame_(pointSize, pointSize),
      color_([](const QPalette& palette) { return palette.color(QPalette::PlaceholderText); }) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setName(const QString& name) {
    if (name_ != name) {
        name_ = name;
        update();
    }
}

void SymbolView::setColor(PaletteColor color) {
    color_ = std::move(color);
    update();
}

void SymbolView::setFrameSize(QSize size) {
    frame_ = size;
    // Both size hints return the frame, so the layout has to be told; the drawing keeps its point
    // size.
    updateGeometry();
    update();
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF box(QPointF((width() - pointSize_) / 2.0, (height() - pointSize_) / 2.0),
                     QSizeF(pointSize_, pointSize_));
    // An empty function falls back to the window text colour, because calling it would throw.
    QColor color = color_ ? color_(palette()) : palette().color(QPalette::WindowText);
    if (!isEnabled()) {
        color.setAlphaF(color.alphaF() * 0.4F);
    }
    drawSymbol(painter, name_, box, color);
}

} // namespace velmora
