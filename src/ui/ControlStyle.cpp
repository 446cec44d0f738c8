#include "ui/ControlStyle.h"

#include "ui/FocusRing.h"
#include "ui/Palette.h"

#include <QEvent>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <utility>

namespace velmora {
namespace {

/// A disabled control keeps its shape, its face drawn at this strength.
constexpr double disabledFaceOpacity = 0.6;

QString css(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// A pop-up's text starts 9 points in and stops 21 points before its trailing edge, as on a Mac:
// the style takes the width of the chevrons' square from the field on top of the padding, so the
// trailing padding is only the gap that the square keeps from the edge and from the text.
//
// The open list draws its own items (PopUpItemDelegate); its window is rounded, and the list
// inside it lets that window's face show through. The focus ring is drawn apart from the controls
// (FocusRing.h), so they draw no focus marks of their own.
//
// Every colour is the root's: a style sheet's own palette() takes the application's.
constexpr auto sheetTemplate = R"(
QPushButton { outline: none; }
QPushButton:!flat {
    background: {button};
    color: {buttonText};
    border: 1px solid {mid};
    border-radius: {controlRadius}px;
    padding: 2px 10px;
    min-height: 16px;
}
QPushButton:!flat:pressed { background: {midlight}; }
QPushButton:!flat:default { background: {accent}; color: {accentText}; border-color: {accent}; }
QPushButton:!flat:disabled { color: {dimmedText}; background: {dimmedButton};
                             border-color: {dimmedMid}; }
QComboBox {
    background: {button};
    color: {buttonText};
    border: 1px solid {mid};
    border-radius: {controlRadius}px;
    padding: 2px 4px 2px 8px;
    min-height: 16px;
}
QComboBox:disabled { color: {dimmedText}; background: {dimmedButton}; border-color: {dimmedMid}; }
QComboBox::drop-down {
    subcontrol-origin: padding;
    subcontrol-position: center right;
    width: 16px;
    height: 16px;
    right: 2px;
    border-radius: 4px;
    background: {accent};
}
QComboBox::drop-down:disabled { background: {dimmedMid}; }
QComboBox::down-arrow { image: url(:/controls/popup.chevrons.svg); width: 10px; height: 10px; }
QComboBox::down-arrow:disabled { image: url(:/controls/popup.chevrons.dimmed.svg); }
QComboBox > QFrame { background: {base}; border: 1px solid {mid};
                     border-radius: {listRadius}px; }
QComboBox QAbstractItemView { background: transparent; color: {text}; border: none;
                              padding: 3px 0; outline: none; }
QLineEdit {
    background: {base};
    color: {text};
    border: 1px solid {mid};
    border-radius: {controlRadius}px;
    padding: 2px 4px;
    selection-background-color: {accent};
    selection-color: {accentText};
}
QLineEdit:disabled { color: {dimmedText}; }
QScrollBar:vertical { background: transparent; width: 11px; margin: 2px 2px 2px 2px; }
QScrollBar::handle:vertical { background: {mid}; border-radius: 3px; min-height: 32px;
                              margin: 0 1px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }
)";

QString styleSheet(const QPalette& palette) {
    const auto role = [&palette](QPalette::ColorRole colorRole) {
        return palette.color(QPalette::Active, colorRole);
    };
    const std::pair<const char*, QString> values[] = {
        {"{button}", css(role(QPalette::Button))},
        {"{buttonText}", css(role(QPalette::ButtonText))},
        {"{mid}", css(role(QPalette::Mid))},
        {"{midlight}", css(role(QPalette::Midlight))},
        {"{accent}", css(accentColor(palette))},
        {"{accentText}", css(role(QPalette::HighlightedText))},
        {"{base}", css(role(QPalette::Base))},
        {"{text}", css(role(QPalette::Text))},
        {"{dimmedText}", css(role(QPalette::PlaceholderText))},
        {"{dimmedButton}", css(withOpacity(role(QPalette::Button), disabledFaceOpacity))},
        {"{dimmedMid}", css(withOpacity(role(QPalette::Mid), disabledFaceOpacity))},
        {"{controlRadius}", QString::number(controlCornerRadius)},
        {"{listRadius}", QString::number(listCornerRadius)},
    };
    QString sheet = QString::fromLatin1(sheetTemplate);
    for (const auto& [name, value] : values) {
        sheet.replace(QLatin1String(name), value);
    }
    return sheet;
}

/// Gives `root` the sheet made for its palette, and again whenever the palette of the root or of
/// its window changes, as in a new appearance: a styled widget keeps the colours that were in force
/// when its sheet was set, and hears of no later palette. The sheet is taken again once the new
/// palette has gone everywhere else, which clears the kept colours on the way.
class StyleKeeper : public QObject {
public:
    explicit StyleKeeper(QWidget& root) : QObject(&root), root_(root) {
        setObjectName(QStringLiteral("controlStyle"));
        root.installEventFilter(this);
        watchWindow();
    }

    void apply() {
        pending_ = false;
        applying_ = true;
        root_.setStyleSheet(QString());
        root_.setStyleSheet(styleSheet(root_.palette()));
        applying_ = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &root_ && event->type() == QEvent::ParentChange) {
            watchWindow();
        }
        const bool paletteChanged = event->type() == QEvent::PaletteChange ||
                                    event->type() == QEvent::ApplicationPaletteChange;
        const bool ours = watched == &root_ || watched == window_;
        if (ours && paletteChanged && !applying_ && !pending_) {
            pending_ = true;
            QMetaObject::invokeMethod(this, &StyleKeeper::apply, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void watchWindow() {
        QWidget* window = root_.window();
        if (window == window_) {
            return;
        }
        if (window_ && window_ != &root_) {
            window_->removeEventFilter(this);
        }
        window_ = window;
        if (window != &root_) {
            window->installEventFilter(this);
        }
    }

    QWidget& root_;
    QPointer<QWidget> window_;
    /// Setting the sheet changes the root's palette too.
    bool applying_ = false;
    bool pending_ = false;
};

} // namespace

void applyControlStyle(QWidget& root) {
    auto* keeper =
        root.findChild<StyleKeeper*>(QStringLiteral("controlStyle"), Qt::FindDirectChildrenOnly);
    if (!keeper) {
        keeper = new StyleKeeper(root);
    }
    keeper->apply();
    drawFocusRingsInside(root);
}

QRegion roundedRegion(const QRect& rect, int radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

void markAsDestructive(QPushButton& button) {
    // Its own style sheet, which wins over the one of its window, in the red of the appearance
    // that it is made in.
    const QColor red = systemColor(SystemColor::red, button.palette());
    QPalette colors = button.palette();
    colors.setColor(QPalette::ButtonText, red);
    button.setPalette(colors);
    button.setStyleSheet(QStringLiteral("QPushButton:enabled { color: %1; }").arg(red.name()));
}

} // namespace velmora
