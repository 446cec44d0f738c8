#pragma once

#include "app/StatusIcon.h"
#include "model/UIString.h"
#include "ui/Switch.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWidgetAction>

#include <optional>

class QLabel;
class QMenu;
class QPainter;
class QRectF;

namespace velmora {

// The status menu's own rows: headings, the status line, switch and radio rows. Each is the view
// of a QWidgetAction and knows that item, because a row's enabling, visibility and highlight are
// the item's. Sizes are in points as the menu lays them out. Main thread only.

namespace MenuRowMetrics {
/// The inset of a row's content from the leading and trailing edges of the menu.
inline constexpr int edgeInset = 16;
/// The space between a switch row's label and its switch, and the slack a radio row keeps.
inline constexpr int controlGap = 12;
inline constexpr int controlRowHeight = 26;
inline constexpr int radioButtonHeight = 22;
inline constexpr int radioButtonInset = 2;
/// The narrowest radio and switch rows of a device menu and of the power-mode menu.
inline constexpr int deviceRowMinimumWidth = 190;
inline constexpr int powerRowMinimumWidth = 220;
/// A name from outside is cut short in the middle beyond this width, so that the menu keeps a sane
/// width; the words of the row around it are never cut.
inline constexpr int maximumNameWidth = 360;
/// A second line wraps rather than making its row wider than this.
inline constexpr int maximumDetailWidth = 360;
/// The Mac's standard menu font size, of plain items, a point above the system font's.
inline constexpr int menuFontSize = 14;
/// The size of the switch and radio rows' titles: the menu font at the system font's size.
inline constexpr int rowTitleFontSize = 13;
/// The Mac's small system font size, of headings and second lines.
inline constexpr int smallFontSize = 11;
} // namespace MenuRowMetrics

/// The font of the status menu's plain items, its warning and its headers: the system font at the
/// Mac's menu size.
QFont menuFont();
/// The font of the titles of the switch and radio rows, a point smaller than the plain items'.
QFont menuRowFont();
/// The small system font of the menu's headings and second lines.
QFont smallMenuFont();

/// Fills the highlight of the current row or item whose bounds are `bounds`: a rounded rectangle
/// in `color`, inset from the edges. Leaves the painter with no pen.
void paintRowHighlight(QPainter& painter, const QRectF& bounds, const QColor& color);

/// A name from outside (a device's, an arrangement's) as a menu row shows it, alone or inside a
/// sentence of ours: on one line, and cut short in the middle when it is wider than
/// `maximumNameWidth`.
QString menuName(const QString& name);
/// `text` as a menu item's title: the names in it come from the user's devices and layouts, and
/// an ampersand would be a mnemonic and a tab the start of a shortcut. Never shortened: a menu
/// shows its rows whole, and only the names inside them are capped, by `menuName`.
QString menuItemText(const QString& text);

/// A symbol drawn from its SVG in one colour, `pointSize` square, for the screen's pixel ratio.
QPixmap tintedSymbol(const char* svg, int pointSize, const QColor& color, double pixelRatio);

/// The menu in which `row` is shown now; null when it is shown in none.
QMenu* enclosingMenu(const QWidget& row);
/// Closes `menu` and every menu that it was opened from, as choosing an item does.
void closeMenuChain(QMenu* menu);
/// The item can be chosen: it is enabled and shown.
bool isActiveItem(const QAction* item);

/// A borderless button that fills its menu item: a click closes the menu and triggers the item,
/// so that whoever handles the item can read its data. Its label is underlined while the item is
/// highlighted; it draws no highlight of its own.
class MenuSettingsButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit MenuSettingsButton(QWidget* parent = nullptr);

    QLabel& label() const { return *label_; }
    const QString& labelText() const { return labelText_; }
    void setLabel(const QString& text);

    QAction* menuItem() const { return item_; }
    void setMenuItem(QAction* item) { item_ = item; }

    /// Does nothing while the item is missing, disabled or hidden.
    void openSettings();

protected:
    /// The item is the menu's current one, by the pointer or by the keyboard.
    bool isHighlighted() const;

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    QLabel* label_;
    QString labelText_;
    QPointer<QAction> item_;
    bool underlined_ = false;
};

/// A section heading of the status menu: its title, a pencil mark that tells that it opens the
/// settings, and on the trailing side an optional detail such as the delay in force.
class MenuSettingsHeading : public MenuSettingsButton {
    Q_OBJECT

public:
    static constexpr int minimumHeight = 22;

    MenuSettingsHeading(const QString& title, const QString& editHelp, QWidget* parent = nullptr);

    QLabel& detail() const { return *detail_; }
    /// Leaves everything as it is when `detail` is shown already.
    void setDetail(const QString& detail, const QString& help);

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    /// The pencil is drawn in the secondary text colour of the palette in use.
    void tintPencil();

    QLabel* detail_;
    QLabel* pencil_;
};

