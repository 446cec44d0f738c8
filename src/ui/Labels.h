#pragma once

#include "ui/Fonts.h"
#include "ui/Symbols.h"

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QToolButton>

namespace velmora {

// Labels and buttons for texts from anywhere. Device, layout and power source names come from
// outside: a label never reads them as HTML or links, a button title never as a mnemonic, a help
// tag never as rich text.

/// A label that shows `text` exactly as it is, in `style`.
QLabel* plainLabel(const QString& text = {}, TextStyle style = TextStyle::body,
                   QWidget* parent = nullptr);
/// A block's heading: headline font.
QLabel* heading(const QString& text, QWidget* parent = nullptr);
/// A setting's title: body font, medium weight.
QLabel* settingTitle(const QString& text, QWidget* parent = nullptr);
/// The note under a setting: callout font, secondary colour, wrapping onto as many lines as it
/// needs.
QLabel* note(const QString& text, QWidget* parent = nullptr);
/// Shows the text in the secondary colour from now on.
void makeSecondary(QWidget& widget);

/// A symbol followed by a text, as the system's labels with an icon are: the symbol at the text's
/// size, 5 points apart. `symbolColor` empty keeps the text's own colour.
class SymbolLabel : public QWidget {
    Q_OBJECT

public:
    SymbolLabel(const QString& symbol, const QString& text, TextStyle style = TextStyle::body,
                QWidget* parent = nullptr);

    QLabel& label() const { return *label_; }
    SymbolView& symbol() const { return *symbol_; }
    void setText(const QString& text);
    void setSymbolColor(PaletteColor color);

private:
    SymbolView* symbol_;
    QLabel* label_;
};

/// `text` as a button or menu title: an ampersand stays an ampersand.
QString buttonTitle(const QString& text);
/// `text` as a tooltip shows it, plain, line breaks kept.
QString plainToolTip(const QString& text);
/// The help tag of `widget`: its tooltip and its accessibility hint. Empty removes both.
void setHelp(QWidget& widget, const QString& text);

/// A standard push button.
QPushButton* pushButton(const QString& title, QWidget* parent = nullptr);
/// A push button with a symbol before its title.
QPushButton* pushButton(const QString& symbol, const QString& title, QWidget* parent = nullptr);
/// A borderless button whose title is drawn in the accent colour, as a link; the callout font
/// unless set otherwise.
QPushButton* linkButton(const QString& title, QWidget* parent = nullptr);
/// A borderless button that shows only `symbol`; `label` is its accessible name and help tag.
QToolButton* iconButton(const QString& symbol, const QString& label, QWidget* parent = nullptr);

} // namespace velmora
