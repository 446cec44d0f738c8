/*
 * Draws the simulated Mac and turns clicks into console commands. State is pulled, not pushed: a
 * timer calls refresh, which reads the Mac and the status bar and hands the values to child
 * widgets, which keep copies to paint from. In the other direction, a control looks at the Mac
 * when it is used, picks a command and passes its text to send_; the result shows at a later
 * refresh. The window also tells the status bar where its item lies on the screen, and must renew
 * that whenever the strip may have moved.
 */
#include "system/simulated/SimulatedMacWindow.h"

#include "system/simulated/SimulatedMac.h"
#include "system/simulated/SimulatedStatusBar.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {
namespace {

using namespace std::chrono_literals;

/// Often enough that fades and the real clock's timers show as they happen.
constexpr auto refreshInterval = 250ms;
constexpr int menuBarHeight = 24;
constexpr int statusItemWidth = 28;
constexpr int statusItemMargin = 10;
constexpr int margin = 16;
constexpr int spacing = 8;
/// Beyond what the style gives a button, which fits its text tightly.
constexpr int buttonPadding = 12;
constexpr QSize arrangementSize{600, 260};
/// How far a mirror is drawn from the display it mirrors, so that both show.
constexpr int mirrorOffset = 8;
constexpr qreal displayRadius = 6;

/// The power sources in the order of SimulatedPower::Source, with the console's names.
struct PowerChoice {
    const char* title;
    const char* command;
};
// The position in this array is also the combo box index and the number of the Source value, so
// all three must change together. Index 2, for example, shows "Power Bank" and sends "power bank".
constexpr std::array powerChoices{PowerChoice{"Battery", "battery"},
                                  PowerChoice{"Power Adapter", "wall"},
                                  PowerChoice{"Power Bank", "bank"}, PowerChoice{"UPS", "ups"}};

QString kindTitle(SimulatedDisplay::Kind kind) {
    switch (kind) {
    case SimulatedDisplay::Kind::builtin:
        return "Built-in";
    case SimulatedDisplay::Kind::monitor:
        return "Monitor";
    case SimulatedDisplay::Kind::ipad:
        return "iPad";
    case SimulatedDisplay::Kind::virtualDisplay:
        return "Virtual";
    }
    // Reached only if the value is none of the enumerators; a kind added later needs its own case
    // above, or its title is empty.
    return {};
}

/// Offered to Sidecar or connected, as a plugged-in iPad is.
bool isIPadIn(SimulatedMac& mac) {
    const QString serial = SimulatedMacWindow::iPadSerial;
    return mac.sidecar().offered().contains(serial) || mac.sidecar().connected().contains(serial);
}

bool isLocked(SimulatedMac& mac) {
    // The session carries this key only while the screen is locked, so a lookup that yields no
    // boolean counts as unlocked.
    return mac.session().currentDictionary()["CGSSessionScreenIsLocked"].asBool().value_or(false);
}

/// Up to, not including, its far edges.
bool holds(const Rect& frame, Point point) {
    // With displays side by side at x = 0 to 1440 and 1440 to 2620, a point at x = 1440 belongs to
    // the right one alone, so the pointer is never on both.
    return point.x >= frame.minX() && point.x < frame.maxX() && point.y >= frame.minY() &&
           point.y < frame.maxY();
}

bool isOnline(const std::vector<SimulatedDisplay>& displays, SimulatedDisplay::Kind kind) {
    return std::ranges::any_of(
        displays, [kind](const SimulatedDisplay& display) { return display.kind == kind; });
}

bool isPointerOnIPad(SimulatedDisplays& displays) {
    const Point pointer = displays.pointerLocation();
    return std::ranges::any_of(displays.snapshot(), [&](const SimulatedDisplay& display) {
        return display.kind == SimulatedDisplay::Kind::ipad && holds(display.frame, pointer);
    });
}

/// The image tinted as the menu bar tints a template, in the text colour.
QPixmap statusPixmap(const StatusImage& image, const QColor& tint) {
    QPixmap pixmap = QPixmap::fromImage(image.image);
    // A null pixmap has to leave here, since a painter can't draw on it; a picture that is not a
    // template keeps its own colours.
    if (!image.isTemplate || pixmap.isNull()) {
        return pixmap;
    }
    QPainter painter(&pixmap);
    // SourceIn keeps the alpha of what is already there and takes the colour from the fill, so
    // only the shape of the image survives. The fill below would otherwise cover the whole
    // rectangle.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), tint);
    return pixmap;
}

/// One display as the Displays settings draw it, dimmed as its panel dims it.
class DisplayView : public QWidget {
public:
    explicit DisplayView(QWidget* parent) : QWidget(parent) {}

