#pragma once

#include "support/MainLoop.h"

#include <QWidget>

namespace velmora {

/// The Mac's small indeterminate progress indicator: spokes of fading grey that turn while it is
/// shown. It turns on the main loop's clock of the window's `UiEnvironment`, and stands still
/// without one.
class ActivityIndicator : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 16;
    static constexpr int spokes = 12;
    static constexpr Duration frameInterval = 83ms;

    explicit ActivityIndicator(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {side, side}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int phase_ = 0;
    Task frames_;
};

} // namespace velmora
