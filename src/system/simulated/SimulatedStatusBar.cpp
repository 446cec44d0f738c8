/*
 * Keeps the status items in one list that the bar and the item handles share through a shared
 * pointer, so a handle still works after the bar is gone. `makeStatusItem` hands out a handle and
 * appends its entry; the handle finds that entry by its own address and erases it when destroyed.
 * `item` and `click` look only at the last entry.
 */
#include "system/simulated/SimulatedStatusBar.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace velmora {

struct SimulatedStatusBar::Items {
    struct Entry {
        const SimulatedItem* owner;
        Item item;
        std::function<void()> onClick;
    };

    // The pointer holds only until an entry is added or erased, as both can move the others.
    Entry* newest() { return entries.empty() ? nullptr : &entries.back(); }
    // The owner must be in the list, for the result of the search is used unchecked. That holds
    // from the end of `makeStatusItem` until the handle's destructor.
    Entry& entry(const SimulatedItem* owner) {
        return *std::ranges::find(entries, owner, &Entry::owner);
    }
    const Entry& entry(const SimulatedItem* owner) const {
        return *std::ranges::find(entries, owner, &Entry::owner);
    }

    std::vector<Entry> entries;
    QRect frame = defaultFrame;
};

class SimulatedStatusBar::SimulatedItem : public StatusItem {
public:
    explicit SimulatedItem(std::shared_ptr<Items> items) : items_(std::move(items)) {}
    ~SimulatedItem() override {
        std::erase_if(items_->entries,
                      [this](const Items::Entry& entry) { return entry.owner == this; });
    }

    void setImage(const StatusImage& image) override { item().image = image; }
    void setToolTip(const QString& text) override { item().toolTip = text; }
    bool isVisible() const override { return items_->entry(this).item.visible; }
    void setVisible(bool visible) override { item().visible = visible; }
    void setHighlighted(bool highlighted) override { item().highlighted = highlighted; }
    QRect frame() const override { return items_->frame; }

private:
    Item& item() { return items_->entry(this).item; }

    const std::shared_ptr<Items> items_;
};

SimulatedStatusBar::SimulatedStatusBar() : items_(std::make_shared<Items>()) {}

SimulatedStatusBar::~SimulatedStatusBar() = default;

std::unique_ptr<StatusItem> SimulatedStatusBar::makeStatusItem(const QString& autosaveName,
                                                               std::function<void()> onClick) {
    auto item = std::make_unique<SimulatedItem>(items_);
    items_->entries.push_back({.owner = item.get(),
                               .item = {.autosaveName = autosaveName},
                               .onClick = std::move(onClick)});
    return item;
}

// With items A and then B this gives a copy of B's; once B is destroyed, A's.
std::optional<SimulatedStatusBar::Item> SimulatedStatusBar::item() const {
    if (items_->entries.empty()) {
        return std::nullopt;
    }
    return items_->entries.back().item;
}

bool SimulatedStatusBar::click() {
    const Items::Entry* newest = items_->newest();
    // A hidden newest item ends the click: an older visible one is not tried.
    if (!newest || !newest->item.visible || !newest->onClick) {
        return false;
    }
    // The click may remove the item, and its callback with it.
    const std::function<void()> onClick = newest->onClick;
    onClick();
    return true;
}

void SimulatedStatusBar::setFrame(const QRect& frame) {
    items_->frame = frame;
}

} // namespace velmora
