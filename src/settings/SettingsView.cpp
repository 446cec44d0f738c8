/*
 * Builds the content of the settings window, a sidebar beside a scrolling detail, and keeps it in
 * step with the shared selection. New services rebuild the sidebar and the detail, another pane
 * replaces the detail's content, and a new focus request is handed to the pane shown. Such a
 * request then runs in two timed steps that share one task: the first scrolls to the target, the
 * second clears the request, which ends the highlight. Starting again cancels whichever step is
 * still waiting.
 */
#include "settings/SettingsView.h"

#include "coordinator/AutoConnectCoordinator.h"
#include "model/UIString.h"
#include "platform/LoginItemController.h"
#include "settings/SettingsPaneList.h"
#include "settings/arrangements/ArrangementsPane.h"
#include "settings/devices/DevicesPane.h"
#include "settings/dimming/DimmingPane.h"
#include "settings/general/AboutPane.h"
#include "settings/general/GeneralPreferences.h"
#include "settings/general/PowerSummary.h"
#include "settings/general/UpdatesSection.h"
#include "system/Notifications.h"
#include "system/WindowTraits.h"
#include "ui/Accessibility.h"
#include "ui/ControlStyle.h"
#include "ui/Environment.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Layout.h"
#include "ui/Palette.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

/// Opacity of the secondary colour in the line between sidebar and detail.
constexpr double dividerOpacity = 0.2;

/// The sidebar's material.
class Sidebar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), sidebarBackgroundColor(palette()));
    }
};

/// The one-point line between sidebar and detail.
class VerticalDivider : public QWidget {
public:
    VerticalDivider() {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(),
                                withOpacity(secondaryLabelColor(palette()), dividerOpacity));
    }
};

/// The detail's background: the window background colour.
class DetailBackground : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), windowBackgroundColor(palette()));
    }
};

} // namespace

// ---- Window layout ----

SettingsView::WindowLayout SettingsView::WindowLayout::forWidestTitle(double width) {
    // The room that the widest title needs beyond the base sidebar. If it comes to 30, the sidebar
    // and both window widths grow by 30, so the detail keeps its width.
    double extra = std::ceil(width) + tileWidth + tileSpacing + rowSlack - baseSidebarWidth;
    // Negated, because a comparison with a value that is not a number is false: `extra <= 0` would
    // let such a value through.
    if (!(extra > 0)) {
        // Also what a width that is not a number gives.
        extra = 0;
    }
    return {
        .sidebarWidth = baseSidebarWidth + extra,
        .minimumSize = {baseMinimumSize.width() + extra, baseMinimumSize.height()},
        .idealSize = {baseIdealSize.width() + extra, baseIdealSize.height()},
    };
}

SettingsView::WindowLayout SettingsView::WindowLayout::measuring(const QStringList& titles) {
    // A title is drawn semibold while its row is selected.
    const QFontMetricsF regular(systemFont(systemFontSize, QFont::Normal));
    const QFontMetricsF semibold(systemFont(systemFontSize, QFont::DemiBold));
    double widest = 0;
    for (const QString& title : titles) {
        widest =
            std::max({widest, regular.horizontalAdvance(title), semibold.horizontalAdvance(title)});
    }
    return forWidestTitle(widest);
}

namespace {

QStringList allPaneTitles() {
    QStringList titles;
    // Takes every pane and not just those listed now, so the sidebar keeps its width when services
    // come or go.
    for (const SettingsPaneKind pane : allSettingsPanes()) {
        titles.push_back(paneTitle(pane));
    }
    return titles;
}

} // namespace

// ---- View ----

