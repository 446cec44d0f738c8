#pragma once

#include "support/Duration.h"
#include "support/MainLoop.h"

#include <QWidget>

namespace velmora {

/// The tint that a pane lays behind one of its blocks while a focus request of the settings
/// window names it: a rounded rectangle in the accent colour. It turns on at once and fades out
/// with an ease-out; when the user asks for reduced motion it turns off at once as well. It takes
/// no clicks. The fade runs on the main loop's clock of the window's `UiEnvironment`; without one
/// it ends at once.
class SettingsHighlight : public QWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 12;
    static constexpr double activeOpacity = 0.18;
    static constexpr Duration fadeOutDuration = 500ms;
    static constexpr Duration frameInterval = 16ms;

    /// Covers `block`, behind everything that the block holds.
    explicit SettingsHighlight(QWidget& block);

    bool isActive() const { return active_; }
    void setActive(bool active);
    /// The opacity of the tint now, between 0 and `activeOpacity`.
    double opacity() const { return opacity_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void step();
    void setOpacity(double opacity);

    bool active_ = false;
    double opacity_ = 0;
    Duration fadeStart_{};
    MainLoop* fadeLoop_ = nullptr;
    Task frames_;
    Task end_;
};

} // namespace velmora
