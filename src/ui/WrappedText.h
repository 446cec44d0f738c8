#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace velmora {

/// `text` broken into lines of `width` points in `font`: at words, and anywhere within a word too
/// long for a line. Past `maximumLines` the last line takes the rest of the text, cut at its end as
/// `elidedName` cuts. The lines hold the text's own characters, with only the blanks at a break
/// left out, so that a name reads the same wrapped and whole.
QStringList wrappedLines(const QString& text, const QFont& font, double width, int maximumLines);

/// Text from outside, such as a device or layout name, shown as it is: plain, wrapped as
/// `wrappedLines` wraps it. Its accessible name is the whole text.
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

} // namespace velmora
