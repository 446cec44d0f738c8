/*
 * Checks a simulated Sidecar framework by sending it Objective-C messages through the simulated
 * runtime. A request names a device object from one of the manager's lists and carries a
 * completion block; the configured Answer decides whether it succeeds, fails or hangs. Once the
 * loop settles, the block runs and process notifications are posted on a thread that belongs to
 * the framework, not the main one. A successful connection adds a display, and unplugging the iPad
 * takes it away again.
 */
#include "system/simulated/SimulatedSidecar.h"

#include "harness/Testing.h"
#include "support/MainLoop.h"
#include "system/simulated/SimulatedDisplays.h"
#include "system/simulated/SimulatedNotifications.h"

#include <QCoreApplication>
#include <QThread>

#include <string_view>

namespace velmora {
namespace {

using Request = SimulatedSidecar::Request;
using Answer = SimulatedSidecar::Answer;

constexpr auto devicesChanged = "SidecarDevicesChangedNotification";
constexpr auto connectedDevicesChanged = "SidecarDisplayManagerConnectedDevicesChangedNotification";

/// What the framework answered to one request, and on which thread.
struct Answered {
    // A count rather than a flag, so that a second call of the same block would be noticed.
    int calls = 0;
    std::optional<SystemError> error;
    QThread* thread = nullptr;

    // The block keeps a pointer to this object, which must therefore stay in place until the
    // request is answered or the loop stops running.
    ObjectRuntime::CompletionBlock block() {
        return [this](std::optional<SystemError> given) {
            ++calls;
            error = std::move(given);
            thread = QThread::currentThread();
        };
    }
};

/// Talks to the framework as a program on the Mac would, without any checks.
class SimulatedSidecarTest : public testing::Test {
protected:
    // The library has to be loaded before the manager's class can be found. The sidecar member is
    // constructed by then and can supply the classes.
    void SetUp() override {
        ASSERT_TRUE(runtime.loadLibrary(SimulatedSidecar::libraryPath));
        manager =
            runtime.sendForObject(runtime.findClass("SidecarDisplayManager"), "sharedManager", {});
        ASSERT_NE(manager, nullptr);
    }

    /// The device object of `serial` in the list of `selector`; null when it is not listed.
    ObjectRef device(const char* selector, const QString& serial) {
        // Asks for the list afresh on each call, so the result reflects offers and sessions at
        // that moment.
        const auto devices = runtime.arrayElements(runtime.sendForObject(manager, selector, {}));
        for (const ObjectRef& device : devices.value()) {
            if (runtime.toValue(runtime.sendForObject(device, "identifier", {})) ==
                Value("sidecar-" + serial)) {
                return device;
            }
        }
        return nullptr;
    }

    // Connecting picks the device from those on offer, any other selector from those with a
    // session. An unlisted serial passes a null object. The assertion covers the delivery of the
    // message alone; the outcome arrives later in answered.
    void request(const char* selector, const QString& serial, Answered& answered) {
        const char* list =
            std::string_view(selector).starts_with("connect") ? "devices" : "connectedDevices";
        ASSERT_TRUE(runtime.send(manager, selector, {device(list, serial), answered.block()}));
    }

    QThread* mainThread() const { return QCoreApplication::instance()->thread(); }

    // The order matters: sidecar is built from the four members above it and is destroyed before
    // them.
    MainLoop loop{MainLoop::Clock::manual};
    SimulatedRuntime runtime;
    SimulatedDisplays displays;
    SimulatedNotifications notifications{loop};
    SimulatedSidecar sidecar{loop, runtime, displays, notifications};
    ObjectRef manager;
};

TEST_F(SimulatedSidecarTest, AnswersAndPostsItsChangesFromAThreadOfItsOwn) {
    std::vector<std::pair<QString, QThread*>> posted;
    const auto observe = [&](const char* name) {
        // The name is captured by value because the parameter is gone once this helper returns,
        // while the observer lives on.
        return notifications.observe(Notifications::Center::process, name, [&posted, name] {
            posted.emplace_back(name, QThread::currentThread());
        });
    };
    const Subscription offers = observe(devicesChanged);
    const Subscription sessions = observe(connectedDevicesChanged);
    sidecar.offer("A");
    sidecar.offer("B");
    // Settles before any request is made, so that the news of the offers is posted ahead of that
    // of the sessions.
    loop.settle();

    Answered a;
    Answered b;
    request("connectToDevice:completion:", "A", a);
    request("connectToDevice:completion:", "B", b);
    // The send returns before the answer, so callers cannot rely on a result right after it.
    EXPECT_EQ(a.calls, 0);
    loop.settle();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.error, std::nullopt);
    EXPECT_NE(a.thread, mainThread());
    EXPECT_EQ(b.thread, a.thread);
    EXPECT_EQ(sidecar.connected(), (QStringList{"A", "B"}));

