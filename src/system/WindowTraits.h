#pragma once

#include "support/Interface.h"
#include "support/Subscription.h"

#include <functional>

class QWindow;

namespace velmora {

/// What the window server knows of the application's own windows beyond what the toolkit shows,
/// and the display settings that change how they should move. Main thread.
class WindowTraits : public Interface {
public:
    /// Whether the occlusion state of `window` has its visible flag: some part of it can be seen
    /// now. False while it is closed, miniaturised or entirely covered.
    virtual bool isOcclusionVisible(const QWindow& window) const = 0;
    /// Runs `onChange` on the main thread after every change of the occlusion state of `window`,
    /// until the subscription is dropped. The window must outlive the subscription.
    virtual Subscription observeOcclusion(const QWindow& window,
                                          std::function<void()> onChange) = 0;
    /// The accessibility setting that asks for less motion on screen.
    virtual bool reducesMotion() const = 0;
};

} // namespace velmora