    // Stores everything that painting needs, so paintEvent never asks the Mac. The dim value runs
    // from 0 for none to 1 for black, and the pointer is in this widget's coordinates, or empty
    // when it is elsewhere. The members must be set before details() is called, because it reads
    // them.
    void present(const SimulatedDisplay& display, bool isMain, double dim,
                 std::optional<QPointF> pointer) {
        display_ = display;
        isMain_ = isMain;
        dim_ = dim;
        pointer_ = pointer;
        setAccessibleName(display.name);
        setAccessibleDescription(details().join(", "));
        // Tooltips may be read as rich text, so the plain text is converted first; a display name
        // with angle brackets then shows as written.
        setToolTip(Qt::convertFromPlainText(display.name + "\n" + details().join("\n")));
        update();
    }

    const SimulatedDisplay& display() const { return display_; }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // One pixel in from the edge, which leaves room for the outline's pen on all sides.
        const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        shape.addRoundedRect(frame, displayRadius, displayRadius);
        // The clip holds the screen, the dimming, the labels and the pointer inside the rounded
        // corners.
        painter.setClipPath(shape);
        paintScreen(painter, frame);
        if (dim_ > 0) {
            // A dim of 0.4 gives an alpha of 102. Labels and pointer are painted after this, so
            // they stay bright on a dimmed display.
            painter.fillRect(frame, QColor(0, 0, 0, qRound(255 * dim_)));
        }
        paintLabels(painter, frame);
        paintPointer(painter);
        // The outline is centred on the very path used as the clip, so with clipping still on its
        // outer half would be cut away.
        painter.setClipping(false);
        painter.setPen(QPen(palette().color(QPalette::Dark), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }

private:
    QStringList details() const {
        // The first line reads, for example, "iPad · 1180 × 820", in units of the global display
        // space rather than drawn pixels. The same lines serve the tooltip, the accessible
        // description and the labels.
        QStringList lines{QString("%1 · %2 × %3")
                              .arg(kindTitle(display_.kind))
                              .arg(qRound(display_.frame.width))
                              .arg(qRound(display_.frame.height))};
        // Zero means that the display mirrors nothing; any other value is the identifier of the
        // display it mirrors.
        if (display_.mirrorOf != 0) {
            lines << "Mirroring";
        }
        if (display_.asleep) {
            lines << "Asleep";
        }
        if (dim_ > 0) {
            lines << QString("Dimmed %1%").arg(qRound(100 * dim_));
        }
        return lines;
    }

    void paintScreen(QPainter& painter, const QRectF& frame) const {
        // An asleep display gets neither wallpaper nor menu bar strip, even if it is the main one.
        if (display_.asleep) {
            painter.fillRect(frame, QColor(24, 24, 26));
            return;
        }
        const QColor base = palette().color(QPalette::Highlight);
        QLinearGradient wallpaper(frame.topLeft(), frame.bottomRight());
        wallpaper.setColorAt(0, base.lighter(130));
        wallpaper.setColorAt(1, base.darker(140));
        painter.fillRect(frame, wallpaper);
        if (isMain_) {
            // The main display is the one with the menu bar.
            painter.fillRect(QRectF(frame.left(), frame.top(), frame.width(), 4),
                             QColor(255, 255, 255, 200));
        }
    }

    void paintLabels(QPainter& painter, const QRectF& frame) const {
        const QRectF area = frame.adjusted(spacing, spacing, -spacing, -spacing);
        QFont nameFont = font();
        nameFont.setBold(true);
        const QFontMetrics nameMetrics(nameFont);
        const QFontMetrics detailMetrics(font());
        const QStringList lines = details();
        // The bold name and the detail lines have different heights, so they are added up apart.
        // If the sum exceeds the area, the text starts at the top instead and drawLine drops what
        // doesn't fit.
        const qreal height = nameMetrics.height() + detailMetrics.height() * lines.size();
        // Low on the screen, out of the way of the pointer, which starts in the middle.
        qreal y = std::max(area.top(), area.bottom() - height);
        painter.setPen(Qt::white);
        painter.setFont(nameFont);
        // Draws at y and moves it down, so the calls must come from top to bottom. It uses the
        // painter's current font, which has to match the metrics passed in. The extra pixel in the
        // test keeps a last line that overshoots by a rounding error.
        const auto drawLine = [&](const QFontMetrics& metrics, const QString& text) {
            if (y + metrics.height() > area.bottom() + 1) {
                return;
            }
            const QString shown = metrics.elidedText(text, Qt::ElideRight, int(area.width()));
            painter.drawText(QRectF(area.left(), y, area.width(), metrics.height()),
                             Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, shown);
            y += metrics.height();
        };
        drawLine(nameMetrics, display_.name);
        painter.setFont(font());
        for (const QString& line : lines) {
            drawLine(detailMetrics, line);
        }
    }

    void paintPointer(QPainter& painter) const {
        if (!pointer_) {
            return;
        }
        // The tip is the exact pointer position, and the arrow extends down and to the right of
        // it. Near the right or bottom edge the clip cuts it off.
        const QPointF tip = *pointer_;
        const QPolygonF arrow{tip,
                              tip + QPointF(0, 14),
                              tip + QPointF(3.5, 10.5),
                              tip + QPointF(6.5, 16),
                              tip + QPointF(8.5, 15),
                              tip + QPointF(5.5, 9.5),
                              tip + QPointF(10, 9.5)};
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::black);
        painter.drawPolygon(arrow);
    }

