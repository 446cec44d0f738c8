/*
 * Builds the custom widgets that sit in a QMenu as rows: headings and a status row that open
 * settings, and rows that carry a switch or a radio button. Each row is the default widget of a
 * QWidgetAction and points back to it, and that action decides whether the row is enabled and
 * whether it is the menu's current item. The pointer entering a row makes its action current; the
 * resulting repaint reads that state back and restyles the label or mark. Clicks and choose keys
 * end either in the action's trigger, after the menus have closed, or in a click on the row's
 * control. A row therefore needs its item set before it reacts to anything.
 */
#include "app/MenuRowViews.h"

#include "ui/ElidedLabel.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"

#include <QByteArray>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStyle>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

using namespace MenuRowMetrics;

// The highlight is a rounded rectangle inset this much from the row's edges.
constexpr int highlightInsetX = 5;
constexpr int highlightInsetY = 1;
constexpr double highlightRadius = 7;

// Secondary marks are the text colour, faded; secondary text is the palette's placeholder text.
constexpr double secondaryTextAlpha = 0.5;

constexpr int headingTopInset = 5;
constexpr int headingBottomInset = 4;
constexpr int headingSpacing = 6;
constexpr int spacingAfterHeadingTitle = 3;
constexpr int pencilWidth = 12;
constexpr int pencilPointSize = 11;

constexpr double markStrokeOpacity = 0.8;
constexpr int radioDotSize = 6;

// A pencil drawn in the current colour, in the manner of the system's symbol of that name.
constexpr char pencilSymbol[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)"
    R"(<path fill="#000" d="M11.3 1.6a1.6 1.6 0 0 1 2.3 0l.8.8a1.6 1.6 0 0 1 0 2.3L5.6 13.5)"
    R"(l-3.6 1.1a.5.5 0 0 1-.6-.6l1.1-3.6zM10.4 4 3.9 10.5l-.6 2.2 2.2-.6L12 5.6z"/></svg>)";

QColor fadedText(const QPalette& palette, double alpha) {
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

/// Dark palettes have a dark window; the system colours have a lighter variant for them.
bool isDark(const QPalette& palette) {
    // Lightness runs from 0 to 255 and splits in the middle: a window of lightness 30 is dark, one
    // of exactly 128 is light.
    return palette.color(QPalette::Window).lightness() < 128;
}

/// A label for text from anywhere: never read as HTML, never a mnemonic, never a link.
QLabel* makePlainLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    // Clicks pass through the text to the widget around it; otherwise a press on the label would
    // miss the button or row.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

bool isChooseKey(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ||
           key == Qt::Key_Select;
}

/// Makes `item` the menu's current one when the pointer enters its row: the menu does not see
/// the pointer over a row's view, and keyboard and pointer then agree on what is highlighted.
void highlightItem(const QWidget& row, QAction* item) {
    // The action is set only when it can be chosen and is not current already, so a disabled row
    // never takes the highlight and re-entering a row causes no further change in the menu.
    QMenu* menu = enclosingMenu(row);
    if (menu && item && isActiveItem(item) && menu->activeAction() != item) {
        menu->setActiveAction(item);
    }
}

bool isCurrentItem(const QWidget& row, const QAction* item) {
    // False outside a menu or without an item, so a row that is still being put together counts as
    // not highlighted.
    const QMenu* menu = enclosingMenu(row);
    return menu && item && menu->activeAction() == item;
}

} // namespace

QFont menuFont() {
    return systemFont(menuFontSize);
}

QFont menuRowFont() {
    return systemFont(rowTitleFontSize);
}

QFont smallMenuFont() {
    return systemFont(smallFontSize);
}

void paintRowHighlight(QPainter& painter, const QRectF& bounds, const QColor& color) {
    // Leaves the painter with antialiasing on, no pen and `color` as its brush; callers that draw
    // afterwards set their own. A row of 200 by 24 gets a highlight of 190 by 22 at (5, 1).
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(
        bounds.adjusted(highlightInsetX, highlightInsetY, -highlightInsetX, -highlightInsetY),
        highlightRadius, highlightRadius);
}

