#pragma once

#include "system/StatusBar.h"

#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

/// The status area of the simulated Mac's menu bar. It keeps what the application set on its item
/// for the console and the window to show, and clicks the item when told to. Main thread. Its
/// items may outlive it.
class SimulatedStatusBar : public StatusBar {
public:
    /// An item as the menu bar holds it.
    struct Item {
        QString autosaveName;
        /// Empty until the application sets one.
        StatusImage image;
        QString toolTip;
        /// A new item is visible.
        bool visible = true;
        bool highlighted = false;
    };

    /// Where the item lies, for menus to open under it; the window moves it to where it draws it.
    static constexpr QRect defaultFrame{1400, 0, 24, 24};

    SimulatedStatusBar();
    ~SimulatedStatusBar() override;

    std::unique_ptr<StatusItem> makeStatusItem(const QString& autosaveName,
                                               std::function<void()> onClick) override;

    /// The newest item that still exists.
    std::optional<Item> item() const;
    /// Clicks that item as the user does; false when there is none or it is hidden.
    bool click();
    void setFrame(const QRect& frame);

private:
    class SimulatedItem;
    struct Items;

    const std::shared_ptr<Items> items_;
};

} // namespace velmora
