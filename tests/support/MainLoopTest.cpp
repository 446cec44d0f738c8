/*
 * Exercises MainLoop and SerialQueue on a manual clock, which moves only through advance, and on
 * the real one. Timers are held by Task handles, and work passes between the main thread,
 * background workers and queues until settle has run it all.
 */
#include "support/MainLoop.h"

#include "harness/Testing.h"
#include "support/SerialQueue.h"

#include <QEventLoop>

#include <thread>

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(MainLoop, RunsTimersInOrderAtTheirTime) {
    MainLoop loop(MainLoop::Clock::manual);
    std::vector<QString> fired;
    const auto note = [&](const char* name) {
        return [&, name] { fired.push_back(QString("%1 %2").arg(name).arg(loop.now().count())); };
    };
    // Tick and tie are both due at 400 ms and run in the order they were made. After one second
    // the repeating timer is still pending and is listed with its interval of 400 ms, not with the
    // 200 ms left until 1200.
    const Task late = loop.after(900ms, note("late"));
    const Task tick = loop.every(400ms, 80ms, note("tick"));
    const Task tie = loop.after(400ms, note("tie"));
    const Task immediate = loop.after(0ms, note("immediate"));
    // The returned Task is destroyed at once, which cancels the timer, so dropped must not appear.
    static_cast<void>(loop.after(1ms, note("dropped")));
    EXPECT_THAT(fired, IsEmpty());

    loop.advance(1s);

    EXPECT_THAT(fired, ElementsAre("immediate 0", "tick 400", "tie 400", "tick 800", "late 900"));
    EXPECT_EQ(loop.now(), 1s);
    EXPECT_FALSE(late.isPending());
    EXPECT_THAT(loop.pendingTimers(), ElementsAre(400ms));
}

TEST(MainLoop, ATimerMayReplaceOrCancelItsOwnHandle) {
    // Declared before the loop and so destroyed after it: a handle with a pending timer must
    // survive the end of its loop.
    Task outlivesTheLoop;
    MainLoop loop(MainLoop::Clock::manual);
    outlivesTheLoop = loop.after(1h, [] {});
    std::vector<QString> fired;
    Task task;
    // Assigning to task replaces the handle of the callback that is still running. Its captured
    // name is read afterwards, so the loop must keep the callable alive until it returns. The same
    // holds for cancel in the second callback, which fires at 2 s and then never again.
    task = loop.after(1s, [&, name = QString("first")] {
        EXPECT_FALSE(task.isPending());
        task = loop.every(1s, 0s, [&, name = QString("second")] {
            task.cancel();
            fired.push_back(name);
        });
        fired.push_back(name);
    });

    loop.advance(10s);

    EXPECT_THAT(fired, ElementsAre("first", "second"));
}

TEST(MainLoop, SettlesWorkThatCrossesThreadsOnEitherClock) {
    for (const auto clock : {MainLoop::Clock::manual, MainLoop::Clock::real}) {
        MainLoop loop(clock);
        SerialQueue queue(loop, "test");
        const auto main = std::this_thread::get_id();
        bool finished = false;
        loop.runInBackground([] { return std::this_thread::get_id(); },
                             [&](std::thread::id worker) {
                                 EXPECT_NE(worker, main);
                                 EXPECT_EQ(std::this_thread::get_id(), main);
                                 queue.async([&] {
                                     EXPECT_TRUE(queue.isCurrent());
                                     loop.post([&] { finished = !queue.isCurrent(); });
                                 });
                             });

        // One call has to follow the whole chain: worker, main thread, queue, and main thread
        // again. Stopping when the first stage is idle would leave finished false.
        loop.settle();

        EXPECT_TRUE(finished);
    }
}

TEST(MainLoop, TheRealClockRunsFromQtsEventLoop) {
    MainLoop loop(MainLoop::Clock::real);
    QEventLoop events;
    const Task task = loop.after(20ms, [&] {
        loop.runInBackground([] { return 7; }, [&](int status) { events.exit(status); });
    });

    EXPECT_EQ(events.exec(), 7);
    EXPECT_GE(loop.now(), 20ms);
}

TEST(SerialQueue, KeepsOrderAndLosesNoJob) {
    for (const auto clock : {MainLoop::Clock::manual, MainLoop::Clock::real}) {
        MainLoop loop(clock);
        std::vector<int> ran;
        {
            SerialQueue queue(loop, "test");
            queue.async([&] { ran.push_back(1); });
            // The synchronous job waits its turn behind the first, so both have run when it
            // returns.
            queue.sync([&] { ran.push_back(2); });
            EXPECT_THAT(ran, ElementsAre(1, 2));
            // The queue goes out of scope right after this, perhaps before the job has run; the
            // job must still be run and not discarded.
            queue.async([&] { ran.push_back(3); });
        }
        loop.settle();
        EXPECT_THAT(ran, ElementsAre(1, 2, 3));
    }
}

} // namespace
} // namespace velmora
