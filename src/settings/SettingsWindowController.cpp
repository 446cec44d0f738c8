/*
 * Keeps the settings window on the desktop: builds it around the view and the shared selection,
 * carries its frame from one run to the next and tells the coordinator when the arrangements pane
 * is in sight. The controller's constructor sizes the window from the view's layout, centres it
 * and only then lets a stored frame replace that default. Moves and resizes of the visible window
 * write the frame back as text whose y axis points up. Pane, service and occlusion changes all end
 * in one report, which reads the current state afresh.
 */
#include "settings/SettingsWindowController.h"

#include "coordinator/AutoConnectCoordinator.h"
#include "model/UIString.h"
#include "system/Application.h"
#include "system/SettingsStorage.h"
#include "system/WindowTraits.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace velmora {
namespace {

// Rounds up so that a fractional size never loses its last part: 744.2 by 425 becomes 745 by 425.
QSize ceilSize(const QSizeF& size) {
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

// Without a screen the height is 0, and the flip of the y axis still undoes itself.
int mainScreenHeight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

/// A frame can be restored when a good part of it lies on some screen.
bool liesOnAScreen(const QRect& frame) {
    // Each screen is judged alone and both sides must reach the margin: a frame showing 30 wide on
    // each of two screens lies on neither.
    constexpr int visibleMargin = 40;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->availableGeometry().intersected(frame);
        if (shared.width() >= visibleMargin && shared.height() >= visibleMargin) {
            return true;
        }
    }
    return false;
}

} // namespace

// ---- Window ----

SettingsWindow::SettingsWindow(SettingsStorage& defaults, QWidget* parent)
    : QWidget(parent, Qt::Window), defaults_(defaults) {
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
}

QString SettingsWindow::frameKey() {
    return QStringLiteral("NSWindow Frame ") + QLatin1String(frameAutosaveName);
}

QString SettingsWindow::frameText(const QRect& frame, const QRect& screen, int mainHeight) {
    // Measures from the bottom of the main screen up to the bottom edge of the rectangle. With a
    // main height of 900, y 100 and height 300 give 900 - (100 + 300) = 500.
    const auto flippedY = [mainHeight](const QRect& rect) {
        return mainHeight - (rect.y() + rect.height());
    };
    // Each arg call fills the lowest marker left, so the order of the calls is the order of the
    // fields. The text ends in a blank, which parseFrameText accepts.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 ")
        .arg(frame.x())
        .arg(flippedY(frame))
        .arg(frame.width())
        .arg(frame.height())
        .arg(screen.x())
        .arg(flippedY(screen))
        .arg(screen.width())
        .arg(screen.height());
}

std::optional<QRect> SettingsWindow::parseFrameText(const QString& text, int mainHeight) {
    // The screen's four numbers may be absent and are not read when present. Six digits at most
    // keep toInt and the sum of y and height within an int.
    static const QRegularExpression form(
        QStringLiteral("^(-?\\d{1,6}) (-?\\d{1,6}) (\\d{1,6}) (\\d{1,6})"
                       "( -?\\d{1,6} -?\\d{1,6} \\d{1,6} \\d{1,6})? ?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const int x = match.captured(1).toInt();
    const int y = match.captured(2).toInt();
    const int width = match.captured(3).toInt();
    const int height = match.captured(4).toInt();
    // The pattern already refuses negative sizes, but it lets a zero through.
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    // The reverse of the flip in frameText: 500 and 300 on a main height of 900 give y 100 again.
    return QRect(x, mainHeight - (y + height), width, height);
}

void SettingsWindow::restoreFrame() {
    const std::optional<QString> text = defaults_.object(frameKey()).asString();
    if (!text) {
        return;
    }
    std::optional<QRect> frame = parseFrameText(*text, mainScreenHeight());
    if (!frame || !liesOnAScreen(*frame)) {
        return;
    }
    // The top left corner stays, so a small frame grows to the right and downward: 600 by 400
    // under a minimum of 745 by 425 becomes 745 by 425.
    frame->setSize(frame->size().expandedTo(minimumSize()));
    // Move and resize events that setGeometry delivers at once would otherwise store the frame
    // that was just read.
    restoring_ = true;
    setGeometry(*frame);
    restoring_ = false;
}

void SettingsWindow::saveFrame() {
    if (restoring_ || !isVisible()) {
        return;
    }
    const QScreen* on = screen();
    // Without a screen the last four numbers describe an empty rectangle, which does no harm to
    // parsing.
    const QRect screenArea = on ? on->availableGeometry() : QRect();
    // The content rectangle: the title bar's height is known only once the window is on screen.
    const QString text = frameText(geometry(), screenArea, mainScreenHeight());
    // A missing value differs from any text, so the first frame is written; later only a changed
    // one is.
    if (defaults_.object(frameKey()).asString() != text) {
        defaults_.set(text, frameKey());
    }
}

void SettingsWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    saveFrame();
}

void SettingsWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    saveFrame();
}

