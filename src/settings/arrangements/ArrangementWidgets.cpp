/*
 * Paints and measures three small widgets, and gives marked widgets an accessibility interface of
 * their own. Marking sets a dynamic property, which a factory installed at the first mark reads
 * when Qt asks for the widget's interface. The two widgets whose height depends on their width
 * measure and draw from one calculation: `lines` breaks the wrapped text, and `fitsOnOneLine`
 * decides whether the title row stacks. The spinner holds a phase that a timed task advances
 * between showing and hiding.
 */
#include "settings/arrangements/ArrangementWidgets.h"

#include "ui/Environment.h"
#include "ui/Palette.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace velmora {

namespace {

// `mark` sets these properties and `markedInterface` reads them. A property that was never set
// reads as false, so an unmarked widget passes both tests.
constexpr char headingProperty[] = "velmoraAccessibleHeading";
constexpr char hiddenProperty[] = "velmoraAccessibleHidden";

/// A widget that assistive technologies pass over: it has no role, name or place of its own.
class HiddenWidget : public QAccessibleWidget {
public:
    explicit HiddenWidget(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
    // Empty for each kind of text, so an accessible name set on the widget itself is not reported
    // either.
    QString text(QAccessible::Text) const override { return {}; }
};

/// Gives the widgets marked as headings the heading role and hides the hidden ones; every other
/// object keeps its own interface.
QAccessibleInterface* markedInterface(const QString&, QObject* object) {
    // Qt offers the factory any QObject, so anything but a widget is turned away before the cast.
    // A null answer lets Qt go on to its other factories.
    if (!object || !object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    // Tested before the heading property: a widget marked both ways is hidden.
    if (object->property(hiddenProperty).toBool()) {
        return new HiddenWidget(widget);
    }
    if (object->property(headingProperty).toBool()) {
        return new QAccessibleWidget(widget, QAccessible::Heading);
    }
    return nullptr;
}

/// Marks `widget`, and drops any interface that was made for it before: the toolkit keeps the
/// first one it made, and a widget may have announced its name while it was being built.
void mark(QWidget& widget, const char* property) {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(markedInterface); });
    widget.setProperty(property, true);
    // The query makes an interface when there is none yet, so this may drop a fresh one. That
    // costs only a rebuild: the property is already set, and the next query gets the marked kind.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

} // namespace

void markAsHeading(QWidget& widget) {
    mark(widget, headingProperty);
}

void hideFromAccessibility(QWidget& widget) {
    mark(widget, hiddenProperty);
}

ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks on the indicator go to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ActivityIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Looked up at each showing, because the environment belongs to the window the widget is in by
    // then. Without one the spokes are drawn but stand still.
    if (const UiEnvironment* environment = UiEnvironment::of(this)) {
        frames_ = environment->loop().every(frameInterval, 0ms, [this] {
            // Wraps from 11 to 0; a full turn is 12 frames of 83 ms, about one second.
            phase_ = (phase_ + 1) % spokes;
            update();
        });
    }
}

void ActivityIndicator::hideEvent(QHideEvent* event) {
    // The phase is kept, so the next showing goes on from the same spoke.
    frames_.cancel();
    QWidget::hideEvent(event);
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double outer = std::min(width(), height()) / 2.0;
    const double inner = outer * 0.45;
    const QColor colour = secondaryLabelColor(palette());
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // The leading spoke is darkest; the ones behind it fade.
        const int age = (phase_ - spoke + spokes) % spokes;
        // With phase 2, spoke 2 has age 0, spoke 1 age 1 and spoke 3 age 11. Adding `spokes`
        // before the remainder keeps it from going negative. Age 0 keeps the full opacity and age
        // 11 a quarter of it.
        QColor shade = colour;
        shade.setAlphaF(colour.alphaF() * (1.0 - 0.75 * age / (spokes - 1)));
        painter.setPen(QPen(shade, outer * 0.2, Qt::SolidLine, Qt::RoundCap));
        const double angle = 2 * std::numbers::pi * spoke / spokes;
        // Angle 0 points up, since y grows downwards, and the spokes run clockwise: spoke 3 of 12
        // points right. At size 16 a line runs from 3.6 to 7 from the centre, and its round cap,
        // 0.8 in radius, stays within the widget.
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(centre + direction * inner, centre + direction * (outer - 1));
    }
}

// ---- Title with mark ----

TitleWithMark::TitleWithMark(QWidget* title, QWidget* mark, QWidget* parent)
    : QWidget(parent), title_(title), mark_(mark) {
    // The row owns both widgets from here on. It has no QLayout, so `place` sets their geometry.
    title_->setParent(this);
    mark_->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The mark's showing and hiding change the space the row needs.
    mark_->installEventFilter(this);
}

