/*
 * Offers the delays as a pop-up list and keeps the list and its current item in line with the
 * value read from the binding. The item list mirrors the combo box row for row, dividers included,
 * so an index from one is valid in the other. A user's choice first puts the display back to the
 * stored delay, then either opens the custom sheet or writes the new value and reads it back.
 */
#include "settings/dimming/DelayPicker.h"

#include "model/DelayText.h"
#include "settings/dimming/CustomDelay.h"
#include "ui/Labels.h"

#include <QSignalBlocker>

#include <algorithm>

namespace velmora {

// A selection of 45 yields the nine presets, 45, the divider, custom and never; a selection of 60
// adds no item of its own.
std::vector<DelayPicker::Item> DelayPicker::items(std::int64_t selection) {
    std::vector<Item> items;
    for (const std::int64_t preset : presets) {
        items.push_back({Item::Kind::delay, preset, durationText(preset)});
    }
    if (selection > 0 && std::ranges::find(presets, selection) == std::end(presets)) {
        items.push_back({Item::Kind::delay, selection, durationText(selection)});
    }
    // The divider's tag equals neverTag, so a search by tag has to check the kind as well.
    items.push_back({Item::Kind::divider, 0, {}});
    items.push_back({Item::Kind::delay, customTag, localized(UIString::custom)});
    items.push_back({Item::Kind::delay, neverTag, localized(UIString::never)});
    return items;
}

// Negative values become never; -1 in particular must not match the custom item.
std::int64_t DelayPicker::shownTag(std::int64_t selection) {
    return std::max(selection, neverTag);
}

DelayPicker::DelayPicker(PowerRole role, DimmingStage stage, Binding<std::int64_t> selection,
                         QWidget* parent)
    : PopUpButton(localized(UIString::dimmingControlLabel,
                            {{"mode", title(role)}, {"control", localized(labelKey(stage))}}),
                  parent),
      role_(role),
      stage_(stage),
      selection_(std::move(selection)),
      custom_(*this, [this](const bool&, QWidget* parent) {
          // Over the window rather than the picker, which a change of the dim delay may
          // disable while the sheet is up.
          return CustomDelay::makeSheet(role_, stage_, selection_, parent->window());
      }) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setFixedWidth(pickerWidth);
    setHelp(*this, localized(helpKey(stage), {{"never", localized(UIString::never)}}));
    custom_.onDismiss = [this] { refresh(); };
    // QComboBox emits activated for a user's choice, even of the current item, and not for
    // setCurrentIndex.
    connect(this, &QComboBox::activated, this, &DelayPicker::choose);
    refresh();
}

void DelayPicker::refresh() {
    const std::int64_t selection = selection_.get();
    std::vector<Item> wanted = items(selection);
    const QSignalBlocker quiet(this);
    // Rebuilding only on a difference leaves the rows alone when just the choice moves, say from
    // 30 to 60.
    if (wanted != items_) {
        items_ = std::move(wanted);
        clear();
        for (const Item& item : items_) {
            if (item.kind == Item::Kind::divider) {
                insertSeparator(count());
            } else {
                addItem(item.text, QVariant::fromValue(qlonglong(item.tag)));
            }
        }
    }
    const std::int64_t shown = shownTag(selection);
    const auto found = std::ranges::find_if(items_, [shown](const Item& item) {
        return item.kind == Item::Kind::delay && item.tag == shown;
    });
    const int index = found == items_.end() ? -1 : int(found - items_.begin());
    if (currentIndex() != index) {
        setCurrentIndex(index);
    }
}

void DelayPicker::choose(int index) {
    if (index < 0 || std::size_t(index) >= items_.size() ||
        items_[std::size_t(index)].kind != Item::Kind::delay) {
        refresh();
        return;
    }
    // Copied out first, because refresh may replace the items and shift what the index means.
    const std::int64_t tag = items_[std::size_t(index)].tag;
    // Back to the delay in force first: the custom item is a command, never the choice.
    refresh();
    if (tag == customTag) {
        custom_.set(true);
        return;
    }
    if (tag != selection_.get()) {
        selection_.set(tag);
    }
    // The owner may have refused the value, so the display follows what it holds now.
    refresh();
}

} // namespace velmora
