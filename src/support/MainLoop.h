#pragma once

#include "support/Duration.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QThreadPool;
class QTimer;

namespace velmora {

using Callback = std::function<void()>;

class Task;

/// The main thread's clock, timers and queue of work, on top of Qt's event loop.
///
/// On the manual clock time moves only by `advance()`, and work for other threads takes its turn
/// in the main queue: it still runs on those threads, but while the main thread waits for it. The
/// same inputs therefore always give the same run.
///
/// Members are for the main thread unless they say otherwise.
class MainLoop {
public:
    enum class Clock { real, manual };

    explicit MainLoop(Clock clock);
    /// Waits for the background jobs that have begun, and drops everything else.
    ~MainLoop();

    Clock clock() const { return clock_; }
    /// The time since the loop was made.
    Duration now() const;

    /// Runs `callback` once after `delay`; never before returning, even when that is zero.
    Task after(Duration delay, Callback callback);
    /// Runs `callback` at every `interval`. On the real clock it may be up to `tolerance` late, to
    /// share a wake-up with another timer.
    Task every(Duration interval, Duration tolerance, Callback callback);

    /// Runs `callback` on the main thread, after what was posted before. From any thread.
    void post(Callback callback);

    /// Runs `job` on another thread, and then `completion` with its result on the main thread.
    template <typename Job, typename Completion>
    void runInBackground(Job job, Completion completion) {
        startJob([this, job = std::move(job), completion = std::move(completion)]() mutable {
            post([result = job(), completion = std::move(completion)] { completion(result); });
        });
    }

    /// Runs all work that is due, and the work that it causes, until every thread is idle.
    void settle();
    /// Moves the manual clock forward, running the timers on the way in order.
    void advance(Duration duration);

    std::uint64_t timersFired() const { return timersFired_; }
    /// The delay or interval of each pending timer, the next one to fire first.
    std::vector<Duration> pendingTimers() const;

private:
    friend class SerialQueue;
    friend class Task;
    struct Timer;
    using Timers = std::multimap<Duration, std::shared_ptr<Timer>>;

    Task schedule(Timer timer);
    void startJob(Callback job);
    void beginOffThreadWork();
    void endOffThreadWork();
    bool awaitOffThreadWork();
    bool runNextPosted();
    bool runNextTimer();
    void runDueWork();
    void armAlarm();

    const Clock clock_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    Duration manualNow_{};
    Timers timers_;
    std::uint64_t timersFired_ = 0;
    std::unique_ptr<QTimer> alarm_;
    std::unique_ptr<QThreadPool> pool_;

    std::mutex mutex_;
    std::condition_variable workChanged_;
    std::deque<Callback> posted_;
    int offThreadWork_ = 0;
    bool wakeUpPending_ = false;
};

/// The handle of a timer, which cancels it when dropped. A timer's own callback may cancel or
/// replace its handle, and a handle may outlive the loop.
class [[nodiscard]] Task {
public:
    Task() = default;
    Task(Task&&) noexcept = default;
    Task& operator=(Task other) noexcept {
        timer_.swap(other.timer_);
        return *this;
    }
    ~Task() { cancel(); }

    /// Whether the callback is still to run. False from the moment a one-shot timer fires.
    bool isPending() const;
    void cancel();

private:
    friend class MainLoop;
    explicit Task(const std::shared_ptr<MainLoop::Timer>& timer) : timer_(timer) {}

    std::weak_ptr<MainLoop::Timer> timer_;
};

} // namespace velmora
