#pragma once

#include "support/MainLoop.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace velmora {

// Small pieces of the Arrangements pane that the shared ui helpers do not have.

/// Tells assistive technologies that `widget` is the heading of the block below it.
void markAsHeading(QWidget& widget);
/// Keeps a drawing that only repeats what a text beside it says away from assistive technologies.
void hideFromAccessibility(QWidget& widget);

/// The small spinning progress indicator that stands beside an arrangement being applied. It turns
/// on the main loop's clock of the window's `UiEnvironment`, and only while it is shown.
class ActivityIndicator : public QWidget {
    Q_OBJECT

public:
    static constexpr int size = 16;
    static constexpr int spokes = 12;
    static constexpr Duration frameInterval = 83ms;

    explicit ActivityIndicator(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {size, size}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int phase_ = 0;
    Task frames_;
};

/// Text from outside, such as a device or layout name, shown as it is: plain, wrapped at words
/// and, within a word too long for the line, anywhere; past its last line it ends in an ellipsis.
/// Its accessible name is the whole text.
class WrappedText : public QWidget {
    Q_OBJECT

public:
    WrappedText(const QString& text, const QFont& font, int maximumLines,
                QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    /// The lines as they are drawn at `width`.
    QStringList lines(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    int maximumLines_;
};

/// A row's title with a status mark after it, on one line while they fit and the mark under the
/// title when the row is too narrow for both.
class TitleWithMark : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 8;
    static constexpr int lineSpacing = 2;

    TitleWithMark(QWidget* title, QWidget* mark, QWidget* parent = nullptr);

    /// The mark stands under the title at the width the widget has now.
    bool stacksMark() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool fitsOnOneLine(int width) const;
    void place();

    QWidget* title_;
    QWidget* mark_;
};

} // namespace velmora
