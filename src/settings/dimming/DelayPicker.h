#pragma once

#include "model/PowerRole.h"
#include "settings/dimming/Binding.h"
#include "settings/dimming/DimmingStage.h"
#include "ui/Alerts.h"
#include "ui/PopUpButton.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace velmora {

/// A pop-up choice of one delay of a power role: fixed presets, a custom number of seconds typed
/// into a sheet, or never. A custom delay stays listed as its own item while it is the choice.
/// The delay lives with the owner of `selection`; the picker holds only whether its sheet is up.
class DelayPicker : public PopUpButton {
    Q_OBJECT

public:
    static constexpr std::int64_t presets[] = {15, 30, 60, 120, 300, 600, 900, 1800, 3600};
    static constexpr int pickerWidth = 114;
    /// The tag of the item that opens the custom sheet; it is never the selection.
    static constexpr std::int64_t customTag = -1;
    static constexpr std::int64_t neverTag = 0;

    struct Item {
        enum class Kind { delay, divider };

        Kind kind = Kind::delay;
        /// Seconds, `neverTag` or `customTag`.
        std::int64_t tag = 0;
        QString text;

        bool operator==(const Item&) const = default;
    };

    /// The items for the delay `selection`: the presets, the selection itself when it is a delay
    /// that no preset offers, a divider, the custom item and never.
    static std::vector<Item> items(std::int64_t selection);
    /// The item that shows `selection`: no delay at all reads as never.
    static std::int64_t shownTag(std::int64_t selection);

    DelayPicker(PowerRole role, DimmingStage stage, Binding<std::int64_t> selection,
                QWidget* parent = nullptr);

    PowerRole role() const { return role_; }
    DimmingStage stage() const { return stage_; }
    /// The custom sheet, while it is up.
    QDialog* customSheet() const { return custom_.dialog(); }

    /// Shows the owner's delay. Writes nothing, and leaves an open pop-up or sheet open.
    void refresh();

private:
    void choose(int index);

    const PowerRole role_;
    const DimmingStage stage_;
    const Binding<std::int64_t> selection_;
    std::vector<Item> items_;
    /// Shown while set.
    Presentation<bool> custom_;
};

} // namespace velmora