    SimulatedDisplay display_;
    bool isMain_ = false;
    double dim_ = 0;
    std::optional<QPointF> pointer_;
};

} // namespace

/// The strip across the top, with the status item at its right.
class SimulatedMacWindow::MenuBar : public QWidget {
public:
    MenuBar(QWidget* parent, std::function<void()> onClick)
        : QWidget(parent), onClick_(std::move(onClick)) {
        setFixedHeight(menuBarHeight);
        setAccessibleName("Menu Bar");
    }

    /// Where the status item is drawn, in the strip's coordinates.
    QRect itemRect() const {
        // The item is anchored to the right edge: in a strip 600 wide it starts at 600 - 10 - 28 =
        // 562 and is 28 wide and 22 high. Painting, hit testing and the frame given to the status
        // bar all use this one rectangle.
        return {width() - statusItemMargin - statusItemWidth, 1, statusItemWidth,
                menuBarHeight - 2};
    }

    void present(std::optional<SimulatedStatusBar::Item> item) {
        item_ = std::move(item);
        // No item and a hidden item are treated alike: no tooltip, no drawing and no clicks.
        const bool shown = item_ && item_->visible;
        setToolTip(shown ? Qt::convertFromPlainText(item_->toolTip) : QString());
        update();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window).lighter(106));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(0, height() - 1, width(), height() - 1);
        if (!item_ || !item_->visible) {
            return;
        }
        const QRect place = itemRect();
        if (item_->highlighted) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            QColor pressed = palette().color(QPalette::WindowText);
            pressed.setAlphaF(0.15F);
            painter.setBrush(pressed);
            painter.drawRoundedRect(QRectF(place).adjusted(0, 1, 0, -1), 4, 4);
        }
        const QPixmap pixmap = statusPixmap(item_->image, palette().color(QPalette::WindowText));
        if (pixmap.isNull()) {
            return;
        }
        // The size in logical units, so that an image made for a high-density screen isn't drawn
        // too large.
        const QSizeF size = pixmap.deviceIndependentSize();
        const QPointF corner(place.center().x() + 0.5 - size.width() / 2,
                             place.center().y() + 0.5 - size.height() / 2);
        // The target is in logical units and the source rectangle in the pixmap's own pixels. An
        // image of 36 pixels at a ratio of 2 thus covers 18 units and keeps its full detail.
        painter.drawPixmap(QRectF(corner, size), pixmap, QRectF(pixmap.rect()));
    }

    void mousePressEvent(QMouseEvent* event) override {
        // The press, not the release, triggers the item. Presses elsewhere go to the base class,
        // which leaves them to the parent.
        if (item_ && item_->visible && itemRect().contains(event->position().toPoint())) {
            onClick_();
            return;
        }
        QWidget::mousePressEvent(event);
    }