SettingsView::SettingsView(const Context& context, Selection& selection, QWidget* parent)
    : QWidget(parent),
      context_(context),
      selection_(selection),
      windowLayout_(WindowLayout::measuring(allPaneTitles())) {
    setObjectName(QStringLiteral("settingsView"));
    setFont(velmora::font(TextStyle::body));
    applyControlStyle(*this);
    new UiEnvironment(*this, context_.loop,
                      [&traits = context_.windowTraits] { return traits.reducesMotion(); });

    auto* body = new QHBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    sidebar_ = new Sidebar;
    sidebar_->setObjectName(QStringLiteral("sidebar"));
    // Rounded up, as rounding down could cut into the widest title.
    sidebar_->setFixedWidth(static_cast<int>(std::ceil(windowLayout_.sidebarWidth)));
    sidebarLayout_ = new QVBoxLayout(sidebar_);
    sidebarLayout_->setContentsMargins(0, 0, 0, 0);
    sidebarLayout_->setSpacing(0);
    paneList_ = new SettingsPaneList(selection_);
    // The list takes all the spare height, which leaves the power summary at the bottom.
    sidebarLayout_->addWidget(paneList_, 1);
    body->addWidget(sidebar_);

    body->addWidget(new VerticalDivider);

    auto* detail = new DetailBackground;
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    scrollArea_ = new QScrollArea;
    scrollArea_->setObjectName(QStringLiteral("detail"));
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea_->viewport()->setAutoFillBackground(false);
    scrollArea_->setAutoFillBackground(false);
    detailLayout->addWidget(scrollArea_);
    body->addWidget(detail, 1);

    // Only the shortcut of the hidden close button matters.
    closeAction_ = new QAction(localized(UIString::closeSettings), this);
    closeAction_->setObjectName(QStringLiteral("closeSettings"));
    closeAction_->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_W));
    closeAction_->setShortcutContext(Qt::WindowShortcut);
    connect(closeAction_, &QAction::triggered, this, [this] { closeKeyWindow(); });
    // An action's shortcut works only once the action belongs to a widget, and no menu or button
    // holds this one.
    addAction(closeAction_);

    // The login item can be changed outside the application, so its state is read again whenever
    // the application becomes active.
    becameActive_ = context_.notifications.observe(
        Notifications::Center::process, NotificationName::didBecomeActive,
        lifetime_.guard([this] { context_.loginItemController.refresh(); }));

    connect(&selection_, &Selection::servicesChanged, this, [this] {
        buildSidebar();
        // The selected pane is often the same as before, but it was built on the old services.
        // Forgetting it makes showSelectedPane build it anew and not return early.
        shownPane_.reset();
        showSelectedPane();
    });
    connect(&selection_, &Selection::paneChanged, this, [this] { showSelectedPane(); });
    connect(&selection_, &Selection::focusChanged, this, [this] { focusDidChange(); });

    // The selection signals only later changes, so the first build is started by hand.
    buildSidebar();
    showSelectedPane();
}

SettingsView::~SettingsView() {
    lifetime_.reset();
    // The waiting step captures this view and must not run once it is gone.
    focusTask_.cancel();
}

void SettingsView::buildSidebar() {
    paneList_->setPanes(selection_.visiblePanes());
    showPowerSummary();
}

void SettingsView::showPowerSummary() {
    // The summary is bound to the power settings it was made with, so it is replaced and not
    // refreshed when the services change.
    if (powerSummary_) {
        sidebarLayout_->removeWidget(powerSummary_);
        powerSummary_->hide();
        powerSummary_->deleteLater();
        powerSummary_ = nullptr;
    }
    const std::optional<Services>& services = selection_.services();
    if (!services) {
        return;
    }
    powerSummary_ = new PowerSummary(*services->powerSettings);
    if (powerSummary_) {
        sidebarLayout_->addWidget(powerSummary_);
    }
}

QWidget* SettingsView::header(Pane pane) {
    QLabel* title = plainLabel(paneTitle(pane), TextStyle::title);
    title->setObjectName(QStringLiteral("paneTitle"));
    title->setAccessibleName(paneTitle(pane));
    markAsHeading(*title);
    const std::optional<Services>& services = selection_.services();
    // Only the Devices pane has something to refresh, and only while there is a coordinator to
    // ask.
    if (pane != Pane::devices || !services) {
        return row(title, stretch());
    }
    QPushButton* refresh =
        pushButton(QStringLiteral("arrow.clockwise"), localized(UIString::refresh));
    refresh->setObjectName(QStringLiteral("refreshDevices"));
    setHelp(*refresh, localized(UIString::refreshDevices));
    AutoConnectCoordinator* coordinator = services->coordinator;
    // The coordinator's pointer is captured directly. A change of coordinator rebuilds the header,
    // and the button as the connection's context ends the connection when it is deleted.
    connect(refresh, &QPushButton::clicked, refresh, [coordinator] { coordinator->refresh(); });
    // The key acts at once, where the button's own shortcut would wait for a click animation.
    // It belongs to the button, so it answers only while the button is shown.
    auto* key = new QAction(localized(UIString::refresh), refresh);
    key->setObjectName(QStringLiteral("refreshDevicesKey"));
    key->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_R));
    key->setShortcutContext(Qt::WindowShortcut);
    connect(key, &QAction::triggered, refresh, [coordinator] { coordinator->refresh(); });
    refresh->addAction(key);
    return row(title, stretch(), refresh);
}

