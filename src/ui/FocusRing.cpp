#include "ui/FocusRing.h"

#include "ui/Accessibility.h"
#include "ui/ControlStyle.h"
#include "ui/Palette.h"
#include "ui/Switch.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <mutex>
#include <vector>

namespace velmora {
namespace {

constexpr auto insideRootProperty = "velmora.focusRings";
/// A link has no bezel; its ring hugs the title.
constexpr double linkRadius = 3;
constexpr double toolButtonRadius = 5;
constexpr double ringOpacity = 0.5;

/// The ring itself: draws only the band, and lets every click through to what lies below.
class RingView : public QWidget {
public:
    explicit RingView(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hideFromAccessibility(*this);
    }

    /// Surrounds `shape`, given in the coordinates of the ring's parent.
    void surround(FocusShape shape) {
        const QRect frame =
            shape.rect.adjusted(-focusRingWidth, -focusRingWidth, focusRingWidth, focusRingWidth)
                .toAlignedRect();
        shape.rect.translate(-frame.topLeft());
        shape_ = shape;
        setGeometry(frame);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintFocusRing(painter, shape_, palette());
    }

private:
    FocusShape shape_;
};

bool isInsideStyledRoot(const QWidget& control) {
    for (const QWidget* widget = &control; widget; widget = widget->parentWidget()) {
        if (widget->property(insideRootProperty).toBool()) {
            return true;
        }
        if (widget->isWindow()) {
            return false;
        }
    }
    return false;
}

/// The window, or the scrolled content of a scroll area, that holds `control`: the ring moves
/// with it and is clipped only where the control is.
QWidget* ringParent(QWidget& control) {
    for (QWidget* widget = control.parentWidget(); widget; widget = widget->parentWidget()) {
        if (widget->isWindow()) {
            return widget;
        }
        QWidget* viewport = widget->parentWidget();
        auto* area =
            viewport ? qobject_cast<QAbstractScrollArea*>(viewport->parentWidget()) : nullptr;
        if (area && area->viewport() == viewport) {
            return widget;
        }
    }
    return nullptr;
}

/// Follows the keyboard focus through the whole application, and keeps the one ring around the
/// control that has it.
class FocusRingTracker : public QObject {
public:
    explicit FocusRingTracker(QApplication& application) : QObject(&application) {
        application.installEventFilter(this);
        connect(&application, &QApplication::focusChanged, this, [this] { refresh(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            tabbing_ = key == Qt::Key_Tab || key == Qt::Key_Backtab;
            break;
        }
        case QEvent::MouseButtonPress:
            tabbing_ = false;
            break;
        case QEvent::FocusIn:
            if (watched->isWidgetType()) {
                noteArrival(static_cast<QWidget*>(watched),
                            static_cast<QFocusEvent*>(event)->reason());
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            if (std::ranges::any_of(
                    chain_, [watched](const QPointer<QObject>& link) { return link == watched; })) {
                refresh();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void noteArrival(QWidget* widget, Qt::FocusReason reason) {
        // The toolkit gives a window that it activates its first control for the reason of a
        // Tab too, with no key pressed.
        const bool tabbed = tabbing_;
        tabbing_ = false;
        switch (reason) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
            keyboardFocus_ = tabbed ? widget : nullptr;
            return;
        case Qt::ShortcutFocusReason:
            keyboardFocus_ = widget;
            return;
        case Qt::PopupFocusReason:
        case Qt::ActiveWindowFocusReason:
            // Back where it was before a list opened or the window went to the background.
            return;
        default:
            if (widget != keyboardFocus_) {
                keyboardFocus_ = nullptr;
            }
            return;
        }
    }

    bool showsRing(QWidget& control) const {
        if (!control.isVisible() || !isInsideStyledRoot(control)) {
            return false;
        }
        return &control == keyboardFocus_ || qobject_cast<QLineEdit*>(&control) != nullptr;
    }

    void refresh() {
        QWidget* control = QApplication::focusWidget();
        const std::optional<FocusShape> shape =
            control && showsRing(*control) ? focusShape(*control) : std::nullopt;
        QWidget* parent = shape ? ringParent(*control) : nullptr;
        if (!parent) {
            chain_.clear();
            if (ring_) {
                ring_->hide();
            }
            return;
        }
        chain_.clear();
        for (QWidget* widget = control; widget && widget != parent;
             widget = widget->parentWidget()) {
            chain_.push_back(widget);
        }
        // The Mac's own style would draw a frame of its own around some of these.
        control->setAttribute(Qt::WA_MacShowFocusRect, false);
        if (!ring_) {
            ring_ = new RingView(parent);
        } else if (ring_->parentWidget() != parent) {
            ring_->setParent(parent);
        }
        ring_->surround(
            {shape->rect.translated(control->mapTo(parent, QPoint(0, 0))), shape->radius});
        ring_->raise();
        ring_->show();
    }

    QPointer<QWidget> keyboardFocus_;
    /// A Tab key is on its way, and the focus that it moves comes from the keyboard.
    bool tabbing_ = false;
    QPointer<RingView> ring_;
    /// The control and its ancestors below the ring's parent: when one of them moves, so must the
    /// ring.
    std::vector<QPointer<QObject>> chain_;
};

} // namespace

std::optional<FocusShape> focusShape(const QWidget& control) {
    const QRectF bounds(control.rect());
    if (const auto* toggle = qobject_cast<const Switch*>(&control)) {
        const QRectF track = toggle->trackRect();
        return FocusShape{track, track.height() / 2};
    }
    if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
        return FocusShape{bounds, button->isFlat() ? linkRadius : controlCornerRadius};
    }
    if (qobject_cast<const QComboBox*>(&control) || qobject_cast<const QLineEdit*>(&control)) {
        return FocusShape{bounds, controlCornerRadius};
    }
    if (qobject_cast<const QToolButton*>(&control)) {
        return FocusShape{bounds, toolButtonRadius};
    }
    return std::nullopt;
}

void paintFocusRing(QPainter& painter, const FocusShape& shape, const QPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withOpacity(accentColor(palette), ringOpacity), focusRingWidth));
    painter.setBrush(Qt::NoBrush);
    const double outset = focusRingWidth / 2;
    painter.drawRoundedRect(shape.rect.adjusted(-outset, -outset, outset, outset),
                            shape.radius + outset, shape.radius + outset);
    painter.restore();
}

void drawFocusRingsInside(QWidget& root) {
    root.setProperty(insideRootProperty, true);
    static std::once_flag installed;
    std::call_once(installed, [] {
        if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
            new FocusRingTracker(*application);
        }
    });
}

} // namespace velmora
