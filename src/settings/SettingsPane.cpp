/*
 * Stacks several panes in one column and passes each call on to them in list order, except that
 * the search for a scroll block stops at the first pane that has one.
 */
#include "settings/SettingsPane.h"

#include <QVBoxLayout>

namespace velmora {

SettingsPaneColumn::SettingsPaneColumn(int spacing, std::initializer_list<SettingsPane*> panes,
                                       QWidget* parent)
    : SettingsPane(parent), panes_(panes) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    for (SettingsPane* pane : panes_) {
        // Adding a pane to the layout makes it a child of this column, which then deletes it; the
        // plain pointers in panes_ need no cleanup.
        column->addWidget(pane);
    }
}

void SettingsPaneColumn::refresh() {
    for (SettingsPane* pane : panes_) {
        pane->refresh();
    }
}

void SettingsPaneColumn::setFocusTarget(const std::optional<SettingsTarget>& target) {
    for (SettingsPane* pane : panes_) {
        pane->setFocusTarget(target);
    }
}

QWidget* SettingsPaneColumn::scrollBlock(const SettingsTarget& target) const {
    for (const SettingsPane* pane : panes_) {
        if (QWidget* block = pane->scrollBlock(target)) {
            return block;
        }
    }
    return nullptr;
}

} // namespace velmora
