/*
 * Makes labels and buttons whose text is shown literally, and gives them their fonts, colours and
 * accessibility texts. The label functions build on plainLabel(), which turns markup off, and then
 * adjust weight, colour or wrapping. Button titles pass through buttonTitle() and help texts
 * through plainToolTip(), while accessible names and descriptions get the unescaped text. A widget
 * made without a parent belongs to the caller until a layout or parent takes it.
 */
#include "ui/Labels.h"

#include "ui/Palette.h"

#include <QEvent>
#include <QHBoxLayout>

namespace velmora {
namespace {

constexpr int symbolTextSpacing = 5;
constexpr int iconButtonSize = 20;
constexpr int iconPointSize = 14;

} // namespace

QLabel* plainLabel(const QString& text, TextStyle style, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setOpenExternalLinks(false);
    label->setFont(font(style));
    label->setText(text);
    return label;
}

QLabel* heading(const QString& text, QWidget* parent) {
    QLabel* label = plainLabel(text, TextStyle::headline, parent);
    label->setAccessibleName(text);
    return label;
}

QLabel* settingTitle(const QString& text, QWidget* parent) {
    QLabel* label = plainLabel(text, TextStyle::body, parent);
    label->setFont(withWeight(label->font(), QFont::Medium));
    return label;
}

QLabel* note(const QString& text, QWidget* parent) {
    QLabel* label = plainLabel(text, TextStyle::callout, parent);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    makeSecondary(*label);
    return label;
}

void makeSecondary(QWidget& widget) {
    // A palette role instead of a fixed colour, so the text follows later palette changes;
    // standardPalette() gives this role half the text's opacity.
    widget.setForegroundRole(QPalette::PlaceholderText);
}

SymbolLabel::SymbolLabel(const QString& symbol, const QString& text, TextStyle style,
                         QWidget* parent)
    : QWidget(parent) {
    label_ = plainLabel(text, style);
    // Valid because systemFont() sizes in pixels: body text gives 13, so the symbol's frame is 15
    // wide and as high as the label's font.
    const int size = label_->font().pixelSize();
    symbol_ = new SymbolView(symbol, size);
    symbol_->setFrameSize({size + 2, label_->fontMetrics().height()});
    symbol_->setColor(nullptr);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(symbolTextSpacing);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    row->addWidget(label_, 1, Qt::AlignVCenter);
    setAccessibleName(text);
}

// The accessible name is a copy of the text, so both change here; setting the text through label()
// leaves the name as it was.
void SymbolLabel::setText(const QString& text) {
    label_->setText(text);
    setAccessibleName(text);
}

void SymbolLabel::setSymbolColor(PaletteColor color) {
    symbol_->setColor(std::move(color));
}

QString buttonTitle(const QString& text) {
    QString title = text;
    // A single ampersand would mark a mnemonic and vanish: "Q&A" becomes "Q&&A", which is drawn as
    // "Q&A". Escape a title once only, as a second pass would double them again.
    title.replace(QLatin1Char('&'), QLatin1String("&&"));
    return title;
}

QString plainToolTip(const QString& text) {
    // An empty text must stay empty, since the wrapper alone would count as a tooltip; setHelp()
    // relies on this to remove one.
    if (text.isEmpty()) {
        return {};
    }
    // Marked as rich text so that nothing in it is taken for markup, then escaped.
    QString escaped = text.toHtmlEscaped();
    // After the escaping, or the inserted tags would themselves be escaped and shown as text.
    escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return QLatin1String("<qt>") + escaped + QLatin1String("</qt>");
}

void setHelp(QWidget& widget, const QString& text) {
    widget.setToolTip(plainToolTip(text));
    widget.setAccessibleDescription(text);
}

QPushButton* pushButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(buttonTitle(title), parent);
    button->setFont(font(TextStyle::body));
    button->setAccessibleName(title);
    button->setAutoDefault(false);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

QPushButton* pushButton(const QString& symbol, const QString& title, QWidget* parent) {
    QPushButton* button = pushButton(title, parent);
    button->setIcon(symbolIcon(symbol, PaletteColor(labelColor)));
    button->setIconSize({13, 13});
    return button;
}

/// Draws its title in the accent colour of the palette in use.
class LinkButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::PaletteChange) {
            tint();
        }
        QPushButton::changeEvent(event);
    }

public:
    void tint() {
        QPalette colors = palette();
        const QColor accent = accentColor(colors);
        // setPalette() sends another PaletteChange, which comes back here through changeEvent();
        // an enabled button that already has the accent colour stops at this point.
        if (colors.color(QPalette::ButtonText) == accent) {
            return;
        }
        colors.setColor(QPalette::ButtonText, accent);
        // setColor() without a group writes to them all, so the fainter disabled colour has to
        // come second.
        colors.setColor(QPalette::Disabled, QPalette::ButtonText, withOpacity(accent, 0.4));
        setPalette(colors);
    }
};

QPushButton* linkButton(const QString& title, QWidget* parent) {
    auto* button = new LinkButton(buttonTitle(title), parent);
    button->setFlat(true);
    button->setFont(font(TextStyle::callout));
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(title);
    button->setAutoDefault(false);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setStyleSheet("QPushButton { border: none; padding: 0; text-align: left; }");
    button->tint();
    return button;
}

QToolButton* iconButton(const QString& symbol, const QString& label, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(symbolIcon(symbol, PaletteColor(secondaryLabelColor)));
    button->setIconSize({iconPointSize, iconPointSize});
    button->setFixedSize(iconButtonSize, iconButtonSize);
    button->setAccessibleName(label);
    setHelp(*button, label);
    return button;
}

} // namespace velmora
