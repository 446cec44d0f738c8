#include "ui/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

#include <mutex>

namespace velmora {
namespace {

constexpr char headingProperty[] = "velmoraAccessibleHeading";
constexpr char hiddenProperty[] = "velmoraAccessibleHidden";

/// A widget read out as a heading; a label without an accessible name is named by its text.
class Heading : public QAccessibleWidget {
public:
    explicit Heading(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Heading) {}

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty()) {
            if (const auto* label = qobject_cast<const QLabel*>(widget())) {
                text = label->text();
            }
        }
        return text;
    }
};

/// A widget that assistive technologies pass over: it has no role, name or place of its own.
class HiddenWidget : public QAccessibleWidget {
public:
    explicit HiddenWidget(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

/// Gives the widgets marked as headings the heading role and hides the hidden ones; every other
/// object keeps its own interface.
QAccessibleInterface* markedInterface(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    if (object->property(hiddenProperty).toBool()) {
        return new HiddenWidget(widget);
    }
    if (object->property(headingProperty).toBool()) {
        return new Heading(widget);
    }
    return nullptr;
}

/// Marks `widget`, and drops any interface that was made for it before: the toolkit keeps the
/// first one it made, and a widget may have announced its name while it was being built.
void mark(QWidget& widget, const char* property) {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(markedInterface); });
    widget.setProperty(property, true);
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

} // namespace

void markAsHeading(QWidget& widget) {
    mark(widget, headingProperty);
}

void hideFromAccessibility(QWidget& widget) {
    mark(widget, hiddenProperty);
}

} // namespace velmora
