#pragma once

#include "system/Displays.h"

namespace velmora::macos {

/// CoreGraphics' displays and their configuration, AppKit's screen list and the pointer.
class MacDisplays : public Displays {
public:
    std::vector<Screen> screens() const override;
    std::optional<Screen> mainScreen() const override;
    Point pointerLocation() const override;

    std::optional<std::vector<DisplayID>> onlineDisplays(std::uint32_t capacity) const override;
    bool isActive(DisplayID display) const override;
    bool isAsleep(DisplayID display) const override;
    bool isBuiltin(DisplayID display) const override;
    bool isInMirrorSet(DisplayID display) const override;
    bool isMain(DisplayID display) const override;
    DisplayID mirrorsDisplay(DisplayID display) const override;
    std::uint32_t modelNumber(DisplayID display) const override;
    std::optional<QString> uuid(DisplayID display) const override;
    Rect bounds(DisplayID display) const override;
    std::unique_ptr<DisplayConfiguration> beginConfiguration() override;
};

} // namespace velmora::macos
