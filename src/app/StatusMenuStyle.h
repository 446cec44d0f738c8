#pragma once

#include <QProxyStyle>
#include <QString>

namespace velmora {

/// A shortcut in the toolkit's portable form ("Ctrl+Shift+Z") as a Mac menu writes it: the
/// modifier glyphs in the order Control, Option, Shift, Command, then the key ("⇧⌘Z").
QString macShortcutText(const QString& portable);

/// The style of the status menu. The menu shows no state column, so its plain items (titles with
/// an optional shortcut or submenu arrow, without check mark or icon) start where the text of its
/// own rows starts, instead of after the column that the application style reserves for a check
/// mark or an icon, and their shortcuts are written with the Mac's modifier glyphs. Everything else
/// is the application style's.
class StatusMenuStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

} // namespace velmora
