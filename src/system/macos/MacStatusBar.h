#pragma once

#include "system/StatusBar.h"

namespace velmora::macos {

/// The system status bar. An item's button sends its action on the mouse going down, so that the
/// menu that the click opens is up while the button is still held, as a menu-bar menu is.
class MacStatusBar : public StatusBar {
public:
    std::unique_ptr<StatusItem> makeStatusItem(const QString& autosaveName,
                                               std::function<void()> onClick) override;
};

} // namespace velmora::macos