void SettingsWindow::hideEvent(QHideEvent* event) {
    saveFrame();
    QWidget::hideEvent(event);
}

// ---- Controller ----

SettingsWindowController::SettingsWindowController(const SettingsView::Context& context,
                                                   std::optional<SettingsServices> services)
    : context_(context), selection_(std::make_unique<SettingsSelection>()) {
    // Comes before the view is made, so that the view is built on a selection that already has its
    // services.
    selection_->update(services);

    window_ = std::make_unique<SettingsWindow>(context_.userDefaults);
    view_ = new SettingsView(context_, *selection_);
    const SettingsView::WindowLayout& layout = view_->windowLayout();
    auto* content = new QVBoxLayout(window_.get());
    content->setContentsMargins(0, 0, 0, 0);
    // The layout hands the view to the window, which deletes it; view_ only points to it. The
    // selection is declared before the window and so outlives the view that refers to it.
    content->addWidget(view_);

    window_->setWindowTitle(context_.application.processName() + QStringLiteral(" - ") +
                            localized(UIString::settings));
    // Has to stand before restoreFrame, which enlarges a stored frame to this minimum.
    window_->setMinimumSize(ceilSize(layout.minimumSize));
    QRect frame(QPoint(), ceilSize(layout.idealSize));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        frame.moveCenter(screen->availableGeometry().center());
    }
    window_->setGeometry(frame);
    window_->restoreFrame();

    // Makes the native window while it is still hidden; without it there would be no handle to
    // observe yet.
    window_->createWinId();
    if (QWindow* handle = window_->windowHandle()) {
        occlusion_ =
            context_.windowTraits.observeOcclusion(*handle, [this] { reportLayoutVisibility(); });
    }
    // The controller is no QObject, so these connections do not end with it and are kept for the
    // destructor to cut.
    layoutVisibility_.push_back(QObject::connect(selection_.get(), &SettingsSelection::paneChanged,
                                                 [this] { reportLayoutVisibility(); }));
    layoutVisibility_.push_back(QObject::connect(selection_.get(),
                                                 &SettingsSelection::servicesChanged,
                                                 [this] { reportLayoutVisibility(); }));
    reportLayoutVisibility();
}

SettingsWindowController::~SettingsWindowController() {
    // The callbacks capture this, so they are let go before any member is destroyed.
    for (const QMetaObject::Connection& connection : layoutVisibility_) {
        QObject::disconnect(connection);
    }
    occlusion_ = {};
}

void SettingsWindowController::reportLayoutVisibility() {
    const std::optional<SettingsServices>& services = selection_->services();
    if (!services) {
        return;
    }
    const QWindow* handle = window_->windowHandle();
    const bool visible = handle && context_.windowTraits.isOcclusionVisible(*handle);
    // Reports false for any other pane and for a covered window, so leaving the pane also ends the
    // visibility. It is set before the stand monitoring is asked to update.
    services->coordinator->setLayoutSettingsVisible(selection_->pane() == Pane::arrangements &&
                                                    visible);
    services->coordinator->updateStandMonitoring();
}

void SettingsWindowController::present(std::optional<Pane> pane,
                                       std::optional<SettingsTarget> target) {
    if (pane && !selection_->isVisible(*pane)) {
        return;
    }
    // Selecting before showing lets the window come up on the requested pane.
    selection_->select(pane, std::move(target));
    context_.application.activate();
    // Raising brings forward only a window that is on screen; one in the Dock comes back first.
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
    view_->refresh();
}

} // namespace velmora