private:
    const std::function<void()> onClick_;
    std::optional<SimulatedStatusBar::Item> item_;
};

/// The displays to scale, placed as the global display space places them.
class SimulatedMacWindow::Arrangement : public QWidget {
public:
    explicit Arrangement(QWidget* parent) : QWidget(parent) {
        setMinimumSize(arrangementSize);
        setAccessibleName("Displays");
    }

    // Matches the new displays with the existing views by identifier. Each view still needed moves
    // from views_ to kept, so after the loop views_ holds just those whose display is gone.
    // Reusing views spares the widgets from being rebuilt at each refresh.
    void present(const std::vector<SimulatedDisplay>& displays,
                 const SimulatedOverlayPanels& panels, Point pointer) {
        std::map<DisplayID, DisplayView*> kept;
        const QTransform scale = toScale(displays);
        for (std::size_t index = 0; index < displays.size(); ++index) {
            const SimulatedDisplay& display = displays[index];
            DisplayView* view = takeView(display.id);
            const QRect place = placeOf(display, scale);
            view->setGeometry(place);
            std::optional<QPointF> pointerHere;
            // A mirror shares its area with the display it mirrors, so the pointer is drawn only
            // on displays that mirror nothing.
            if (display.mirrorOf == 0 && holds(display.frame, pointer)) {
                // Scaled from the global space into this widget, then taken relative to the view's
                // corner, as DisplayView expects.
                pointerHere = scale.map(QPointF(pointer.x, pointer.y)) - place.topLeft();
            }
            // The first display in the list counts as the main one, so the order of the snapshot
            // matters.
            view->present(display, index == 0, panels.dim(display.id), pointerHere);
            view->setVisible(true);
            // A mirror lies over the display it mirrors.
            if (display.mirrorOf != 0) {
                view->raise();
            }
            kept.emplace(display.id, view);
        }
        for (auto& [id, view] : views_) {
            // Later: a click on it may be what led here.
            view->hide();
            view->deleteLater();
        }
        // Until here views_ still lists the views being deleted; replacing it keeps resizeEvent
        // from reaching them later.
        views_ = std::move(kept);
        // Kept for resizeEvent, which has to work out the scale again without a new snapshot.
        displays_ = displays;
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(palette().color(QPalette::Mid));
        painter.setBrush(palette().color(QPalette::Base).darker(104));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        if (views_.empty()) {
            painter.setPen(palette().color(QPalette::PlaceholderText));
            painter.drawText(rect(), Qt::AlignCenter, "No Displays");
        }
    }

    void resizeEvent(QResizeEvent* /*event*/) override {
        // The scale depends on the widget's size, so every view is placed anew at once instead of
        // at the next refresh.
        const QTransform scale = toScale(displays_);
        for (const SimulatedDisplay& display : displays_) {
            if (const auto found = views_.find(display.id); found != views_.end()) {
                found->second->setGeometry(placeOf(display, scale));
            }
        }
    }

private:
    /// From the global display space into the widget, one scale for all displays.
    QTransform toScale(const std::vector<SimulatedDisplay>& displays) const {
        // Without displays the bounds would have no size to divide by; the identity returned here
        // is never applied, as there is nothing to place.
        if (displays.empty()) {
            return {};
        }
        // Starts as a null rectangle, which united() ignores, so the origin isn't drawn into the
        // bounds when no display is there. Displays left of or above the main one have negative
        // coordinates and extend the bounds that way.
        QRectF bounds;
        for (const SimulatedDisplay& display : displays) {
            const Rect& f = display.frame;
            bounds = bounds.united(QRectF(f.x, f.y, f.width, f.height));
        }
        const QRectF area = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
        // The smaller ratio makes both directions fit. At 600 by 260 the area is 568 by 228;
        // displays spanning 2620 by 900 allow 0.217 across and 0.253 down, so 0.217 is used and
        // spare height remains.
        const qreal factor =
            std::min(area.width() / bounds.width(), area.height() / bounds.height());
        // Puts the centre of the bounds on the centre of the area. In the same example x is 300 -
        // 1310 × 0.2168, about 16, which is exactly the left margin, as the width is the tight
        // side.
        const QPointF offset(area.center().x() - bounds.center().x() * factor,
                             area.center().y() - bounds.center().y() * factor);
        return QTransform(factor, 0, 0, factor, offset.x(), offset.y());
    }