// A title 100 wide and a mark 40 wide need 148 with the gap, so they stack at 147. A mark that
// merely waits for its parent to be shown does not count as hidden.
bool TitleWithMark::fitsOnOneLine(int width) const {
    return mark_->isHidden() ||
           title_->sizeHint().width() + spacing + mark_->sizeHint().width() <= width;
}

bool TitleWithMark::stacksMark() const {
    return !fitsOnOneLine(width());
}

QSize TitleWithMark::sizeHint() const {
    const QSize title = title_->sizeHint();
    if (mark_->isHidden()) {
        return title;
    }
    const QSize mark = mark_->sizeHint();
    return {title.width() + spacing + mark.width(), std::max(title.height(), mark.height())};
}

// The stacked size, which `heightForWidth` also uses for a row too narrow for one line.
QSize TitleWithMark::minimumSizeHint() const {
    const QSize title = title_->sizeHint();
    if (mark_->isHidden()) {
        return title;
    }
    const QSize mark = mark_->sizeHint();
    return {std::max(title.width(), mark.width()), title.height() + lineSpacing + mark.height()};
}

int TitleWithMark::heightForWidth(int width) const {
    return fitsOnOneLine(width) ? sizeHint().height() : minimumSizeHint().height();
}

void TitleWithMark::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

bool TitleWithMark::event(QEvent* event) {
    // Qt posts this to a parent without a layout when a child's size hint changes, as after
    // `WrappedText::setText`.
    if (event->type() == QEvent::LayoutRequest) {
        place();
    }
    return QWidget::event(event);
}

bool TitleWithMark::eventFilter(QObject* watched, QEvent* event) {
    // These events tell of the mark's own showing or hiding, not of an ancestor's. `place` is
    // called as well as `updateGeometry` because no resize follows when the row keeps its size.
    if (watched == mark_ &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        updateGeometry();
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void TitleWithMark::place() {
    const QSize title = title_->sizeHint();
    const QSize mark = mark_->sizeHint();
    if (!stacksMark()) {
        // Each part is centred on its own height. `visualRect` mirrors the place for right-to-left
        // text: in a row 200 wide, a title 100 wide moves from x 0 to x 100.
        title_->setGeometry(QStyle::visualRect(
            layoutDirection(), rect(),
            {0, (height() - title.height()) / 2, title.width(), title.height()}));
        mark_->setGeometry(
            QStyle::visualRect(layoutDirection(), rect(),
                               {title.width() + spacing, (height() - mark.height()) / 2,
                                mark.width(), mark.height()}));
        return;
    }
    const int top = (height() - (title.height() + lineSpacing + mark.height())) / 2;
    title_->setGeometry(QStyle::visualRect(
        layoutDirection(), rect(), {0, top, std::min(title.width(), width()), title.height()}));
    mark_->setGeometry(QStyle::visualRect(
        layoutDirection(), rect(),
        {0, top + title.height() + lineSpacing, std::min(mark.width(), width()), mark.height()}));
}

// ---- Wrapped text ----

namespace {

/// A line never gets narrower than this, so that a narrow column still shows a word or two.
constexpr int narrowestLine = 60;

} // namespace

// At least one line, because `lines` stops at `maximumLines_ - 1`; with zero that count would
// never be met and the text would have no limit.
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

QStringList WrappedText::lines(int width) const {
    if (text_.isEmpty() || width <= 0) {
        return {};
    }
    QTextLayout layout(text_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    int restStart = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The last permitted line takes the whole rest of the text, not just its own part, so that
        // eliding can tell that something was cut off.
        if (int(lines.size()) == maximumLines_ - 1) {
            restStart = line.textStart();
            lines.push_back(text_.mid(restStart));
            break;
        }
        lines.push_back(text_.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    if (!lines.isEmpty()) {
        // The last line takes what is left, shortened to fit.
        QString& last = lines.back();
        // `simplified` turns line breaks and runs of spaces into single spaces, so the rest can be
        // measured and shortened as one line.
        last = QFontMetrics(font()).elidedText(last.simplified(), Qt::ElideRight, width);
    }
    for (QString& line : lines) {
        line = line.trimmed();
    }
    return lines;
}

// The width on one line, held between 60 and 400: text 900 wide asks for 400 and the height its
// wrapped lines need there.
QSize WrappedText::sizeHint() const {
    const int natural = QFontMetrics(font()).horizontalAdvance(text_) + 1;
    const int width = std::max(narrowestLine, std::min(natural, 400));
    return {width, heightForWidth(width)};
}

QSize WrappedText::minimumSizeHint() const {
    return {narrowestLine, QFontMetrics(font()).height()};
}

int WrappedText::heightForWidth(int width) const {
    // Empty text still takes the height of one line.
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
    // The same breaking as in `heightForWidth`, so at the height asked for there is room for each
    // line drawn.
    for (const QString& line : lines(width())) {
        painter.drawText(QRect(0, top, width(), lineHeight), alignment | Qt::TextSingleLine, line);
        top += lineHeight;
    }
}

} // namespace velmora
