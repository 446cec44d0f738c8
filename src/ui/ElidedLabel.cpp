#include "ui/ElidedLabel.h"

#include "ui/Labels.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <optional>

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

constexpr QChar ellipsis(0x2026);
constexpr QChar leftToRightMark(0x200E);
constexpr QChar rightToLeftMark(0x200F);

/// The invisible mark that gives a neutral character after `text` the direction of the last
/// strongly directional character of `text`; none for a text without one, such as digits or
/// emoji, after which the ellipsis takes the line's direction.
std::optional<QChar> directionAfter(const QString& text) {
    const QList<uint> characters = text.toUcs4();
    for (auto character = characters.rbegin(); character != characters.rend(); ++character) {
        switch (QChar::direction(char32_t(*character))) {
        case QChar::DirL:
            return leftToRightMark;
        case QChar::DirR:
        case QChar::DirAL:
            return rightToLeftMark;
        default:
            break;
        }
    }
    return std::nullopt;
}

/// Where the toolkit's eliding put its ellipsis in `shown`, cut from `whole`: at the end, or in
/// the middle, where the start that the two share stops (the toolkit may put a joiner before it).
qsizetype ellipsisIndex(const QString& shown, const QString& whole, Cut cut) {
    if (cut == Cut::end) {
        return shown.lastIndexOf(ellipsis);
    }
    qsizetype shared = 0;
    while (shared < shown.size() && shared < whole.size() && shown[shared] == whole[shared]) {
        ++shared;
    }
    const qsizetype after = shown.indexOf(ellipsis, shared);
    // The shared start took in the ellipsis when the name has one of its own at the cut.
    return after >= 0 ? after : shown.lastIndexOf(ellipsis, shared);
}

} // namespace

QString elidedName(const QString& name, const QFont& font, double width, Cut cut) {
    const QString line = oneLine(name);
    QString shown = QFontMetricsF(font).elidedText(
        line, cut == Cut::end ? Qt::ElideRight : Qt::ElideMiddle, std::max(width, 0.0));
    if (shown == line) {
        return shown;
    }
    const qsizetype gap = ellipsisIndex(shown, line, cut);
    if (gap < 0) {
        return shown;
    }
    if (const auto mark = directionAfter(shown.left(gap))) {
        shown.insert(gap + 1, *mark);
    }
    return shown;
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
    const QString shown = elidedName(fullText_, font(), room, Cut::end);
    if (shown != text()) {
        setText(shown);
    }
    const QString tip = shown == fullText_ ? QString() : plainToolTip(fullText_);
    if (toolTip() != tip) {
        setToolTip(tip);
    }
}

} // namespace velmora