    static QRect placeOf(const SimulatedDisplay& display, const QTransform& scale) {
        const Rect& f = display.frame;
        // Both corners are mapped, rather than one corner and a size. A shared edge at 328.18 then
        // rounds to 328 for both displays: the left one ends with pixel 327, as this QRect
        // constructor includes its second point, and the right one starts at 328.
        const QPointF topLeft = scale.map(QPointF(f.minX(), f.minY()));
        const QPointF bottomRight = scale.map(QPointF(f.maxX(), f.maxY()));
        // Rounding each edge alone keeps displays that touch touching.
        QRect place(QPoint(qRound(topLeft.x()), qRound(topLeft.y())),
                    QPoint(qRound(bottomRight.x()) - 1, qRound(bottomRight.y()) - 1));
        if (display.mirrorOf != 0) {
            place.translate(mirrorOffset, mirrorOffset);
        }
        return place;
    }

    // Removing the view from views_ is what saves it from the deletion at the end of present. A
    // new view is a child of this widget, which therefore owns it, and stays hidden until present
    // shows it.
    DisplayView* takeView(DisplayID id) {
        if (auto found = views_.find(id); found != views_.end()) {
            DisplayView* view = found->second;
            views_.erase(found);
            return view;
        }
        return new DisplayView(this);
    }

    // One view for each display last presented, found by identifier. The pointers do not own the
    // views; Qt's parent relation does.
    std::map<DisplayID, DisplayView*> views_;
    std::vector<SimulatedDisplay> displays_;
};

// The menu bar's callback renews the item's frame before it sends "menu", so whoever handles the
// command finds the current position. It uses members initialised later, which is fine because it
// runs only on a click.
SimulatedMacWindow::SimulatedMacWindow(SimulatedMac& mac, SimulatedStatusBar& statusBar, Send send)
    : mac_(mac),
      statusBar_(statusBar),
      send_(std::move(send)),
      menuBar_(new MenuBar(this,
                           [this] {
                               placeStatusItem();
                               send_("menu");
                           })),
      arrangement_(new Arrangement(this)) {
    setWindowTitle("Simulated Mac");

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(spacing);
    // The second text is the one the button may change to; it is used for measuring only. A button
    // whose text stays the same passes it twice.
    plug_ = addButton("Plug In iPad", "Unplug iPad");
    lock_ = addButton("Lock", "Unlock");
    vpn_ = addButton("VPN", "VPN");
    monitor_ = addButton("External Display", "External Display");
    pointer_ = addButton("Pointer on iPad", "Pointer on Mac");
    // A click flips the check mark by itself, before the Mac has changed. The next refresh sets it
    // from the Mac again, so a command without effect doesn't leave a wrong mark.
    vpn_->setCheckable(true);
    monitor_->setCheckable(true);
    power_ = new QComboBox(this);
    power_->setAccessibleName("Power Source");
    power_->setToolTip("Power Source");
    for (const PowerChoice& choice : powerChoices) {
        power_->addItem(choice.title);
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{plug_, lock_, vpn_, monitor_, pointer_, power_}) {
        buttons->addWidget(control);
    }
    buttons->addStretch();

    // Each control asks for the opposite of what the Mac holds now, not of what it shows.
    connect(plug_, &QPushButton::clicked, this, [this] {
        // Read at the click, because the button's text can be up to one refresh interval old.
        const bool plugged = isIPadIn(mac_);
        send_(QString(plugged ? "unplug %1" : "plug %1").arg(iPadSerial));
    });
    connect(lock_, &QPushButton::clicked, this,
            [this] { send_(isLocked(mac_) ? "unlock" : "lock"); });
    connect(vpn_, &QPushButton::clicked, this,
            [this] { send_(mac_.networkStore().isVPNOn() ? "vpn off" : "vpn on"); });
    connect(monitor_, &QPushButton::clicked, this, [this] {
        const bool on = isOnline(mac_.displays().snapshot(), SimulatedDisplay::Kind::monitor);
        send_(on ? "monitor off" : "monitor on");
    });
    connect(pointer_, &QPushButton::clicked, this,
            [this] { send_(isPointerOnIPad(mac_.displays()) ? "pointer mac" : "pointer ipad"); });
    // activated comes only from a choice by the user, so the setCurrentIndex in refreshControls
    // doesn't send a power command back.
    connect(power_, &QComboBox::activated, this, [this](int index) {
        send_(QString("power %1").arg(powerChoices.at(std::size_t(index)).command));
    });

    auto* content = new QVBoxLayout;
    content->setContentsMargins(margin, margin, margin, margin);
    content->setSpacing(margin);
    content->addWidget(arrangement_, 1);
    content->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(menuBar_);
    layout->addLayout(content, 1);

    // The window isn't told of changes, so it polls. The direct refresh below fills it at once
    // rather than after the first 250 ms.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &SimulatedMacWindow::refresh);
    timer->start(refreshInterval);
    refresh();
}

