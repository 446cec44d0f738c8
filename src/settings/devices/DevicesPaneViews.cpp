/*
 * Supplies small widgets that cut a long name to fit, mark a heading for accessibility, show a
 * status dot, draw a device symbol and turn a progress spinner. The painted ones take their
 * colours from the palette at each paint. ElidedLabel keeps the full name apart from the text on
 * screen and cuts it afresh whenever the name, width or font changes. The spinner's frames run on
 * the loop of its UiEnvironment, from showEvent() until hideEvent().
 */
#include "settings/devices/DevicesPaneViews.h"

#include "ui/Environment.h"
#include "ui/Labels.h"
#include "ui/Palette.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

/// A name is shown on one line: line breaks and tabs from outside become spaces.
QString oneLine(const QString& text) {
    QString line = text;
    for (QChar& character : line) {
        if (character != QLatin1Char(' ') && character.isSpace()) {
            character = QLatin1Char(' ');
        }
    }
    return line;
}

/// At least this many ellipses wide, so that a cut name still shows where it starts.
constexpr int minimumEllipses = 4;

// Qt offers the factory a class name and an object. Only HeadingLabel is answered, with the
// heading role; null leaves any other class to Qt's remaining factories.
QAccessibleInterface* headingAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("velmora::HeadingLabel") && object && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Heading);
    }
    return nullptr;
}

/// The system symbols are drawn a little larger than the font size that they are set in.
constexpr double symbolScale = 1.2;
constexpr double spokeWidthRatio = 0.09;
/// Where a spoke starts and ends, as parts of the radius.
constexpr double spokeInnerRatio = 0.5;
// The round cap adds half the pen's width, 0.045 of the side or 0.09 of the radius, so a spoke
// reaches 0.99 of the radius and stays inside the widget.
constexpr double spokeOuterRatio = 0.9;
constexpr double darkestSpoke = 0.8;
constexpr double faintestSpoke = 0.18;

} // namespace

// Cuts in the middle, so both the start and the end of a long name stay readable.
QString elidedName(const QString& name, const QFont& font, int width) {
    return QFontMetrics(font).elidedText(oneLine(name), Qt::ElideMiddle, width);
}

// ---- ElidedLabel ----

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setOpenExternalLinks(false);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The accessible name gets the whole line, so a cut on screen doesn't shorten what is read aloud.
void ElidedLabel::setFullText(const QString& text) {
    const QString line = oneLine(text);
    if (line == fullText_) {
        return;
    }
    fullText_ = line;
    setAccessibleName(line);
    updateGeometry();
    elide();
}

// Measured from fullText_ rather than the visible text. A label that had been cut would otherwise
// ask for the cut width and not grow back.
QSize ElidedLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    // Rounded up, so that a name that fits is never cut for a fraction of a point.
    const int width =
        static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(fullText_))) + 1 +
        2 * margin() + margins.left() + margins.right();
    const int height = fontMetrics().height() + 2 * margin() + margins.top() + margins.bottom();
    return {width, height};
}

// A name shorter than the ellipses keeps its own width as the minimum and is not given more.
QSize ElidedLabel::minimumSizeHint() const {
    const QSize full = sizeHint();
    const int ellipses = fontMetrics().horizontalAdvance(QString(minimumEllipses, QChar(0x2026)));
    return {std::min(full.width(), ellipses), full.height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        elide();
    }
}

// text() may hold a cut name, so the cut always starts from fullText_. The tooltip carries the
// full name only while something is missing on screen, and is emptied once it fits.
void ElidedLabel::elide() {
    const int room = std::max(0, contentsRect().width() - 2 * margin());
    const QString shown = fontMetrics().elidedText(fullText_, Qt::ElideRight, room);
    if (shown != text()) {
        setText(shown);
    }
    const QString tip = shown == fullText_ ? QString() : plainToolTip(fullText_);
    if (toolTip() != tip) {
        setToolTip(tip);
    }
}

HeadingLabel::HeadingLabel(QWidget* parent) : ElidedLabel(parent) {
    // The static initialiser runs once, so later labels don't install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(headingAccessible);
        return true;
    }();
    (void)installed;
}

// ---- StatusDot ----

StatusDot::StatusDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StatusDot::setTone(Tone tone) {
    if (tone_ != tone) {
        tone_ = tone;
        update();
    }
}

QColor StatusDot::color(Tone tone, const QPalette& palette) {
    switch (tone) {
    case Tone::connected:
        return systemColor(SystemColor::green, palette);
    case Tone::attached:
        return systemColor(SystemColor::orange, palette);
    case Tone::absent:
        return secondaryLabelColor(palette);
    }
    // Reached only with a value outside the enumerators, which is coloured as absent.
    return secondaryLabelColor(palette);
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(tone_, palette()));
    // Centred in whatever height the row gives it, so that it sits on a line of text.
    const QRectF circle(0, (height() - diameter) / 2.0, diameter, diameter);
    painter.drawEllipse(circle);
}

// ---- DeviceIcon ----

DeviceIcon::DeviceIcon(QString symbol, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DeviceIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = accentColor(palette());
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(tile, withOpacity(accent, tintOpacity));

    const int box = static_cast<int>(std::lround(symbolPointSize * symbolScale));
    const QPixmap drawing = symbolPixmap(symbol_, {box, box}, accent, devicePixelRatioF());
    const QRectF target((width() - box) / 2.0, (height() - box) / 2.0, box, box);
    // The target is in widget coordinates and the source in the pixmap's own pixels, so the whole
    // drawing fills the box at any device pixel ratio.
    painter.drawPixmap(target, drawing, QRectF(drawing.rect()));
}

// ---- ProgressSpinner ----

ProgressSpinner::ProgressSpinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const UiEnvironment* environment = UiEnvironment::of(this);
    // A repeated show event must not start a second run of frames, which would turn the spinner
    // faster. Without an environment the spinner is still drawn but stands still.
    if (!environment || frames_.isPending()) {
        return;
    }
    frames_ = environment->loop().every(frameInterval, frameInterval, [this] {
        phase_ = (phase_ + 1) % spokes;
        update();
    });
}

void ProgressSpinner::hideEvent(QHideEvent* event) {
    // Stops the frames while nobody can see them; the next showEvent() goes on from the phase
    // reached.
    frames_.cancel();
    QWidget::hideEvent(event);
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor base = labelColor(palette());
    const double radius = side / 2.0;
    QPen pen(base, side * spokeWidthRatio, Qt::SolidLine, Qt::RoundCap);
    painter.translate(radius, radius);
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // The spoke at the phase is the darkest; those behind it fade.
        const int behind = (phase_ - spoke + spokes) % spokes;
        // The spoke at the phase has behind = 0 and opacity 1.0, drawn at 0.8. The one just ahead
        // has behind = spokes - 1 and opacity 0.18, drawn at 0.8 * 0.18 = 0.144.
        const double opacity = 1.0 - (1.0 - faintestSpoke) * behind / (spokes - 1);
        pen.setColor(withOpacity(base, opacity * darkestSpoke));
        painter.setPen(pen);
        painter.drawLine(QPointF(0, -radius * spokeInnerRatio),
                         QPointF(0, -radius * spokeOuterRatio));
        // Each line is drawn straight up and the painter turned clockwise for the next, so a
        // growing phase moves the dark spoke clockwise.
        painter.rotate(360.0 / spokes);
    }
}

} // namespace velmora
