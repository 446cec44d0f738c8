#include "ui/Environment.h"

#include <QWidget>

#include <utility>

namespace velmora {

UiEnvironment::UiEnvironment(QWidget& root, MainLoop& loop, std::function<bool()> reducesMotion)
    : QObject(&root), loop_(loop), reducesMotion_(std::move(reducesMotion)) {}

const UiEnvironment* UiEnvironment::of(const QWidget* widget) {
    // parentWidget() leads from a window to the window that opened it too.
    for (; widget; widget = widget->parentWidget()) {
        if (auto* found =
                widget->findChild<UiEnvironment*>(QString(), Qt::FindDirectChildrenOnly)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace velmora