    const auto shown = displays.snapshot();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].serial, "A");
    EXPECT_EQ(shown[1].name, "iPad A");
    // New displays line up to the right: the first starts at x = 1512, the next at 1512 + 1366 =
    // 2878.
    EXPECT_EQ(shown[1].frame, (Rect{1512, 0, 1366, 1024}));
    EXPECT_EQ(shown[2].frame, (Rect{2878, 0, 1366, 1024}));

    ASSERT_EQ(posted.size(), 4u);
    EXPECT_EQ(posted[0].first, devicesChanged);
    EXPECT_EQ(posted[3].first, connectedDevicesChanged);
    for (const auto& [name, thread] : posted) {
        // The process centre runs observers on the posting thread, so this shows that changes are
        // posted from the same thread that answers requests.
        EXPECT_EQ(thread, a.thread);
    }
}

TEST_F(SimulatedSidecarTest, HangingRequestsWaitForTheNextOkOrFail) {
    sidecar.offer("A");
    sidecar.offer("B");
    sidecar.setAnswer(Answer::hang());
    Answered first;
    Answered second;
    request("connectToDevice:completion:", "A", first);
    loop.advance(1s);
    request("connectToDevice:completion:", "B", second);
    loop.advance(20s);
    EXPECT_EQ(first.calls + second.calls, 0);

    // Changing the answer releases the requests already waiting, and both receive the new error.
    sidecar.setAnswer(Answer::fail(-5));
    loop.settle();
    const SystemError failed{SimulatedSidecar::errorDomain, -5,
                             "The operation couldn’t be completed. (SidecarErrorDomain error -5.)"};
    EXPECT_EQ(first.error, failed);
    EXPECT_EQ(second.error, failed);

    sidecar.setAnswer(Answer::hang());
    Answered third;
    request("connectToDevice:completion:", "A", third);
    // A waiting request can be released with success just as well; B, which failed earlier, is not
    // tried again.
    sidecar.setAnswer(Answer::ok());
    loop.settle();
    EXPECT_EQ(third.calls, 1);
    EXPECT_EQ(third.error, std::nullopt);
    EXPECT_EQ(sidecar.connected(), QStringList{"A"});
    // Each time is when the request was made, not when it was answered: 0s, then 1s, then 1s + 20s
    // = 21s.
    EXPECT_EQ(sidecar.requests(),
              (std::vector<Request>{{0s, Request::Kind::connect, "A", false},
                                    {1s, Request::Kind::connect, "B", false},
                                    {21s, Request::Kind::connect, "A", false}}));
}

TEST_F(SimulatedSidecarTest, UnpluggingEndsTheSessionWithdrawingTheOfferDoesNot) {
    sidecar.offer("A");
    Answered connected;
    request("connectToDevice:completion:", "A", connected);
    loop.settle();

    sidecar.withdraw("A");
    loop.settle();
    EXPECT_EQ(device("devices", "A"), nullptr);
    EXPECT_NE(device("connectedDevices", "A"), nullptr);
    // The Mac and the iPad: the session and its display survive although the device is no longer
    // offered.
    EXPECT_EQ(displays.snapshot().size(), 2u);

    // Offered again so that unplugging has both an offer and a session to end.
    sidecar.offer("A");
    sidecar.unplug("A");
    loop.settle();
    EXPECT_TRUE(sidecar.offered().isEmpty());
    EXPECT_TRUE(sidecar.connected().isEmpty());
    EXPECT_EQ(displays.snapshot().size(), 1u);
}

TEST_F(SimulatedSidecarTest, ARequestAnsweredAfterItsIPadWentAwayFails) {
    sidecar.offer("A");
    sidecar.setAnswer(Answer::hang());
    Answered answered;
    request("connectToDevice:completion:", "A", answered);
    // Unplugged while the request hangs. Availability counts when the answer is given, so even an
    // ok answer turns into the not-offered error and no display appears.
    sidecar.unplug("A");
    sidecar.setAnswer(Answer::ok());
    loop.settle();
    ASSERT_TRUE(answered.error.has_value());
    EXPECT_EQ(answered.error->code, SimulatedSidecar::notOfferedCode);
    EXPECT_TRUE(sidecar.connected().isEmpty());
    EXPECT_EQ(displays.snapshot().size(), 1u);
}

} // namespace
} // namespace velmora
