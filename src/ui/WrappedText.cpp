/*
 * Breaks text into lines of a given width and paints them one below another. The size hint, the
 * height for a width and the painting all go through wrappedLines with the same font and line
 * limit, so the height asked for fits the lines drawn. The broken lines are not stored, so new
 * text only has to announce changed geometry and a repaint.
 */
#include "ui/WrappedText.h"

#include "ui/ElidedLabel.h"
#include "ui/Fonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace velmora {

namespace {

/// A line never gets narrower than this, so that a narrow column still shows a word or two.
constexpr int narrowestLine = 60;
/// Nor asks for more than this, so that a long name wraps before it widens the pane.
constexpr int widestLine = 400;

} // namespace

WrappedText::WrappedText(const QString& text, const QFont& font, int maximumLines, QWidget* parent)
    : QWidget(parent), text_(text), maximumLines_(std::max(1, maximumLines)) {
    setFont(font);
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappedText::setText(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QStringList wrappedLines(const QString& text, const QFont& font, double width, int maximumLines) {
    // The negated comparison turns away a NaN width as well as zero and negative ones.
    if (text.isEmpty() || !(width > 0)) {
        return {};
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With a limit of 3 this holds once two lines are stored, so the third takes the
        // remainder; with a limit of 1 or less it holds at the first line.
        if (int(lines.size()) == std::max(1, maximumLines) - 1) {
            // The last line takes what is left, cut short when it does not fit.
            lines.push_back(
                elidedName(text.mid(line.textStart()).trimmed(), font, width, Cut::end));
            break;
        }
        lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QStringList WrappedText::lines(int width) const {
    return wrappedLines(text_, font(), width, maximumLines_);
}

QSize WrappedText::sizeHint() const {
    // A text 500 wide on one line asks for 400 and the height of its wrapped lines.
    const int width = std::clamp(oneLineWidth(text_, font()), narrowestLine, widestLine);
    return {width, heightForWidth(width)};
}

QSize WrappedText::minimumSizeHint() const {
    return {narrowestLine, QFontMetrics(font()).height()};
}

int WrappedText::heightForWidth(int width) const {
    // Empty text gives no lines but still takes the height of one, so the widget does not
    // collapse.
    const int count = std::max<qsizetype>(1, lines(width).size());
    return count * QFontMetrics(font()).height();
}

void WrappedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const int lineHeight = QFontMetrics(font()).height();
    int top = 0;
    const Qt::Alignment alignment =
        (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    for (const QString& line : lines(width())) {
        painter.drawText(QRect(0, top, width(), lineHeight), alignment | Qt::TextSingleLine, line);
        top += lineHeight;
    }
}

} // namespace velmora
