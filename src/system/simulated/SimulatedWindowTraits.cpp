/*
 * Works out whether a window can be seen from its visibility, its minimised state and a set of
 * covered windows, and tells observers when the answer changes. Each subscription owns a watcher
 * that filters its window's events; covering a window prompts its watchers directly. Both paths
 * end in the same check, which posts the callback to the main loop only if the answer differs from
 * the last one.
 */
#include "system/simulated/SimulatedWindowTraits.h"

#include "support/MainLoop.h"

#include <QEvent>
#include <QObject>
#include <QWindow>

#include <utility>

namespace velmora {

/// Follows one window's events and tells its observer when the occlusion state has changed.
class SimulatedWindowTraits::Watcher : public QObject {
public:
    Watcher(const SimulatedWindowTraits& traits, const QWindow& window,
            std::function<void()> onChange)
        : traits_(&traits),
          window_(const_cast<QWindow*>(&window)),
          onChange_(std::move(onChange)),
          visible_(traits.isOcclusionVisible(window)) {
        window_->installEventFilter(this);
    }

    ~Watcher() override {
        if (window_) {
            window_->removeEventFilter(this);
        }
    }

    const QWindow* window() const { return window_; }
    void detach() { traits_ = nullptr; }

    /// Reports a change later, from the loop: the window server tells after the fact.
    void check() {
        // Either may go before the subscription does: the traits clear their pointer by detaching,
        // and the window's clears itself.
        if (!traits_ || !window_) {
            return;
        }
        const bool visible = traits_->isOcclusionVisible(*window_);
        if (visible == visible_) {
            return;
        }
        // Stored at once, not when the callback runs, so hiding and showing a window before the
        // loop comes round posts two callbacks.
        visible_ = visible;
        // The subscription may end, and delete the watcher, before the loop runs this.
        traits_->loop_.post([alive = QPointer<Watcher>(this)] {
            if (alive && alive->onChange_) {
                alive->onChange_();
            }
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Expose:
        case QEvent::WindowStateChange:
            check();
            break;
        default:
            break;
        }
        // The window still has to handle the event itself.
        return false;
    }

private:
    const SimulatedWindowTraits* traits_;
    QPointer<QWindow> window_;
    std::function<void()> onChange_;
    bool visible_;
};

SimulatedWindowTraits::SimulatedWindowTraits(MainLoop& loop)
    : loop_(loop), watchers_(std::make_shared<QSet<Watcher*>>()) {}

SimulatedWindowTraits::~SimulatedWindowTraits() {
    // The watchers belong to their subscriptions, so they are only cut off here, not deleted.
    for (Watcher* watcher : std::as_const(*watchers_)) {
        watcher->detach();
    }
}

bool SimulatedWindowTraits::isOcclusionVisible(const QWindow& window) const {
    return window.isVisible() && !(window.windowStates() & Qt::WindowMinimized) &&
           !covered_.contains(&window);
}

Subscription SimulatedWindowTraits::observeOcclusion(const QWindow& window,
                                                     std::function<void()> onChange) {
    auto* watcher = new Watcher(*this, window, std::move(onChange));
    watchers_->insert(watcher);
    // Holds the set itself rather than the traits, so that ending a subscription works after they
    // are gone.
    return Subscription([watchers = watchers_, watcher] {
        watchers->remove(watcher);
        delete watcher;
    });
}

void SimulatedWindowTraits::setCovered(const QWindow& window, bool covered) {
    if (covered) {
        covered_.insert(&window);
    } else {
        covered_.remove(&window);
    }
    // Covering changes no state of the window itself, so no event would prompt the check.
    for (Watcher* watcher : std::as_const(*watchers_)) {
        if (watcher->window() == &window) {
            watcher->check();
        }
    }
}

} // namespace velmora
