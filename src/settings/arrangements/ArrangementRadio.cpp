#include "settings/arrangements/ArrangementRadio.h"

#include "ui/Palette.h"

#include <QPainter>

namespace velmora {

ArrangementRadio::ArrangementRadio(QWidget* parent) : QRadioButton(parent) {
    // Each row's button stands alone: the rows' owner, not the toolkit, decides which is on.
    setAutoExclusive(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &ArrangementRadio::select);
}

void ArrangementRadio::setValues(const QString& accessibleLabel, bool isSelected,
                                 std::function<void()> action) {
    isSelected_ = isSelected;
    action_ = std::move(action);
    if (accessibleName() != accessibleLabel) {
        setAccessibleName(accessibleLabel);
    }
    if (isChecked() != isSelected) {
        setChecked(isSelected);
    }
}

void ArrangementRadio::select() {
    // The click flipped the button; it shows what the owner says until the owner says otherwise.
    setChecked(isSelected_);
    if (isSelected_) {
        return;
    }
    // The action may rebuild the row and update this button before it returns.
    const auto action = action_;
    if (action) {
        action();
    }
}

QSize ArrangementRadio::sizeHint() const {
    return {diameter + 2 * focusMargin, diameter + 2 * focusMargin};
}

bool ArrangementRadio::hitButton(const QPoint& position) const {
    return rect().contains(position);
}

void ArrangementRadio::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    const QRectF circle(QRectF(rect()).center() - QPointF(diameter / 2.0, diameter / 2.0),
                        QSizeF(diameter, diameter));
    if (!isEnabled()) {
        painter.setOpacity(0.5);
    }
    if (hasFocus()) {
        painter.setPen(QPen(withOpacity(accentColor(colors), 0.5), focusMargin));
        painter.setBrush(Qt::NoBrush);
        const double outset = focusMargin / 2.0;
        painter.drawEllipse(circle.adjusted(-outset, -outset, outset, outset));
    }
    if (isChecked()) {
        // On: filled with the accent colour around a white dot.
        painter.setPen(Qt::NoPen);
        painter.setBrush(accentColor(colors));
        painter.drawEllipse(circle);
        painter.setBrush(Qt::white);
        const double dot = diameter * 0.375;
        painter.drawEllipse(QRectF(circle.center() - QPointF(dot / 2, dot / 2), QSizeF(dot, dot)));
        return;
    }
    // Off: a light well with a thin edge; in the dark a translucent one.
    const QColor fill = isDark(colors) ? withOpacity(Qt::white, 0.25) : QColor(Qt::white);
    painter.setPen(
        QPen(isDark(colors) ? withOpacity(Qt::white, 0.2) : withOpacity(Qt::black, 0.25), 1));
    painter.setBrush(isDown() ? fill.darker(110) : fill);
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace velmora
