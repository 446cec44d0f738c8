#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace velmora {

// The symbols that the menu and the settings show: our own small drawings, kept under the names
// of the system symbols that they stand for ("gear", "ipad.landscape", ...) and tinted at use.

/// Every symbol that there is, sorted.
QStringList symbolNames();
bool hasSymbol(const QString& name);

/// `name` fitted into `size` points, its aspect kept, centred, in `color`; for a screen of
/// `pixelRatio`. A transparent pixmap for a name that there is no drawing of.
QPixmap symbolPixmap(const QString& name, QSize size, const QColor& color, double pixelRatio = 2.0);
/// A colour that follows the palette in use, so that a symbol suits light and dark alike.
using PaletteColor = std::function<QColor(const QPalette&)>;

/// For buttons: the symbol in `color`, crisp at any size the button asks for.
QIcon symbolIcon(const QString& name, const QColor& color);
/// The same in a colour of the application's palette at the time it is drawn.
QIcon symbolIcon(const QString& name, PaletteColor color);

/// Draws one symbol at a fixed point size in a palette colour, the secondary label colour unless
/// told otherwise. Hidden from accessibility unless given an accessible name.
class SymbolView : public QWidget {
    Q_OBJECT

public:
    SymbolView(QString name, int pointSize, QWidget* parent = nullptr);

    const QString& name() const { return name_; }
    void setName(const QString& name);
    void setColor(PaletteColor color);
    /// The square that it takes; the drawing is fitted inside at `pointSize`.
    void setFrameSize(QSize size);

    QSize sizeHint() const override { return frame_; }
    QSize minimumSizeHint() const override { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    int pointSize_;
    QSize frame_;
    PaletteColor color_;
};

} // namespace velmora
