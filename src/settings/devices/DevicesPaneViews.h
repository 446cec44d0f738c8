#pragma once

#include "support/MainLoop.h"
#include "ui/Symbols.h"

#include <QLabel>
#include <QString>
#include <QWidget>

namespace velmora {

// Small views that only the Devices pane draws.

/// An outside name on one line, cut short in the middle to `width` points of `font`: for titles
/// that do not lay themselves out, such as an alert's.
QString elidedName(const QString& name, const QFont& font, int width);

/// One line of an outside name (an iPad's, a Sidecar device's): shown as plain text, cut short
/// with an ellipsis when it does not fit, and then given in full by its tooltip. Its accessible
/// name is always the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    const QString& fullText() const { return fullText_; }
    void setFullText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString fullText_;
};

/// An `ElidedLabel` that assistive technologies read as a heading.
class HeadingLabel : public ElidedLabel {
    Q_OBJECT

public:
    explicit HeadingLabel(QWidget* parent = nullptr);
};

/// The dot before a device's status line: green while the iPad is connected, orange while it is
/// only plugged in, grey otherwise.
class StatusDot : public QWidget {
    Q_OBJECT

public:
    static constexpr int diameter = 7;

    enum class Tone { connected, attached, absent };

    explicit StatusDot(QWidget* parent = nullptr);

    Tone tone() const { return tone_; }
    void setTone(Tone tone);
    /// The colour of `tone` in `palette`'s appearance.
    static QColor color(Tone tone, const QPalette& palette);

    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone tone_ = Tone::absent;
};

/// A device's picture: its symbol in the accent colour on a rounded tile of a faint accent tint.
class DeviceIcon : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 44;
    static constexpr double cornerRadius = 10;
    static constexpr double tintOpacity = 0.12;
    /// The symbol as the system font of this size draws it.
    static constexpr int symbolPointSize = 23;

    explicit DeviceIcon(QString symbol, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
};

/// The Mac's small indeterminate progress indicator: spokes of fading grey that turn while it is
/// shown. It turns on the main loop's clock of the window's `UiEnvironment`, and stands still
/// without one.
class ProgressSpinner : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 16;
    static constexpr int spokes = 12;
    static constexpr Duration frameInterval = 83ms;

    explicit ProgressSpinner(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {side, side}; }
    int phase() const { return phase_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int phase_ = 0;
    Task frames_;
};

} // namespace velmora
