#include "ui/ElidedLabel.h"

#include "ui/Labels.h"

#include <QEvent>
#include <QFontMetrics>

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

} // namespace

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

QSize ElidedLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    // Rounded up, so that a name that fits is never cut for a fraction of a point.
    const int width =
        static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(fullText_))) + 1 +
        2 * margin() + margins.left() + margins.right();
    const int height = fontMetrics().height() + 2 * margin() + margins.top() + margins.bottom();
    return {width, height};
}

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

} // namespace velmora