QPixmap tintedSymbol(const char* svg, int pointSize, const QColor& color, double pixelRatio) {
    // Rounded up so that the symbol never has too few pixels: 11 points at a ratio of 2 give 22
    // pixels, and at 1.25 give 13.75, thus 14.
    const int pixels = static_cast<int>(std::ceil(pointSize * pixelRatio));
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer{QByteArray(svg)};
    QPainter painter(&pixmap);
    renderer.render(&painter);
    // SourceIn keeps the alpha of what is already drawn and takes the colour from the fill, so the
    // symbol's own colour does not matter, only its shape.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    // Painting ends before the ratio is set: the drawing above counts in real pixels, and the
    // ratio then makes the pixmap take up `pointSize` points on screen.
    painter.end();
    pixmap.setDevicePixelRatio(pixelRatio);
    return pixmap;
}

QString menuName(const QString& name) {
    return elidedName(name, menuFont(), maximumNameWidth, Cut::middle);
}

QString menuItemText(const QString& text) {
    // In a QMenu item's text a tab starts the shortcut column and a single ampersand marks a
    // mnemonic. Here the tab becomes a space and the ampersand is doubled, so "A&B" is stored as
    // "A&&B" and shows as "A&B".
    QString title = text;
    title.replace(QLatin1Char('\t'), QLatin1Char(' '));
    title.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return title;
}

QMenu* enclosingMenu(const QWidget& row) {
    // The search starts at the parent and climbs through any containers between; a row that is not
    // in a menu gets null, which the callers accept.
    for (QWidget* parent = row.parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* menu = qobject_cast<QMenu*>(parent)) {
            return menu;
        }
    }
    return nullptr;
}

void closeMenuChain(QMenu* menu) {
    while (menu) {
        // The opener is looked up before this menu closes: it is the visible menu among those that
        // hold this menu's action. A menu that no visible menu opened ends the loop, as does a
        // null argument.
        QMenu* opener = nullptr;
        for (QObject* object : menu->menuAction()->associatedObjects()) {
            auto* candidate = qobject_cast<QMenu*>(object);
            if (candidate && candidate->isVisible()) {
                opener = candidate;
                break;
            }
        }
        menu->close();
        menu = opener;
    }
}

bool isActiveItem(const QAction* item) {
    return item && item->isEnabled() && item->isVisible();
}

// ---- MenuSettingsButton ----

MenuSettingsButton::MenuSettingsButton(QWidget* parent)
    : QAbstractButton(parent), label_(makePlainLabel(this)) {
    // QMenu hands the keyboard focus to the current item's widget only if its policy accepts
    // focus, and keyPressEvent depends on having it.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &MenuSettingsButton::openSettings);
}

void MenuSettingsButton::setLabel(const QString& text) {
    // The raw text is kept so that paintEvent can apply it again when the highlight changes. The
    // font is taken from the label and only its underline is altered, so a weight or size set
    // earlier survives.
    labelText_ = text;
    underlined_ = isHighlighted();
    QFont font = label_->font();
    font.setUnderline(underlined_);
    label_->setFont(font);
    label_->setText(text);
}

void MenuSettingsButton::openSettings() {
    // Covers a missing item as well as a disabled or hidden one; the menu then stays open.
    if (!isActiveItem(item_)) {
        return;
    }
    // The menu closes before the action runs, as choosing an item closes it: the action may
    // open a window or an alert, and the item may be rebuilt while it runs.
    closeMenuChain(enclosingMenu(*this));
    item_->trigger();
}

bool MenuSettingsButton::isHighlighted() const {
    return isCurrentItem(*this, item_);
}

void MenuSettingsButton::paintEvent(QPaintEvent*) {
    // The menu repaints a row whenever its current item changes.
    if (underlined_ != isHighlighted()) {
        // Changing the label asks for another paint, but setLabel has brought `underlined_` up to
        // date by then, so the repainting stops after one round.
        setLabel(labelText_);
    }
}

void MenuSettingsButton::keyPressEvent(QKeyEvent* event) {
    if (isChooseKey(event->key()) && event->modifiers() == Qt::NoModifier) {
        openSettings();
        return;
    }
    // Arrows and Escape belong to the menu.
    event->ignore();
}

void MenuSettingsButton::enterEvent(QEnterEvent* event) {
    highlightItem(*this, item_);
    QAbstractButton::enterEvent(event);
}

// ---- MenuSettingsHeading ----

