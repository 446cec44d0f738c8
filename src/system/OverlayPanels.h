#pragma once

#include "support/Duration.h"
#include "support/Geometry.h"
#include "support/Interface.h"

#include <functional>
#include <memory>

namespace velmora {

/// A black window above everything else, on every space, that lets clicks through and never takes
/// the focus. It starts out off screen with an alpha of 0, and leaves the screen when destroyed.
class OverlayPanel : public Interface {
public:
    virtual bool isVisible() const = 0;
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual double alpha() const = 0;
    /// Fades with ease-in and ease-out, in place of any fade under way. `completion` runs on the
    /// main thread when this fade has ended, unless it was replaced or the panel is gone.
    virtual void animateAlpha(double alpha, Duration duration,
                              std::function<void()> completion) = 0;
};

/// Makes overlay panels. Main thread.
class OverlayPanels : public Interface {
public:
    virtual std::unique_ptr<OverlayPanel> makePanel(const Rect& frame) = 0;
};

} // namespace velmora
