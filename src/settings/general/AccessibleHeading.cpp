#include "settings/general/AccessibleHeading.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace velmora {
namespace {

constexpr auto headingProperty = "velmoraAccessibleHeading";

/// A label read out as a heading: its text is its name.
class AccessibleHeading : public QAccessibleWidget {
public:
    explicit AccessibleHeading(QLabel& label) : QAccessibleWidget(&label, QAccessible::Heading) {}

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty()) {
            text = static_cast<const QLabel*>(widget())->text();
        }
        return text;
    }
};

QAccessibleInterface* headingFactory(const QString& className, QObject* object) {
    auto* label = qobject_cast<QLabel*>(object);
    if (className != QLatin1String("QLabel") || !label || !isMarkedAsHeading(*label)) {
        return nullptr;
    }
    return new AccessibleHeading(*label);
}

} // namespace

void markAsHeading(QLabel& label) {
    static const bool installed = [] {
        QAccessible::installFactory(headingFactory);
        return true;
    }();
    (void)installed;
    label.setProperty(headingProperty, true);
    // Naming a label already made its interface, as a plain text; the next one is a heading.
    QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(&label);
    if (existing && existing->role() != QAccessible::Heading) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
    }
}

bool isMarkedAsHeading(const QLabel& label) {
    return label.property(headingProperty).toBool();
}

} // namespace velmora
