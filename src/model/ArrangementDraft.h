#pragma once

#include "model/DisplayLayout.h"
#include "model/UIString.h"

#include <QString>

#include <optional>
#include <vector>

namespace velmora {

/// The editor's state of one display arrangement while the user names it or changes its layout:
/// the arrangement, the device's saved ones to check its name against, and whether the name still
/// follows the layout's suggestion.
class ArrangementDraft {
public:
    /// A new arrangement with an empty name takes the layout's suggested name, unless another
    /// arrangement already has it. A given name follows the suggestion only when it is exactly it.
    ArrangementDraft(DisplayArrangement arrangement, std::vector<DisplayArrangement> existing);

    DisplayArrangement arrangement;
    /// True while the name is the layout's suggestion and is to change with the layout.
    bool usesSuggestedName = false;

    /// The saved arrangements of the same device, possibly the edited one among them.
    const std::vector<DisplayArrangement>& existing() const { return existing_; }

    /// What the name field must say, or nothing while the name is acceptable.
    std::optional<UIString> validationMessage() const;

    /// The user typed `name`. A different name stops following the suggestion.
    void rename(const QString& name);
    /// The layout was dragged or captured anew; a name that follows the suggestion follows it.
    void changeLayout(DisplayLayout layout);

private:
    /// The layout's suggestion, or an empty name when there is none or another arrangement has it.
    void takeSuggestedName();

    std::vector<DisplayArrangement> existing_;
};

} // namespace velmora
