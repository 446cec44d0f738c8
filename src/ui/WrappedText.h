#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace velmora {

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

} // namespace velmora
