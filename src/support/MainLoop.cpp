#include "support/MainLoop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace velmora {

struct MainLoop::Timer {
    MainLoop* loop;
    Callback callback;
    Duration delay;
    Duration tolerance{};
    bool repeats = false;
    /// Where it waits in `timers_`; absent once it has fired for good or was cancelled.
    std::optional<Timers::iterator> position;
};

bool Task::isPending() const {
    const auto timer = timer_.lock();
    return timer && timer->position;
}

void Task::cancel() {
    const auto timer = std::exchange(timer_, {}).lock();
    if (timer && timer->position) {
        timer->loop->timers_.erase(*std::exchange(timer->position, std::nullopt));
        timer->loop->armAlarm();
    }
}

MainLoop::MainLoop(Clock clock)
    : clock_(clock), alarm_(std::make_unique<QTimer>()), pool_(std::make_unique<QThreadPool>()) {
    alarm_->setSingleShot(true);
    alarm_->setTimerType(Qt::PreciseTimer);
    alarm_->callOnTimeout([this] { runDueWork(); });
}

MainLoop::~MainLoop() {
    pool_->waitForDone();
    // A callback may own a handle, which must find its timer detached rather than half destroyed.
    for (const auto& [deadline, timer] : timers_) {
        timer->position.reset();
    }
}

Duration MainLoop::now() const {
    if (clock_ == Clock::manual) {
        return manualNow_;
    }
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start_);
}

Task MainLoop::after(Duration delay, Callback callback) {
    return schedule({.loop = this, .callback = std::move(callback), .delay = std::max(delay, 0ms)});
}

Task MainLoop::every(Duration interval, Duration tolerance, Callback callback) {
    Q_ASSERT(interval > 0ms);
    return schedule({.loop = this,
                     .callback = std::move(callback),
                     .delay = interval,
                     .tolerance = tolerance,
                     .repeats = true});
}

Task MainLoop::schedule(Timer timer) {
    const auto scheduled = std::make_shared<Timer>(std::move(timer));
    scheduled->position = timers_.emplace(now() + scheduled->delay, scheduled);
    armAlarm();
    return Task(scheduled);
}

void MainLoop::post(Callback callback) {
    const std::lock_guard lock(mutex_);
    posted_.push_back(std::move(callback));
    workChanged_.notify_all();
    if (!std::exchange(wakeUpPending_, true)) {
        QMetaObject::invokeMethod(alarm_.get(), [this] { runDueWork(); }, Qt::QueuedConnection);
    }
}

void MainLoop::startJob(Callback job) {
    if (clock_ == Clock::manual) {
        post([this, job = std::move(job)]() mutable {
            pool_->start(std::move(job));
            pool_->waitForDone();
        });
        return;
    }
    beginOffThreadWork();
    pool_->start([this, job = std::move(job)] {
        job();
        endOffThreadWork();
    });
}

void MainLoop::beginOffThreadWork() {
    const std::lock_guard lock(mutex_);
    ++offThreadWork_;
}

void MainLoop::endOffThreadWork() {
    const std::lock_guard lock(mutex_);
    --offThreadWork_;
    workChanged_.notify_all();
}

/// Waits until the other threads are idle or have posted something, and tells whether they have.
bool MainLoop::awaitOffThreadWork() {
    std::unique_lock lock(mutex_);
    workChanged_.wait(lock, [this] { return offThreadWork_ == 0 || !posted_.empty(); });
    return !posted_.empty();
}

void MainLoop::settle() {
    do {
        runDueWork();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (awaitOffThreadWork() || runNextTimer());
}

void MainLoop::advance(Duration duration) {
    Q_ASSERT(clock_ == Clock::manual);
    const Duration end = manualNow_ + duration;
    settle();
    while (!timers_.empty() && timers_.begin()->first <= end) {
        manualNow_ = timers_.begin()->first;
        settle();
    }
    manualNow_ = std::max(manualNow_, end);
}

std::vector<Duration> MainLoop::pendingTimers() const {
    std::vector<Duration> delays;
    for (const auto& [deadline, timer] : timers_) {
        delays.push_back(timer->delay);
    }
    return delays;
}

bool MainLoop::runNextPosted() {
    std::unique_lock lock(mutex_);
    wakeUpPending_ = false;
    if (posted_.empty()) {
        return false;
    }
    const Callback callback = std::move(posted_.front());
    posted_.pop_front();
    lock.unlock();
    callback();
    return true;
}

bool MainLoop::runNextTimer() {
    const Duration time = now();
    if (timers_.empty() || timers_.begin()->first > time) {
        return false;
    }
    // The copy keeps the callback alive while it runs, whatever it does to its handle.
    const auto [deadline, timer] = *timers_.begin();
    timers_.erase(timers_.begin());
    timer->position.reset();
    if (timer->repeats) {
        const auto missed = (time - deadline) / timer->delay;
        timer->position = timers_.emplace(deadline + (missed + 1) * timer->delay, timer);
    }
    // Armed first, so that the other timers go on should this one run a nested event loop.
    armAlarm();
    ++timersFired_;
    timer->callback();
    return true;
}

void MainLoop::runDueWork() {
    while (runNextPosted() || runNextTimer()) {
    }
    armAlarm();
}

void MainLoop::armAlarm() {
    std::optional<Duration> wakeUp;
    for (const auto& [deadline, timer] : timers_) {
        const Duration latest = clock_ == Clock::real ? deadline + timer->tolerance : deadline;
        wakeUp = std::min(wakeUp.value_or(latest), latest);
    }
    if (wakeUp && (clock_ == Clock::real || *wakeUp <= manualNow_)) {
        alarm_->start(std::max(*wakeUp - now(), 0ms));
    } else {
        alarm_->stop();
    }
}

} // namespace velmora
