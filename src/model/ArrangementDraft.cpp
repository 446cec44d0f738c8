#include "model/ArrangementDraft.h"

namespace velmora {

ArrangementDraft::ArrangementDraft(DisplayArrangement arrangement,
                                   std::vector<DisplayArrangement> existing)
    : arrangement(std::move(arrangement)), existing_(std::move(existing)) {
    if (this->arrangement.name.isEmpty()) {
        usesSuggestedName = true;
        takeSuggestedName();
        return;
    }
    // Exact: a suggestion that the user retyped in other letters is the user's own name.
    const auto suggestion = this->arrangement.layout.suggestedName();
    usesSuggestedName = suggestion && *suggestion == this->arrangement.name;
}

std::optional<UIString> ArrangementDraft::validationMessage() const {
    if (arrangement.name.trimmed().isEmpty()) {
        return UIString::enterLayoutName;
    }
    if (arrangement.hasDuplicateName(existing_)) {
        return UIString::arrangementDuplicate;
    }
    return std::nullopt;
}

void ArrangementDraft::rename(const QString& name) {
    if (name == arrangement.name) {
        return;
    }
    usesSuggestedName = false;
    arrangement.name = name;
}

void ArrangementDraft::changeLayout(DisplayLayout layout) {
    arrangement.layout = std::move(layout);
    if (usesSuggestedName) {
        takeSuggestedName();
    }
}

void ArrangementDraft::takeSuggestedName() {
    arrangement.name = arrangement.layout.suggestedName().value_or(QString());
    // A clashing suggestion would greet the user with an error; an empty field asks for a name.
    if (arrangement.hasDuplicateName(existing_)) {
        arrangement.name.clear();
    }
}

} // namespace velmora
