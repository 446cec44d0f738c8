#pragma once

#include "support/Duration.h"
#include "support/MainLoop.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>

namespace velmora {

/// The waits before the six tries of the tasks that wait for a display to settle (the temporary
/// display's upkeep, the automatic arrangement): the tries begin about 0, 100, 350, 850, 1850 and
/// 3850 ms after the start. A wait of 0 is no wait.
inline constexpr std::array<Duration, 6> settlingWaits{0ms, 100ms, 250ms, 500ms, 1000ms, 2000ms};

/// The handle of a main-thread task of several steps, which cancels it when dropped. The steps
/// hold only a `Steps` view: once the task is cancelled, its pending wait is dropped and any step
/// still to come (a wait, or the completion of an operation it awaited) does nothing.
///
/// A step may cancel or replace the very handle of its own task.
class [[nodiscard]] SteppedTask {
    struct State {
        MainLoop* loop;
        Task wait;
        bool cancelled = false;
    };

public:
    /// What a step of the task holds. It may outlive the task.
    class Steps {
    public:
        /// True once the task is cancelled or its handle gone.
        bool isCancelled() const {
            auto state = state_.lock();
            return !state || state->cancelled;
        }

        /// Runs `step` after `delay`, unless the task is cancelled first. Replaces the pending
        /// wait.
        void after(Duration delay, Callback step) const {
            auto state = state_.lock();
            if (!state || state->cancelled) {
                return;
            }
            state->wait = state->loop->after(delay, [steps = *this, step = std::move(step)] {
                if (!steps.isCancelled()) {
                    step();
                }
            });
        }

    private:
        friend class SteppedTask;
        explicit Steps(std::weak_ptr<State> state) : state_(std::move(state)) {}

        std::weak_ptr<State> state_;
    };

    SteppedTask() = default;

    /// Runs `body` at the next turn of the main loop, never before returning.
    static SteppedTask start(MainLoop& loop, std::function<void(const Steps&)> body) {
        SteppedTask task;
        task.state_ = std::make_shared<State>(State{.loop = &loop});
        Steps steps(task.state_);
        steps.after(0ms, [steps, body = std::move(body)] { body(steps); });
        return task;
    }

    /// Whether it was started and not cancelled; it may have ended.
    bool isActive() const { return state_ && !state_->cancelled; }

    /// Keeps the handle, as a task that is known to be cancelled.
    void cancel() {
        if (state_) {
            state_->cancelled = true;
            state_->wait.cancel();
        }
    }

private:
    std::shared_ptr<State> state_;
};

/// Makes up to `settlingWaits.size()` tries, each after its wait. `attempt` is given the index of
/// the try and `nextTry`, which it calls (at once or later) to go on; a try that does not call it
/// ends the task, and so does the last one. Nothing runs once the task is cancelled.
inline void runSettlingTries(const SteppedTask::Steps& steps,
                             std::function<void(std::size_t index, Callback nextTry)> attempt,
                             std::size_t index = 0) {
    if (index >= settlingWaits.size()) {
        return;
    }
    steps.after(settlingWaits[index], [steps, attempt, index] {
        attempt(index, [steps, attempt, index] { runSettlingTries(steps, attempt, index + 1); });
    });
}

} // namespace velmora
