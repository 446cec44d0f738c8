#include "ui/ControlStyle.h"

#include "ui/Palette.h"

#include <QPushButton>
#include <QWidget>

namespace velmora {

// A pop-up's text starts 9 points in and stops 21 points before its trailing edge, as on a Mac:
// the style takes the width of the chevrons' square from the field on top of the padding, so the
// trailing padding is only the gap that the square keeps from the edge and from the text.
void applyControlStyle(QWidget& root) {
    root.setStyleSheet(QStringLiteral(R"(
QPushButton:!flat {
    background: palette(button);
    color: palette(button-text);
    border: 1px solid palette(mid);
    border-radius: 5px;
    padding: 2px 10px;
    min-height: 16px;
}
QPushButton:!flat:pressed { background: palette(midlight); }
QPushButton:!flat:default { background: palette(highlight); color: palette(highlighted-text);
                            border-color: palette(highlight); }
QPushButton:!flat:disabled { color: palette(placeholder-text); background: palette(window); }
QComboBox {
    background: palette(button);
    color: palette(button-text);
    border: 1px solid palette(mid);
    border-radius: 5px;
    padding: 2px 4px 2px 8px;
    min-height: 16px;
}
QComboBox:disabled { color: palette(placeholder-text); background: palette(window); }
QComboBox::drop-down {
    subcontrol-origin: padding;
    subcontrol-position: center right;
    width: 16px;
    height: 16px;
    right: 2px;
    border-radius: 4px;
    background: palette(highlight);
}
QComboBox::drop-down:disabled { background: palette(mid); }
QComboBox::separator { background: palette(mid); height: 1px; margin: 2px 6px; }
QComboBox::down-arrow { image: url(:/controls/popup.chevrons.svg); width: 10px;
                        height: 10px; }
QComboBox QAbstractItemView { background: palette(base); color: palette(text);
                              selection-background-color: palette(highlight);
                              selection-color: palette(highlighted-text);
                              border: 1px solid palette(mid); border-radius: 6px; padding: 4px; }
QScrollBar:vertical { background: transparent; width: 11px; margin: 2px 2px 2px 2px; }
QScrollBar::handle:vertical { background: palette(mid); border-radius: 3px; min-height: 32px;
                              margin: 0 1px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }
)"));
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