/// Makes the heading item of a section; `parent` owns it. Whoever handles the section connects
/// to its `triggered` signal, which a click sends after the menu has closed.
QWidgetAction* makeHeadingItem(UIString title, UIString editHelp, QObject* parent);

/// The status line of the menu: a dot in the status icon's colour, the status in bold and an
/// optional second line. The row is as wide as its title, which it shows whole.
class ConnectionStatusRow : public MenuSettingsButton {
    Q_OBJECT

public:
    static constexpr int baseHeight = 34;
    static constexpr int initialWidth = 220;
    /// The title line's centre and the dot's lie this far below the top edge.
    static constexpr int lineCentre = 17;
    static constexpr int dotSize = 9;
    /// From the leading edge to the text column, past the dot.
    static constexpr int textInset = 34;
    static constexpr int detailGap = 2;

    explicit ConnectionStatusRow(QWidget* parent = nullptr);

    QLabel& detail() const { return *detail_; }
    QColor dotColor() const { return dotColor_; }
    StatusIcon::Style style() const { return style_; }

    using QWidget::update;
    /// `spokenTitle` is what the row's accessible name says in place of `title`, which may hold
    /// names cut short for the menu; empty, the title itself.
    void update(const QString& title, const std::optional<QString>& detail, StatusIcon::Style style,
                const QString& spokenTitle = {});

    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layOut();
    int textWidth() const;
    void resizeToContent();

    QLabel* detail_;
    StatusIcon::Style style_ = StatusIcon::Style::idle;
    QColor dotColor_;
    QSize size_{initialWidth, baseHeight};
};

/// The colour of the status row's dot for a style, in the palette's appearance.
QColor statusDotColor(StatusIcon::Style style, const QPalette& palette);

/// A radio button whose title stands at the leading side and whose mark at the trailing edge of
/// its row. Clicking it selects it; only its owner deselects it.
class MenuRadioButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int markSize = 14;

    explicit MenuRadioButton(const QString& title, QWidget* parent = nullptr);

    /// The title as drawn; `text()` holds it as a button title, so that no character of a name
    /// from outside becomes a shortcut.
    const QString& title() const { return title_; }
    void setTitle(const QString& title);

    /// Drawn in the highlighted text colour, on the row's accent background.
    void setEmphasized(bool emphasized);
    /// Where the mark is drawn, in the button's coordinates.
    QRect markRect() const;

    QSize sizeHint() const override;

protected:
    void nextCheckState() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    bool emphasized_ = false;
};

/// The on-off control of a switch row: the settings' switch in its mini size.
class MenuSwitch : public Switch {
    Q_OBJECT

public:
    explicit MenuSwitch(QWidget* parent = nullptr);
};

/// A row holding one control, a switch beside its label or a radio button with its own title.
/// A click anywhere on the row, or Space or Return while it has the keyboard, operates the
/// control; the menu stays open.
class MenuControlRow : public QWidget {
    Q_OBJECT

public:
    /// The switch form: `title` on the leading side, `control` on the trailing side.
    MenuControlRow(const QString& title, QAbstractButton* control, int minimumWidth,
                   QWidget* parent = nullptr);
    /// The radio form, of the width of `title` and at least `minimumWidth`. `spokenTitle` is what
    /// the row's accessible name says in place of `title`, which may hold a name cut short for
    /// the menu; empty, the title itself.
    static MenuControlRow* makeRadioRow(const QString& title, int minimumWidth,
                                        const QString& spokenTitle = {});

    QAbstractButton& control() const { return *control_; }
    /// Null for radio rows, whose button shows its own title.
    QLabel* label() const { return label_; }
    bool isSelected() const { return isSelected_; }

    QAction* menuItem() const { return item_; }
    void setMenuItem(QAction* item) { item_ = item; }

    using QWidget::update;
    void update(bool selected, bool enabled);
    /// Retitles a radio row and its item, widening the row for a longer title. The title shown
    /// already keeps the row's width; only what the row speaks may change.
    void setRadioTitle(const QString& title, const QString& spokenTitle = {});

    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MenuControlRow(QAbstractButton* control, int minimumWidth);

    /// The item can be chosen and the control is enabled.
    bool isActive() const;
    bool isHighlighted() const;
    /// The accessible names of the row and its control.
    void speak(const QString& title, const QString& spokenTitle);
    void showEmphasis(bool highlighted);
    void resizeForRadioTitle();
    /// A radio button spans the row, so that its mark stays at the trailing edge of the menu.
    void placeRadioButton();

    QAbstractButton* control_;
    QLabel* label_ = nullptr;
    const int minimumWidth_;
    QSize size_;
    QPointer<QAction> item_;
    bool pressedInside_ = false;
    bool isSelected_ = false;
};

/// Makes the item that shows `row`; `parent` owns both.
QWidgetAction* makeRowItem(const QString& title, MenuControlRow* row, QObject* parent);

} // namespace velmora