MenuSettingsHeading::MenuSettingsHeading(const QString& title, const QString& editHelp,
                                         QWidget* parent)
    : MenuSettingsButton(parent), detail_(makePlainLabel(this)) {
    setAccessibleName(editHelp);

    QFont titleFont = smallMenuFont();
    titleFont.setWeight(QFont::DemiBold);
    // The font goes in before setLabel, which builds the underlined or plain font from the one
    // that the label has.
    label().setFont(titleFont);
    // Held at its natural width, so that the stretch further along takes the spare room and the
    // pencil stays beside the title.
    label().setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    label().setForegroundRole(QPalette::PlaceholderText);
    setLabel(title);

    detail_->setFont(smallMenuFont());
    detail_->setForegroundRole(QPalette::PlaceholderText);
    detail_->hide();

    pencil_ = new QLabel(this);
    pencil_->setAttribute(Qt::WA_TransparentForMouseEvents);
    pencil_->setFixedWidth(pencilWidth);
    pencil_->setAlignment(Qt::AlignCenter);
    tintPencil();

    auto* stack = new QHBoxLayout(this);
    stack->setContentsMargins(edgeInset, headingTopInset, edgeInset, headingBottomInset);
    stack->setSpacing(headingSpacing);
    stack->addWidget(&label(), 0, Qt::AlignVCenter);
    // The spacer is 3 - 6 = -3 wide: it takes back part of the spacing of 6 that the layout puts
    // between title and pencil.
    stack->addSpacing(spacingAfterHeadingTitle - headingSpacing);
    stack->addWidget(pencil_, 0, Qt::AlignVCenter);
    stack->addStretch(1);
    stack->addWidget(detail_, 0, Qt::AlignVCenter);
}

void MenuSettingsHeading::tintPencil() {
    pencil_->setPixmap(tintedSymbol(pencilSymbol, pencilPointSize,
                                    palette().color(QPalette::PlaceholderText),
                                    devicePixelRatioF()));
}

void MenuSettingsHeading::changeEvent(QEvent* event) {
    MenuSettingsButton::changeEvent(event);
    // The pencil's colour is baked into its pixmap, so unlike the labels it does not follow a new
    // palette by itself.
    if (event->type() == QEvent::PaletteChange) {
        tintPencil();
    }
}

void MenuSettingsHeading::setDetail(const QString& detail, const QString& help) {
    // isHidden tells whether the label was hidden explicitly, whereas isVisible would also be
    // false whenever the menu is closed. The first call gets past this test even with an empty
    // detail, because the constructor hid the label.
    if (detail_->text() == detail && !detail_->isHidden()) {
        return;
    }
    detail_->setText(detail);
    detail_->show();
    setAccessibleDescription(help);
    updateGeometry();
}

QSize MenuSettingsHeading::sizeHint() const {
    // The layout's fitting size, raised to the minimum height when the fonts are small.
    const QSize fitting = MenuSettingsButton::sizeHint();
    return {fitting.width(), std::max(fitting.height(), minimumHeight)};
}

QWidgetAction* makeHeadingItem(UIString title, UIString editHelp, QObject* parent) {
    auto* item = new QWidgetAction(parent);
    item->setText(localized(title));
    // Made without a parent: setDefaultWidget hands the heading to the action, which deletes it
    // along with itself.
    auto* heading = new MenuSettingsHeading(localized(title), localized(editHelp));
    heading->setMenuItem(item);
    item->setDefaultWidget(heading);
    return item;
}

// ---- ConnectionStatusRow ----

QColor statusDotColor(StatusIcon::Style style, const QPalette& palette) {
    // The two warning styles use one colour for light and dark; the other styles have a variant
    // for each. A value outside the enumeration yields an invalid colour.
    const bool dark = isDark(palette);
    switch (style) {
    case StatusIcon::Style::idle:
        return dark ? QColor(152, 152, 157) : QColor(142, 142, 147);
    case StatusIcon::Style::busy:
        return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
    case StatusIcon::Style::connected:
        return dark ? QColor(48, 209, 88) : QColor(52, 199, 89);
    case StatusIcon::Style::attention:
    case StatusIcon::Style::warning:
        return StatusIcon::warningColor();
    }
    return {};
}

