#include "ui/ControlStyle.h"

#include "ui/FocusRing.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace velmora {
namespace {

/// A disabled control keeps its shape, its face drawn at this strength.
constexpr double disabledFaceOpacity = 0.6;
/// A Mac's tooltip wraps its text once it would grow wider than this.
constexpr int maximumToolTipWidth = 300;
constexpr int toolTipRadius = 5;
/// The size of the Mac's tooltips.
constexpr int toolTipFontSize = 11;

QString css(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

/// `over` laid on `under` at `amount`, opaque.
QColor mixed(const QColor& over, const QColor& under, double amount) {
    const auto channel = [amount](int top, int bottom) {
        return static_cast<int>(top * amount + bottom * (1 - amount) + 0.5);
    };
    return QColor(channel(over.red(), under.red()), channel(over.green(), under.green()),
                  channel(over.blue(), under.blue()));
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
QToolTip { background: {tipBase}; color: {tipText}; border: 1px solid {tipBorder};
           border-radius: {tipRadius}px; padding: 1px 3px; font-family: "{tipFamily}";
           font-size: {tipSize}px; }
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
    const QColor tipBase = role(QPalette::ToolTipBase);
    const QColor tipText = role(QPalette::ToolTipText);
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
        {"{tipBase}", css(tipBase)},
        {"{tipText}", css(tipText)},
        {"{tipBorder}", css(mixed(tipText, tipBase, 0.18))},
        {"{controlRadius}", QString::number(controlCornerRadius)},
        {"{listRadius}", QString::number(listCornerRadius)},
        {"{tipRadius}", QString::number(toolTipRadius)},
        {"{tipFamily}", systemFont(toolTipFontSize).family()},
        {"{tipSize}", QString::number(toolTipFontSize)},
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

/// Gives every tooltip of the application the Mac's shape: as wide as its text up to the Mac's
/// width, wrapping beyond it, with rounded corners. The toolkit wraps a tooltip of rich text, as
/// every tooltip of ours is so that no name is read as markup, to a narrow column of its own
/// choosing.
class ToolTipShaper : public QObject {
public:
    explicit ToolTipShaper(QApplication& application) : QObject(&application) {
        application.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Resize || !watched->inherits("QTipLabel")) {
            return false;
        }
        auto& tip = static_cast<QLabel&>(*watched);
        const QSize wanted = shapedSize(tip);
        if (tip.size() != wanted) {
            // The label still hears of this resize, and lays out its text anew for the size it
            // has when it is drawn.
            tip.resize(wanted);
            keepOnScreen(tip);
        }
        tip.setMask(roundedRegion(tip.rect(), toolTipRadius));
        return false;
    }

private:
    /// As wide as the text on one line, up to the Mac's width; beyond it as wide as the widest of
    /// the lines that the text breaks into at that width.
    static QSize shapedSize(QLabel& tip) {
        tip.setWordWrap(false);
        const int natural = tip.sizeHint().width();
        tip.setWordWrap(true);
        int width = natural;
        if (width > maximumToolTipWidth) {
            // The label lays out the same text in the same font, with room of its own around it.
            QTextDocument text;
            text.setDocumentMargin(0);
            text.setDefaultFont(tip.font());
            if (Qt::mightBeRichText(tip.text())) {
                text.setHtml(tip.text());
            } else {
                text.setPlainText(tip.text());
            }
            const int room = natural - static_cast<int>(std::ceil(text.idealWidth()));
            text.setTextWidth(maximumToolTipWidth - room);
            width = std::min(maximumToolTipWidth, widestLine(text) + room + 1);
        }
        return {width, tip.heightForWidth(width)};
    }

    static int widestLine(const QTextDocument& text) {
        text.documentLayout()->documentSize();
        double widest = 0;
        for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            for (int line = 0; layout && line < layout->lineCount(); ++line) {
                widest = std::max(widest, layout->lineAt(line).naturalTextWidth());
            }
        }
        return static_cast<int>(std::ceil(widest));
    }

    static void keepOnScreen(QWidget& tip) {
        if (const QScreen* screen = tip.screen()) {
            tip.move(movedWithin({tip.pos(), tip.size()}, screen->availableGeometry()).topLeft());
        }
    }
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
    static std::once_flag installed;
    std::call_once(installed, [] {
        if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
            new ToolTipShaper(*application);
        }
    });
}

QRegion roundedRegion(const QRect& rect, int radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

QRect movedWithin(QRect frame, const QRect& area) {
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
    return frame;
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