SimulatedMacWindow::~SimulatedMacWindow() = default;

void SimulatedMacWindow::refresh() {
    menuBar_->present(statusBar_.item());
    arrangement_->present(mac_.displays().snapshot(), mac_.overlayPanels(),
                          mac_.displays().pointerLocation());
    refreshControls();
    placeStatusItem();
}

void SimulatedMacWindow::closeEvent(QCloseEvent* event) {
    // The window is the program's face: closing it quits, in the ordinary way.
    event->ignore();
    // The ignored event leaves the window open, so it stays until the quit command takes effect.
    send_("quit");
}

void SimulatedMacWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The frame is in screen coordinates, so moving the window changes it even though nothing
    // moves inside.
    placeStatusItem();
}

void SimulatedMacWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeStatusItem();
}

QPushButton* SimulatedMacWindow::addButton(const QString& text, const QString& otherText) {
    auto* button = new QPushButton(otherText, this);
    // The size hint follows the current text, so each text is measured while it is set: first the
    // other one, then the one to start with. Hints of 96 and 80 give a minimum width of 96 + 12 =
    // 108.
    const int otherWidth = button->sizeHint().width();
    button->setText(text);
    // The row keeps still when a button changes its text.
    button->setMinimumWidth(std::max(otherWidth, button->sizeHint().width()) + buttonPadding);
    button->setAutoDefault(false);
    return button;
}

// Sets texts, marks and selection from the Mac alone. None of these calls emits clicked or
// activated, so a refresh never sends a command.
void SimulatedMacWindow::refreshControls() {
    const std::vector<SimulatedDisplay> displays = mac_.displays().snapshot();
    const bool plugged = isIPadIn(mac_);
    plug_->setText(plugged ? "Unplug iPad" : "Plug In iPad");
    lock_->setText(isLocked(mac_) ? "Unlock" : "Lock");
    vpn_->setChecked(mac_.networkStore().isVPNOn());
    monitor_->setChecked(isOnline(displays, SimulatedDisplay::Kind::monitor));
    pointer_->setText(isPointerOnIPad(mac_.displays()) ? "Pointer on Mac" : "Pointer on iPad");
    // Without an iPad among the displays there is nowhere to send the pointer, so the button is
    // off.
    pointer_->setEnabled(isOnline(displays, SimulatedDisplay::Kind::ipad));
    // While the list is open the selection is left alone, or a refresh would move it under the
    // user's hand.
    if (!power_->view()->isVisible()) {
        // The cast relies on Source counting up from 0 in the order of powerChoices.
        power_->setCurrentIndex(static_cast<int>(mac_.power().source()));
    }
}

void SimulatedMacWindow::placeStatusItem() {
    const QRect item = menuBar_->itemRect();
    // Only the corner is mapped to the screen; the size is the same in both coordinate systems.
    statusBar_.setFrame(QRect(menuBar_->mapToGlobal(item.topLeft()), item.size()));
}

} // namespace velmora