SettingsPane* SettingsView::emptyPane() const {
    return new SettingsPane;
}

SettingsPane* SettingsView::detail(Pane pane, QWidget* parent) {
    const std::optional<Services>& services = selection_.services();
    // The selection announces lost services before it moves off a pane that needs them, so Devices
    // can still be selected here with none. The empty pane fills that moment, and the cases below
    // that use the services can rely on them.
    if (needsServices(pane) && !services) {
        return emptyPane();
    }
    switch (pane) {
    case Pane::general:
        return new SettingsPaneColumn(
            12,
            {new GeneralPreferences(context_.loginItemController, *services->menuBarSettings,
                                    *services->coordinator),
             new UpdatesSection(context_.updater)},
            parent);
    case Pane::devices:
        return new DevicesPane(
            *services->coordinator, *services->powerSettings,
            [this] { selection_.setPane(Pane::dimming); }, parent);
    case Pane::arrangements:
        return new ArrangementsPane(
            *services->coordinator,
            {.hardware = context_.hardware, .notifications = &context_.notifications}, parent);
    case Pane::dimming:
        return new DimmingPane(*services->powerSettings, selection_, context_.usbNames, parent);
    case Pane::about:
        return new AboutPane(context_.bundle, parent);
    }
    return emptyPane();
}

void SettingsView::showSelectedPane() {
    const Pane pane = selection_.pane();
    // Both are needed: the remembered pane tells whether the right one is shown, and pane_ whether
    // one has been built at all.
    if (shownPane_ == pane && pane_) {
        return;
    }
    shownPane_ = pane;

    // The content is replaced as a whole, so that the new pane starts at the top.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("detailContent"));
    content->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(detailPadding, detailPadding, detailPadding, detailPadding);
    stack->setSpacing(detailSpacing);
    // Taking the old content out passes its ownership to this method. Left in place, it would be
    // deleted at once by setWidget.
    if (QWidget* old = scrollArea_->takeWidget()) {
        old->hide();
        // The old pane may be replaced from inside one of its own controls.
        old->deleteLater();
    }
    // In the window before the pane is built in it: a tree of widgets moved into a window that
    // has a style sheet is styled anew from the top down, which took longer than building it.
    scrollArea_->setWidget(content);
    stack->addWidget(header(pane));
    pane_ = detail(pane, content);
    pane_->setObjectName(QStringLiteral("pane"));
    stack->addWidget(pane_);
    stack->addStretch(1);
    // A scroll area shows a widget given to it while on screen only when told to.
    content->show();
    scrollToTop();
    // A rebuild for new services keeps the pending request, so the new pane has to be told of it.
    // When the pane itself has changed, the request is usually gone already and this passes none.
    pane_->setFocusTarget(selection_.focus() ? std::optional(selection_.focus()->target)
                                             : std::nullopt);
    startFocusTask();
}

void SettingsView::refresh() {
    if (pane_) {
        pane_->refresh();
    }
    if (powerSummary_) {
        powerSummary_->refresh();
    }
}

void SettingsView::closeKeyWindow() {
    // Closes whichever window of the application is active, which need not be the one that holds
    // this view.
    if (QWidget* key = QApplication::activeWindow()) {
        key->close();
    }
}

// ---- Focus ----

void SettingsView::focusDidChange() {
    if (pane_) {
        // Passing none is what ends the highlight in the pane.
        pane_->setFocusTarget(selection_.focus() ? std::optional(selection_.focus()->target)
                                                 : std::nullopt);
    }
    startFocusTask();
}

