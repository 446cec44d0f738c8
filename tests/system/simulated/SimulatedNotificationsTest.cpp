/*
 * Checks when and on which thread observers run. A post to the process centre runs its observer
 * inside the call, on the posting thread, while the distributed and workspace centres queue theirs
 * until the manual loop settles on the main thread. A Subscription holds the registration, so
 * dropping or overwriting it ends delivery, including one already queued.
 */
#include "system/simulated/SimulatedNotifications.h"

#include "harness/Testing.h"
#include "support/MainLoop.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>
#include <optional>
#include <thread>

namespace velmora {
namespace {

using Center = Notifications::Center;

class SimulatedNotificationsTest : public testing::Test {
protected:
    // Must precede the centre, which is built on it; members are destroyed in reverse order.
    MainLoop loop{MainLoop::Clock::manual};
    SimulatedNotifications notifications{loop};
};

TEST_F(SimulatedNotificationsTest, TheProcessCentreRunsObserversOnThePostingThread) {
    std::optional<std::thread::id> ranOn;
    int others = 0;
    const Subscription observed = notifications.observe(
        Center::process, "Changed", [&] { ranOn = std::this_thread::get_id(); });
    const Subscription otherName =
        notifications.observe(Center::process, "Other", [&] { ++others; });
    const Subscription otherCenter =
        notifications.observe(Center::distributed, "Changed", [&] { ++others; });

    std::thread poster([&] { notifications.post(Center::process, "Changed"); });
    // Read before the join, because a joined thread reports the default id, which would not match.
    const std::thread::id posterID = poster.get_id();
    poster.join();
    EXPECT_EQ(ranOn, posterID);
    // A wrongly queued delivery to another name or centre would show up here.
    loop.settle();
    EXPECT_EQ(others, 0);
}

TEST_F(SimulatedNotificationsTest, TheOtherCentresRunObserversLaterOnTheMainThread) {
    for (const Center center : {Center::distributed, Center::workspace}) {
        int runs = 0;
        bool onMainThread = false;
        const Subscription observed = notifications.observe(center, "Changed", [&] {
            ++runs;
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        std::thread([&] { notifications.post(center, "Changed"); }).join();
        // The poster has already been joined, so zero runs means the post was queued rather than
        // lost to timing.
        EXPECT_EQ(runs, 0);
        loop.settle();
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(onMainThread);
    }
}

TEST_F(SimulatedNotificationsTest, ADroppedObserverIsNeverRunAgain) {
    int runs = 0;
    auto observed = std::make_unique<Subscription>(
        notifications.observe(Center::workspace, "Woke", [&] { ++runs; }));
    // Declared before the assignment so that the observer can capture it and overwrite it while
    // running.
    Subscription dropsItself;
    dropsItself = notifications.observe(Center::process, "Woke", [&] {
        ++runs;
        dropsItself = Subscription();
    });
    EXPECT_EQ(notifications.observerCount(Center::workspace, "Woke"), 1u);

    notifications.post(Center::workspace, "Woke");
    // The workspace post is still queued here and must be discarded. The single run comes from the
    // first process post, whose observer unsubscribes itself before the second.
    observed.reset();
    notifications.post(Center::process, "Woke");
    notifications.post(Center::process, "Woke");
    loop.settle();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(notifications.observerCount(Center::workspace, "Woke"), 0u);
    EXPECT_EQ(notifications.observerCount(Center::process, "Woke"), 0u);
}

TEST_F(SimulatedNotificationsTest, ASubscriptionMayOutliveItsCentre) {
    auto centre = std::make_unique<SimulatedNotifications>(loop);
    Subscription observed = centre->observe(Center::distributed, "Locked", [] {});
    centre->post(Center::distributed, "Locked");
    // Destroys the centre with a delivery still queued; neither settling nor releasing the
    // subscription may reach into it afterwards.
    centre.reset();
    loop.settle();
    observed = Subscription();
}

} // namespace
} // namespace velmora
