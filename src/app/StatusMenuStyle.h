#pragma once

#include <QProxyStyle>
#include <QString>
#include <QStyleOptionMenuItem>

namespace velmora {

/// A shortcut in the toolkit's portable form ("Ctrl+Shift+Z") as a Mac menu writes it: the
/// modifier glyphs in the order Control, Option, Shift, Command, then the key ("⇧⌘Z").
QString macShortcutText(const QString& portable);

/// The style of the status menu. The menu shows no state column, so its plain items (titles with
/// an optional symbol, shortcut or submenu arrow, without check mark) stand in the columns of its
/// own rows: the symbol or title where the text of the rows starts, instead of after the column
/// that the application style reserves for a check mark or an icon, and the shortcut or arrow
/// where their switches and marks end. Shortcuts are written with the Mac's modifier glyphs, the
/// items in the menu font of the rows' family, and the current item is highlighted as a row is.
/// Everything else is the application style's.
class StatusMenuStyle : public QProxyStyle {
public:
    using QProxyStyle::polish;
    void polish(QWidget* widget) override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

private:
    void drawSubmenuArrow(const QStyleOptionMenuItem& item, const QRect& content, bool selected,
                          QPainter* painter, const QWidget* widget) const;
};

} // namespace velmora