void SettingsView::startFocusTask() {
    // Stops the earlier request at either step, so that it neither scrolls late nor cuts the new
    // highlight short.
    focusTask_.cancel();
    const std::optional<FocusRequest> request = selection_.focus();
    if (!request) {
        return;
    }
    const Pane startedFor = selection_.pane();
    // Yields once first, so that the pane's content is laid out before it scrolls.
    focusTask_ = context_.loop.after(
        0ms, [this, request = *request, startedFor] { revealFocusTarget(request, startedFor); });
}

// Chooses how far to scroll. The Devices pane moves as little as it can for a device. Elsewhere
// the first paired device goes to the very top, which keeps the pane's title in view: with devices
// A and B, A scrolls to 0 and B puts its own block at the top edge. With no paired device,
// firstDevice is empty and matches no fingerprint.
SettingsView::Reveal SettingsView::revealFor(const Target& target, Pane startedFor,
                                             const std::optional<QString>& firstDevice) {
    switch (target.kind) {
    case Target::Kind::automaticLayout:
        return {.placement = ScrollPlacement::bottom};
    case Target::Kind::menuBarIcon:
        return {.placement = ScrollPlacement::nearest};
    case Target::Kind::device:
    case Target::Kind::savedLayouts:
        break;
    }
    if (startedFor == Pane::devices) {
        return {.placement = ScrollPlacement::nearest};
    }
    return {.toTop = firstDevice == target.fingerprint, .placement = ScrollPlacement::top};
}

// Works in the content's coordinates and may return a position outside the scroll bar's range,
// which the bar then limits: a block ending at 300 in a view of 400 gives -100 for the bottom
// placement, and the bar stops at 0.
int SettingsView::scrollPosition(int top, int bottom, int visible, int current,
                                 ScrollPlacement placement) {
    switch (placement) {
    case ScrollPlacement::top:
        return top;
    case ScrollPlacement::bottom:
        return bottom - visible;
    case ScrollPlacement::nearest:
        if (top < current) {
            return top;
        }
        if (bottom > current + visible) {
            // With the view at 100 and 400 high, a block from 450 to 600 ends below 500, so the
            // position becomes min(450, 200) = 200 and the block just fits. One from 450 to 950 is
            // taller than the view: min(450, 550) = 450 shows its start and lets its end run over.
            return std::min(top, bottom - visible);
        }
        return current;
    }
    return current;
}

void SettingsView::revealFocusTarget(const FocusRequest& request, Pane startedFor) {
    // The comparison includes the id, so a newer request for the same target also stops this one.
    if (selection_.focus() != request) {
        return;
    }
    std::optional<QString> firstDevice;
    if (const std::optional<Services>& services = selection_.services();
        services && !services->coordinator->pairedDevices().empty()) {
        firstDevice = services->coordinator->pairedDevices().front().usbFingerprint;
    }
    const Reveal reveal = revealFor(request.target, startedFor, firstDevice);
    if (reveal.toTop) {
        scrollToTop();
    } else {
        scrollTo(pane_ ? pane_->scrollBlock(request.target) : nullptr, reveal.placement);
    }
    // Scheduled even when the pane has no block for the target, so that the request does not stay
    // pending.
    focusTask_ = context_.loop.after(focusDuration, [this, request] { endFocus(request); });
}

void SettingsView::endFocus(const FocusRequest& request) {
    // A request that was replaced or cleared meanwhile is not this task's to end.
    if (selection_.focus() == request) {
        // This signals focusChanged, which takes the highlight off the pane and starts no new
        // task.
        selection_.setFocus(std::nullopt);
    }
}

void SettingsView::scrollToTop() {
    scrollArea_->verticalScrollBar()->setValue(0);
}

void SettingsView::scrollTo(QWidget* block, ScrollPlacement placement) {
    QWidget* content = scrollArea_->widget();
    // Mapping the block's position below works only if the block lies inside the content.
    if (!block || !content || !content->isAncestorOf(block)) {
        return;
    }
    // The pane may have been built a moment ago: lay it out before measuring.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (content->layout()) {
        content->layout()->activate();
    }
    QScrollBar& bar = *scrollArea_->verticalScrollBar();
    // Measured against the content and not the viewport, so the result does not depend on the
    // current scroll position and can be compared with the bar's value.
    const int top = block->mapTo(content, QPoint(0, 0)).y();
    bar.setValue(scrollPosition(top, top + block->height(), scrollArea_->viewport()->height(),
                                bar.value(), placement));
}

} // namespace velmora