ConnectionStatusRow::ConnectionStatusRow(QWidget* parent)
    : MenuSettingsButton(parent),
      detail_(makePlainLabel(this)),
      dotColor_(statusDotColor(style_, palette())) {
    resize(size_);
    setAccessibleDescription(localized(UIString::openDeviceSettings));

    QFont titleFont = menuFont();
    titleFont.setBold(true);
    label().setFont(titleFont);
    label().setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    detail_->setFont(smallMenuFont());
    detail_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    detail_->setWordWrap(true);
    detail_->setForegroundRole(QPalette::PlaceholderText);
    detail_->hide();
}

void ConnectionStatusRow::update(const QString& title, const std::optional<QString>& detail,
                                 StatusIcon::Style style, const QString& spokenTitle) {
    // The dot and the spoken name are brought up to date before the early return below, so a
    // change of style alone, such as busy to connected, still repaints. `QWidget::update` is
    // spelled out because this method hides it.
    style_ = style;
    dotColor_ = statusDotColor(style, palette());
    QWidget::update();

    const QString detailText = detail.value_or(QString());
    const QString spoken = spokenTitle.isEmpty() ? title : spokenTitle;
    // An absent detail and an empty one are treated alike: no second line, and no line break in
    // the spoken name.
    const bool hidden = detailText.isEmpty();
    const QString name = hidden ? spoken : spoken + QLatin1Char('\n') + detailText;
    // Set only when it differs, so that assistive tools are not told of a change on every refresh.
    if (accessibleName() != name) {
        setAccessibleName(name);
    }
    if (labelText() == title && detail_->text() == detailText) {
        return;
    }
    setLabel(title);
    detail_->setText(detailText);
    // The hidden state is settled before the measuring, since resizeToContent and layOut both read
    // it to decide whether the detail takes up room.
    detail_->setHidden(hidden);
    resizeToContent();
}

int ConnectionStatusRow::textWidth() const {
    return width() - textInset - edgeInset;
}

void ConnectionStatusRow::resizeToContent() {
    // Suppose the insets add up to 40 and the maximum is 300. A title of 100 and a detail of 400
    // give max(140, min(440, 300)) = 300, and the detail wraps within 260. A title of 350 gives
    // 390 whatever the detail.
    const int titleWidth = oneLineWidth(labelText(), label().font());
    const int detailWidth =
        detail_->isHidden() ? 0 : oneLineWidth(detail_->text(), detail_->font());
    // The title is shown whole, however long.
    const int width = std::max(titleWidth + textInset + edgeInset,
                               std::min(detailWidth + textInset + edgeInset, maximumDetailWidth));
    // A detail longer than the widest row wraps rather than running out of it.
    const int detailHeight =
        detail_->isHidden() ? 0 : detail_->heightForWidth(width - textInset - edgeInset);
    // `size_` records what the content needs, while the widget keeps any greater width that it
    // already has. The text is then at least as wide as measured, so the detail needs no more
    // lines than the height allows for.
    size_ = {width, baseHeight + detailHeight};
    resize(std::max(this->width(), width), size_.height());
    updateGeometry();
    // Called directly because a resize to the same size sends no event, and a hidden widget gets
    // its event only when shown.
    layOut();
}

void ConnectionStatusRow::layOut() {
    const bool rightToLeft = isRightToLeft();
    const int titleHeight = label().sizeHint().height();
    // The wider inset lies on the dot's side. From right to left the dot is on the right, so the
    // text starts at the plain edge inset; its width is the same either way.
    const int x = rightToLeft ? edgeInset : textInset;
    const int y = lineCentre - titleHeight / 2;
    label().setGeometry(x, y, textWidth(), titleHeight);
    if (!detail_->isHidden()) {
        detail_->setGeometry(x, y + titleHeight + detailGap, textWidth(),
                             detail_->heightForWidth(textWidth()));
    }
}

void ConnectionStatusRow::paintEvent(QPaintEvent* event) {
    // The base goes first, to bring the title's underline in line with the menu's current item.
    MenuSettingsButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor_);
    const double x = isRightToLeft() ? width() - edgeInset - dotSize : edgeInset;
    // Dividing by 2.0 keeps a dot of odd size centred on the title's line; integer division would
    // shift it by half a pixel.
    painter.drawEllipse(QRectF(x, lineCentre - dotSize / 2.0, dotSize, dotSize));
}

