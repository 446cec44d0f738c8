#pragma once

#include <QWidget>

namespace velmora {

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
