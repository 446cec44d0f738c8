#pragma once

#include "system/WindowTraits.h"

namespace velmora::macos {

/// The occlusion state of the window that AppKit keeps for a Qt window, and the accessibility
/// display settings of the shared workspace.
class MacWindowTraits : public WindowTraits {
public:
    bool isOcclusionVisible(const QWindow& window) const override;
    Subscription observeOcclusion(const QWindow& window, std::function<void()> onChange) override;
    bool reducesMotion() const override;
};

} // namespace velmora::macos