void ConnectionStatusRow::resizeEvent(QResizeEvent* event) {
    MenuSettingsButton::resizeEvent(event);
    layOut();
}

void ConnectionStatusRow::changeEvent(QEvent* event) {
    MenuSettingsButton::changeEvent(event);
    // The labels are placed by hand, without a layout, so nothing else would mirror them when the
    // direction changes.
    if (event->type() == QEvent::LayoutDirectionChange) {
        layOut();
    } else if (event->type() == QEvent::PaletteChange) {
        dotColor_ = statusDotColor(style_, palette());
    }
}

// ---- MenuRadioButton ----

MenuRadioButton::MenuRadioButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFont(menuRowFont());
    // The keyboard focus stays with the surrounding row, which turns keys into clicks on this
    // button.
    setFocusPolicy(Qt::NoFocus);
    setTitle(title);
}

void MenuRadioButton::setTitle(const QString& title) {
    // Painting and measuring use `title_`, the raw title; the button's own text is not what
    // paintEvent draws.
    title_ = title;
    setText(buttonTitle(title));
    setAccessibleName(title);
    updateGeometry();
    QWidget::update();
}

void MenuRadioButton::setEmphasized(bool emphasized) {
    // The row calls this from its paintEvent. Without the comparison each paint would ask for
    // another, without end.
    if (emphasized_ != emphasized) {
        emphasized_ = emphasized;
        QWidget::update();
    }
}

// In the button's own coordinates; the row shifts it by the button's position to fill the same
// spot. With a mark of 16 in a button of 200 by 22, it lies at (184, 3), or at (0, 3) from right
// to left.
QRect MenuRadioButton::markRect() const {
    const int x = isRightToLeft() ? 0 : width() - markSize;
    return {x, (height() - markSize) / 2, markSize, markSize};
}

QSize MenuRadioButton::sizeHint() const {
    // Asks for room for the whole title; paintEvent shortens it only if the button ends up
    // narrower.
    const int titleWidth = oneLineWidth(title_, font());
    return {titleWidth + controlGap + markSize, radioButtonHeight};
}

void MenuRadioButton::nextCheckState() {
    // A radio mark is set by choosing it and cleared only by choosing another.
    setChecked(true);
}

void MenuRadioButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    const QColor textColor = !isEnabled()  ? colors.color(QPalette::Disabled, QPalette::Text)
                             : emphasized_ ? colors.color(QPalette::HighlightedText)
                                           : colors.color(QPalette::WindowText);

    const QRect mark = markRect();
    const int textWidth = width() - markSize - controlGap;
    const int textX = isRightToLeft() ? markSize + controlGap : 0;
    painter.setPen(textColor);
    painter.drawText(QRect(textX, 0, textWidth, height()),
                     QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft) | Qt::AlignVCenter |
                         Qt::TextSingleLine,
                     elidedName(title_, font(), textWidth, Cut::middle));

    // The row fills the mark of a selected choice with the accent colour; the button adds the
    // outline of an empty mark and the dot of a set one.
    const QRectF circle = QRectF(mark).adjusted(0.5, 0.5, -0.5, -0.5);
    // An unselected mark is only an outline. On a highlighted row its alpha is 0, because the row,
    // painted beneath as the parent, has already drawn a filled mark with a ring.
    if (!isChecked()) {
        painter.setPen(QPen(fadedText(colors, emphasized_ ? 0 : secondaryTextAlpha), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
        return;
    }
    // On an enabled button the dot contrasts with the accent fill from the row. The row fills
    // nothing when disabled, so the button then draws ring and dot itself in the disabled text
    // colour.
    const QColor dot = isEnabled() ? colors.color(QPalette::HighlightedText) : textColor;
    if (!isEnabled()) {
        painter.setPen(QPen(textColor, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    // Centred on the mark: for one of 16 the circle runs from 0.5 to 15.5, its centre is 8, and
    // the dot of 6 spans 5 to 11.
    painter.drawEllipse(QRectF(circle.center().x() - radioDotSize / 2.0,
                               circle.center().y() - radioDotSize / 2.0, radioDotSize,
                               radioDotSize));
}

// ---- MenuSwitch ----

MenuSwitch::MenuSwitch(QWidget* parent) : Switch(Size::mini, parent) {
    setFocusPolicy(Qt::NoFocus);
}

// ---- MenuControlRow ----

MenuControlRow::MenuControlRow(QAbstractButton* control, int minimumWidth)
    : control_(control), minimumWidth_(minimumWidth) {
    // The row becomes the control's parent and so its owner. The control must not be null; it is
    // used without a test throughout.
    control_->setParent(this);
    control_->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

MenuControlRow::MenuControlRow(const QString& title, QAbstractButton* control, int minimumWidth,
                               QWidget* parent)
    : MenuControlRow(control, minimumWidth) {
    setParent(parent);
    control_->setAccessibleName(title);
    setAccessibleName(title);

    // A label marks a row whose layout places the control. Radio rows have none, and resizeEvent
    // and showEmphasis tell the two kinds apart by it.
    label_ = makePlainLabel(this);
    label_->setFont(menuRowFont());
    label_->setText(title);

    // All that the row needs besides the control. With a label of 80, insets of 14 and a gap of 10
    // it is 118; a control of 26 makes 144, and a minimum width of 250 would still win.
    const int labelWidth = label_->sizeHint().width() + 2 * edgeInset + controlGap;
    size_ = {std::max(minimumWidth, control_->sizeHint().width() + labelWidth), controlRowHeight};
    resize(size_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(edgeInset, 0, edgeInset, 0);
    row->setSpacing(controlGap);
    row->addWidget(label_, 1, Qt::AlignVCenter);
    row->addWidget(control_, 0, Qt::AlignVCenter);
}

MenuControlRow* MenuControlRow::makeRadioRow(const QString& title, int minimumWidth,
                                             const QString& spokenTitle) {
    auto* button = new MenuRadioButton(title);
    // The row takes every click and performs it on the button.
    button->setAttribute(Qt::WA_TransparentForMouseEvents);
    // This constructor creates no label, as the button draws the title itself; the name and size
    // are therefore filled in by the next two calls.
    auto* row = new MenuControlRow(button, minimumWidth);
    row->speak(title, spokenTitle);
    row->resizeForRadioTitle();
    return row;
}

void MenuControlRow::speak(const QString& title, const QString& spokenTitle) {
    const QString spoken = spokenTitle.isEmpty() ? title : spokenTitle;
    // Row and control get the same name, so it does not matter which of them an assistive tool
    // lands on.
    control_->setAccessibleName(spoken);
    setAccessibleName(spoken);
}

void MenuControlRow::resizeForRadioTitle() {
    // As wide as the whole title: only a name inside it is ever cut short, by whoever made it.
    const int width =
        std::max(control_->sizeHint().width() + 2 * edgeInset + controlGap, minimumWidth_);
    size_ = {width, controlRowHeight};
    resize(width, controlRowHeight);
    // Placed at once, since a resize that changes nothing, or that happens while the row is
    // hidden, sends no event now.
    placeRadioButton();
    updateGeometry();
}

void MenuControlRow::placeRadioButton() {
    // The button spans the row between its insets, which puts its mark at the trailing edge
    // however wide the menu makes the row.
    control_->setGeometry(edgeInset, radioButtonInset, width() - 2 * edgeInset, radioButtonHeight);
}

void MenuControlRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!label_) {
        placeRadioButton();
    }
}

void MenuControlRow::setRadioTitle(const QString& title, const QString& spokenTitle) {
    auto* radio = qobject_cast<MenuRadioButton*>(control_);
    // The row that the menu has widened keeps its width.
    if (radio && radio->title() == title) {
        // The spoken title can change while the shown one does not, so the names are refreshed
        // even here.
        speak(title, spokenTitle);
        return;
    }
    if (radio) {
        radio->setTitle(title);
    }
    speak(title, spokenTitle);
    if (item_) {
        item_->setText(menuItemText(title));
    }
    resizeForRadioTitle();
}

void MenuControlRow::update(bool selected, bool enabled) {
    // Compared before the new state is stored; afterwards there would be no difference left to
    // see. The row repaints for itself because it draws the fill of a radio mark.
    if (selected != isSelected_ || enabled != control_->isEnabled()) {
        QWidget::update();
    }
    isSelected_ = selected;
    if (item_) {
        item_->setEnabled(enabled);
    }
    control_->setEnabled(enabled);
    // setChecked emits no `clicked`, so state passed in from outside is not mistaken for a choice
    // by the user.
    control_->setChecked(selected);
}

bool MenuControlRow::isActive() const {
    // Item and control must both allow it. A row whose item has not been set yet is inactive, and
    // so ignores clicks and draws no highlight.
    return isActiveItem(item_) && control_->isEnabled();
}

bool MenuControlRow::isHighlighted() const {
    return isActive() && isCurrentItem(*this, item_);
}

void MenuControlRow::showEmphasis(bool highlighted) {
    if (label_) {
        const auto role = highlighted ? QPalette::HighlightedText : QPalette::WindowText;
        // This runs during painting, and setting the role schedules a repaint, so it is set only
        // when it changes.
        if (label_->foregroundRole() != role) {
            label_->setForegroundRole(role);
        }
    } else if (auto* radio = qobject_cast<MenuRadioButton*>(control_)) {
        radio->setEmphasized(highlighted);
    }
}

void MenuControlRow::paintEvent(QPaintEvent*) {
    const bool highlighted = isHighlighted();
    showEmphasis(highlighted);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor accent = palette().color(QPalette::Highlight);
    if (highlighted) {
        paintRowHighlight(painter, rect(), accent);
    }

    // A switch draws itself; only a radio button's mark is filled by the row.
    auto* radio = qobject_cast<MenuRadioButton*>(control_);
    if (!radio || !isActive()) {
        return;
    }
    std::optional<QColor> mark;
    // Selected means accent; unselected but highlighted means the window colour, so that the mark
    // stands out from the highlight; otherwise nothing is filled and the button's faint outline is
    // all there is.
    if (isSelected_) {
        mark = accent;
    } else if (highlighted) {
        mark = palette().color(QPalette::Window);
    }
    if (!mark) {
        return;
    }
    const QRectF rect = QRectF(radio->markRect().translated(radio->pos()));
    painter.setBrush(*mark);
    // A selected mark has the same accent colour as the highlight behind it, and without this ring
    // its edge would disappear.
    if (highlighted) {
        QColor white(Qt::white);
        white.setAlphaF(static_cast<float>(markStrokeOpacity));
        painter.setPen(QPen(white, 1));
    }
    // The mark is square, so a corner radius of half its height makes a circle. The half-pixel
    // inset puts the one-pixel ring on whole pixels.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), rect.height() / 2,
                            rect.height() / 2);
}

void MenuControlRow::mousePressEvent(QMouseEvent* event) {
    // The base is not called, since it would ignore the event and let the press travel on to the
    // menu.
    pressedInside_ = isActive() && rect().contains(event->position().toPoint());
}

void MenuControlRow::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts only after a press that began on this row, so a drag that started elsewhere
    // and ends here chooses nothing.
    if (!pressedInside_) {
        return;
    }
    // Cleared before the click, whose handlers may run any code. The test that follows is made
    // afresh because the row may have been disabled, or the pointer moved away, since the press.
    pressedInside_ = false;
    if (isActive() && rect().contains(event->position().toPoint())) {
        // The click goes through the control's own check logic and emits `clicked`. Unlike a
        // settings button, the row does not close the menu.
        control_->click();
    }
}

void MenuControlRow::keyPressEvent(QKeyEvent* event) {
    if (isChooseKey(event->key()) && event->modifiers() == Qt::NoModifier) {
        // On an inactive row a choose key is swallowed and does nothing, rather than reaching the
        // menu; other keys, such as the arrows, are passed on.
        if (isActive()) {
            control_->click();
        }
        return;
    }
    event->ignore();
}

void MenuControlRow::enterEvent(QEnterEvent* event) {
    highlightItem(*this, item_);
    QWidget::enterEvent(event);
}

QWidgetAction* makeRowItem(const QString& title, MenuControlRow* row, QObject* parent) {
    auto* item = new QWidgetAction(parent);
    item->setText(menuItemText(title));
    // Linked before the row is handed over, because highlighting, enabling and clicking all go
    // through the item. The action then owns the row and deletes it with itself.
    row->setMenuItem(item);
    item->setDefaultWidget(row);
    return item;
}

} // namespace velmora
