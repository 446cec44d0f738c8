/*
 * Runs SidecarClient against a simulated Objective-C runtime whose Sidecar framework can lose
 * classes and methods, change signatures or give malformed answers. The client checks the
 * framework before it uses it, and each request then looks its device up in a list and sends one
 * message. Failures on the client's side complete before the request returns, while the
 * framework's own answers arrive on the main thread once the loop settles. Two records serve as
 * evidence: the runtime's messages show what was sent, and the simulated framework's requests show
 * what reached it.
 */
#include "platform/SidecarClient.h"

#include "harness/Testing.h"
#include "support/MainLoop.h"
#include "system/simulated/SimulatedDisplays.h"
#include "system/simulated/SimulatedNotifications.h"
#include "system/simulated/SimulatedRuntime.h"
#include "system/simulated/SimulatedSidecar.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>

namespace velmora {

// Stands outside the unnamed namespace so that GoogleTest finds it by argument-dependent lookup.
// The kind is printed as the number of its enumerator.
void PrintTo(const SidecarBridgeError& error, std::ostream* stream) {
    *stream << "SidecarBridgeError(" << static_cast<int>(error.kind) << ", "
            << error.name.toStdString() << ")";
}

void PrintTo(const SidecarOperationError& error, std::ostream* stream) {
    *stream << "SidecarOperationError(" << error.domain.toStdString() << ", " << error.code << ", "
            << error.message.toStdString() << ")";
}

namespace {

using Kind = SidecarBridgeError::Kind;
using Request = SimulatedSidecar::Request;

constexpr auto managerClass = "SidecarDisplayManager";
constexpr auto deviceClass = "SidecarDevice";
constexpr auto configClass = "SidecarDisplayConfig";
// The form in which the runtime records a message to a class: a plus sign, the class, a space and
// the selector.
const QString sharedManagerMessage = "+SidecarDisplayManager sharedManager";

/// A Mac whose Sidecar framework a test may break before the client loads it.
struct Mac {
    explicit Mac(MainLoop& loop, SidecarInstallation installation = {})
        : notifications(loop), sidecar(loop, runtime, displays, notifications, installation) {}

    // The simulated framework is built from the three members before it, so it has to stay last.
    // It is then also destroyed before them.
    SimulatedRuntime runtime;
    SimulatedDisplays displays;
    SimulatedNotifications notifications;
    SimulatedSidecar sidecar;
};

/// What a request's completion was given, and where it ran.
struct Outcome {
    // Counted instead of flagged, so that a completion that runs twice is noticed.
    int calls = 0;
    std::optional<SidecarOperationError> error;
    bool onMainThread = false;

    // The function keeps a pointer to this outcome, which therefore must not move or go away while
    // a request can still complete.
    SidecarClientProtocol::Completion completion() {
        return [this](std::optional<SidecarOperationError> given) {
            ++calls;
            error = std::move(given);
            // Compares with the thread that the application object belongs to, so a
            // QCoreApplication has to exist when the completion runs.
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        };
    }
};

// How a failure of the bridge looks to a completion: its own domain, the code -1 and the error's
// description. Tests can thus state the bridge error and compare the whole result.
SidecarOperationError bridgeFailure(const SidecarBridgeError& error) {
    return {SidecarOperationError::bridgeDomain, -1, error.errorDescription()};
}

// Compares the ends, because a recorded message closes with its selector. "completion:" matches
// both ways to connect and the disconnect, while "connectToDevice:completion:" doesn't match
// "connectToDevice:withConfig:completion:".
bool sentAny(const QStringList& messages, const QString& selector) {
    return std::ranges::any_of(messages,
                               [&](const QString& message) { return message.endsWith(selector); });
}

class SidecarClientTest : public testing::Test {
protected:
    /// The client, made at the first use so that a test can break the framework before.
    SidecarClient& client() {
        if (!client_) {
            client_ = std::make_unique<SidecarClient>(loop, mac->runtime);
        }
        return *client_;
    }

    /// Connects the iPad through the client and lets the framework answer.
    void connect(const QString& serial) {
        // The device has to be offered first, because the client looks it up before it sends
        // anything. Its identifier is the serial with "sidecar-" in front.
        mac->sidecar.offer(serial);
        Outcome outcome;
        client().connect("sidecar-" + serial, false, outcome.completion());
        loop.settle();
        // A failed assertion leaves only this helper, and the test that called it goes on.
        ASSERT_EQ(outcome.calls, 1);
        ASSERT_EQ(outcome.error, std::nullopt);
    }

    MainLoop loop{MainLoop::Clock::manual};
    std::unique_ptr<Mac> mac = std::make_unique<Mac>(loop);
    // Declared after the loop and the Mac, so it is destroyed before the two objects it was given.
    std::unique_ptr<SidecarClient> client_;
};

TEST_F(SidecarClientTest, AFrameworkThatFailsACheckIsUnusableAndSentNothingFurther) {
    struct Case {
        const char* what;
        SidecarInstallation installation;
        std::function<void(Mac&)> breakIt;
        SidecarBridgeError expected;
        /// Everything that the framework is sent.
        QStringList messages;
    };
    // Turns a change to the simulated framework into one to the whole Mac, the form that the table
    // holds.
    const auto broken = [](std::function<void(SimulatedSidecar&)> change) {
        return [change](Mac& mac) { change(mac.sidecar); };
    };
    // Leaves class and method intact and spoils only the answer, so the failure shows up after the
    // message was sent.
    const auto malformedManager = [](SidecarMalformedAnswer answer) {
        return [answer](Mac& mac) {
            mac.sidecar.setFaults({.malformed = {{"sharedManager", answer}}});
        };
    };
    // The cases follow the order of the checks: the framework, the manager class, its
    // sharedManager method, the manager returned, and then the manager's four methods. Up to the
    // signature of sharedManager nothing may be sent. After that sharedManager is the single
    // message, as the remaining methods are checked without being called.
    const Case cases[] = {
        {"no framework", {.framework = false}, {}, {Kind::frameworkUnavailable}, {}},
        {"no manager class",
         {},
         broken([](auto& sidecar) { sidecar.removeClass(managerClass); }),
         {Kind::missingClass, "SidecarDisplayManager"},
         {}},
        {"a manager class that is no NSObject",
         {},
         [](Mac& mac) {
             // Defines the class again under the same name and in the same library but without a
             // superclass, so that finding the name is not enough to pass.
             mac.sidecar.removeClass(managerClass);
             mac.runtime.defineClass(managerClass, {}, SimulatedSidecar::libraryPath);
         },
         {Kind::missingClass, "SidecarDisplayManager"},
         {}},
        {"no shared manager",
         {},
         broken([](auto& sidecar) { sidecar.removeMethod(managerClass, "sharedManager"); }),
         {Kind::missingSelector, "sharedManager"},
         {}},
        {"a shared manager of another signature",
         {},
         broken([](auto& sidecar) {
             // This encoding describes a method that returns an object and takes one object
             // besides self and the selector. A getter has no such argument, so calling it as one
             // would not match its signature.
             sidecar.setEncoding(managerClass, "sharedManager", "@24@0:8@16");
         }),
         {Kind::signatureMismatch, "sharedManager [@24@0:8@16]"},
         {}},
        {"a shared manager of an unreadable signature",
         {},
         broken([](auto& sidecar) {
             // With no encoding to show, the expected error carries the selector alone, without
             // the brackets of the case before.
             sidecar.setEncoding(managerClass, "sharedManager", std::nullopt);
         }),
         {Kind::signatureMismatch, "sharedManager"},
         {}},
        {"a nil manager",
         {},
         malformedManager(SidecarMalformedAnswer::nil),
         {Kind::managerUnavailable},
         {sharedManagerMessage}},
        {"a manager that is no NSObject",
         {},
         malformedManager(SidecarMalformedAnswer::foreign),
         {Kind::managerUnavailable},
         {sharedManagerMessage}},
        {"no device list",
         {},
         broken([](auto& sidecar) { sidecar.removeMethod(managerClass, "devices"); }),
         {Kind::missingSelector, "devices"},
         {sharedManagerMessage}},
        {"a connected list of another signature",
         {},
         broken([](auto& sidecar) {
             sidecar.setEncoding(managerClass, "connectedDevices", "@24@0:8@16");
         }),
         {Kind::signatureMismatch, "connectedDevices [@24@0:8@16]"},
         {sharedManagerMessage}},
        {"a connect of an unreadable signature",
         {},
         broken([](auto& sidecar) {
             sidecar.setEncoding(managerClass, "connectToDevice:completion:", std::nullopt);
         }),
         {Kind::signatureMismatch, "connectToDevice:completion:"},
         {sharedManagerMessage}},
        {"no disconnect, after three methods that pass",
         {},
         broken([](auto& sidecar) {
             // Devices, connected devices and connect all pass, so the failure shows that the last
             // method is checked in advance too and not only at the first disconnect.
             sidecar.removeMethod(managerClass, "disconnectFromDevice:completion:");
         }),
         {Kind::missingSelector, "disconnectFromDevice:completion:"},
         {sharedManagerMessage}},
    };

    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Mac broken(loop, test.installation);
        // The device exists, so the refusals below can't come from a failed lookup.
        broken.sidecar.offer("A");
        // The case without a framework has no function here, and calling an empty std::function
        // would throw.
        if (test.breakIt) {
            test.breakIt(broken);
        }
        // Created after the break, so that its checks already meet the damaged framework.
        SidecarClient client(loop, broken.runtime);
        loop.settle();

        EXPECT_EQ(client.availabilityError(), test.expected);
        EXPECT_FALSE(client.supportsForceUSB());
        EXPECT_EQ(client.availableDevices().error(), test.expected);
        EXPECT_EQ(client.connectedDevices().error(), test.expected);
        EXPECT_EQ(client.displayID("sidecar-A").error(), test.expected);
        Outcome connected;
        Outcome disconnected;
        client.connect("sidecar-A", false, connected.completion());
        client.disconnect("sidecar-A", disconnected.completion());
        // A failure of the bridge is told before the request returns.
        EXPECT_EQ(connected.calls, 1);
        EXPECT_EQ(connected.error, bridgeFailure(test.expected));
        EXPECT_EQ(disconnected.calls, 1);
        EXPECT_EQ(disconnected.error, bridgeFailure(test.expected));
        loop.settle();
        // Settling must not bring a second completion for a request that has already failed.
        EXPECT_EQ(connected.calls, 1);
        // Compared after all the calls, so it also shows that none of them sent anything to a
        // framework once found unusable.
        EXPECT_EQ(broken.runtime.messages(), test.messages);
        EXPECT_TRUE(broken.sidecar.requests().empty());
    }
}

TEST_F(SidecarClientTest, AFrameworkThatPassesItsChecksIsOnlyAskedForItsManager) {
    EXPECT_EQ(client().availabilityError(), std::nullopt);
    // The methods are checked by their signatures alone. Neither list is fetched until someone
    // asks for it.
    EXPECT_EQ(mac->runtime.messages(), QStringList{sharedManagerMessage});
}

TEST_F(SidecarClientTest, ListsDevicesInTheFrameworksOrder) {
    const QUuid uuid("{6f1c2a9e-3d4b-4c5a-8e7f-0a1b2c3d4e5f}");
    mac->sidecar.offer("A");
    // A UUID as identifier is listed as upper-case text without braces. The empty name is kept as
    // it is, and a model that is no string becomes none instead of an error.
    mac->sidecar.offer({.serial = "U", .identifier = uuid, .name = "", .model = 7});
    connect("A");

    const std::vector<SidecarDeviceDescriptor> a = {{"sidecar-A", "iPad A", "iPad"}};
    EXPECT_EQ(*client().availableDevices(),
              (std::vector<SidecarDeviceDescriptor>{
                  a.front(), {"6F1C2A9E-3D4B-4C5A-8E7F-0A1B2C3D4E5F", "", std::nullopt}}));
    EXPECT_EQ(*client().connectedDevices(), a);

    // A framework without models still lists its devices.
    mac->sidecar.removeMethod(deviceClass, "model");
    EXPECT_EQ(client().connectedDevices()->front().model, std::nullopt);
}

TEST_F(SidecarClientTest, AMalformedListFailsTheListAndEveryLookupInIt) {
    connect("A");
    for (const auto answer : {SidecarMalformedAnswer::nil, SidecarMalformedAnswer::string,
                              SidecarMalformedAnswer::foreign}) {
        SCOPED_TRACE(static_cast<int>(answer));
        // Connecting looks in the list of available devices, so it fails with the same error as
        // the list itself.
        mac->sidecar.setFaults({.malformed = {{"devices", answer}}});
        const SidecarBridgeError devices{Kind::malformedResponse, "devices"};
        EXPECT_EQ(client().availableDevices().error(), devices);
        Outcome connected;
        client().connect("sidecar-A", false, connected.completion());
        EXPECT_EQ(connected.error, bridgeFailure(devices));

        // The display ID and the disconnect depend on the connected devices, so now they are the
        // ones that fail.
        mac->sidecar.setFaults({.malformed = {{"connectedDevices", answer}}});
        const SidecarBridgeError connectedDevices{Kind::malformedResponse, "connectedDevices"};
        EXPECT_EQ(client().connectedDevices().error(), connectedDevices);
        EXPECT_EQ(client().displayID("sidecar-A").error(), connectedDevices);
        Outcome disconnected;
        client().disconnect("sidecar-A", disconnected.completion());
        EXPECT_EQ(disconnected.error, bridgeFailure(connectedDevices));
    }
    // The one request is that of the connect at the top. None of the failed lookups led to
    // another.
    EXPECT_EQ(mac->sidecar.requests().size(), 1u);
}

TEST_F(SidecarClientTest, AnUnreadableDeviceFailsTheListButALookupPassesOverIt) {
    // An empty identifier can't be used. The device stands before A in the list, so the connect
    // below has to get past it to reach A.
    mac->sidecar.offer({.serial = "E", .identifier = Value(""), .name = "iPad E"});
    mac->sidecar.offer("A");
    EXPECT_EQ(client().availableDevices().error(),
              (SidecarBridgeError{Kind::malformedResponse, "SidecarDevice.identifier"}));
    connect("A");

    // Offers the device again with a usable identifier, so that the reading gets as far as the
    // name, which is empty now.
    mac->sidecar.offer({.serial = "E", .identifier = Value("sidecar-E"), .name = Value()});
    EXPECT_EQ(client().availableDevices().error(),
              (SidecarBridgeError{Kind::malformedResponse, "SidecarDevice.name"}));
    // A missing method is told apart from a malformed value: the error names the selector and not
    // the property of the device.
    mac->sidecar.removeMethod(deviceClass, "identifier");
    EXPECT_EQ(client().connectedDevices().error(),
              (SidecarBridgeError{Kind::missingSelector, "identifier"}));
}

TEST_F(SidecarClientTest, TheDisplayIDIsAWholeNumberFromOneTo32Bits) {
    connect("A");
    const auto ipad = mac->displays.snapshot().back();
    // Makes sure that the last display is the iPad's before its ID serves as the expected value.
    ASSERT_EQ(ipad.kind, SimulatedDisplay::Kind::ipad);
    EXPECT_EQ(*client().displayID("sidecar-A"), ipad.id);

    // 5.0 is accepted as it is whole, 5.5 is not. 4294967295 is the largest 32-bit number;
    // 4294967296 would be cut to 0 if it were merely converted, so it has to be refused. Zero and
    // negative numbers are no display IDs.
    const std::pair<Value, std::optional<DisplayID>> answers[] = {
        {5, 5u},
        {5.0, 5u},
        {4294967295, 4294967295u},
        {0, std::nullopt},
        {-1, std::nullopt},
        {4294967296, std::nullopt},
        {5.5, std::nullopt},
        {"5", std::nullopt},
        {Value(), std::nullopt},
    };
    for (const auto& [answer, expected] : answers) {
        mac->sidecar.setFaults({.displayID = answer});
        // The outer result must be a success and the optional inside it empty: an unusable number
        // means that there is no display ID, not that the call failed.
        EXPECT_EQ(*client().displayID("sidecar-A"), expected);
    }
    for (const auto answer : {SidecarMalformedAnswer::nil, SidecarMalformedAnswer::foreign}) {
        mac->sidecar.setFaults({.malformed = {{"configForDevice:", answer}}});
        EXPECT_EQ(*client().displayID("sidecar-A"), std::nullopt);
    }
    mac->sidecar.setFaults({});
    // A device that isn't connected is an error, unlike a connected one without a usable display
    // ID.
    EXPECT_EQ(client().displayID("sidecar-B").error(), SidecarBridgeError{Kind::deviceNotFound});

    // The encoding declares a plain unsigned integer as the return value where the client expects
    // an object. It refuses the method instead of treating the number as a pointer.
    mac->sidecar.setEncoding(configClass, "displayID", "I16@0:8");
    EXPECT_EQ(client().displayID("sidecar-A").error(),
              (SidecarBridgeError{Kind::signatureMismatch, "displayID [I16@0:8]"}));
    mac->sidecar.removeMethod(managerClass, "configForDevice:");
    EXPECT_EQ(client().displayID("sidecar-A").error(),
              (SidecarBridgeError{Kind::missingSelector, "configForDevice:"}));
}

TEST_F(SidecarClientTest, AForcedConnectionSetsTheCableAsTransport) {
    mac->sidecar.offer("A");
    EXPECT_TRUE(client().supportsForceUSB());
    Outcome outcome;
    client().connect("sidecar-A", true, outcome.completion());
    loop.settle();

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.error, std::nullopt);
    EXPECT_EQ(
        mac->sidecar.requests(),
        (std::vector<Request>{{.kind = Request::Kind::connect, .serial = "A", .forceUSB = true}}));
    EXPECT_EQ(mac->sidecar.connected(), QStringList{"A"});
    // The connection goes through the method that takes a configuration, and the plain one must
    // not be used in addition.
    EXPECT_FALSE(sentAny(mac->runtime.messages(), "connectToDevice:completion:"));

    // The answer, once read, stays.
    mac->sidecar.removeClass(configClass);
    EXPECT_TRUE(client().supportsForceUSB());
}

TEST_F(SidecarClientTest, AForcedConnectionThatFailsItsChecksIsNeverSent) {
    struct Case {
        const char* what;
        SidecarInstallation installation;
        std::function<void(SimulatedSidecar&)> breakIt;
        SidecarBridgeError expected;
    };
    // What a forced connection needs is checked apart from the rest, so a framework that lacks it
    // stays usable for everything else.
    const Case cases[] = {
        {"a framework without it",
         {.forcedUSB = false},
         {},
         {Kind::missingSelector, "connectToDevice:withConfig:completion:"}},
        {"no configuration class",
         {},
         [](auto& sidecar) { sidecar.removeClass(configClass); },
         {Kind::missingClass, "SidecarDisplayConfig"}},
        {"a transport of another type",
         {},
         [](auto& sidecar) { sidecar.setEncoding(configClass, "setTransport:", "v24@0:8i16"); },
         {Kind::signatureMismatch, "setTransport: [v24@0:8i16]"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Mac broken(loop, test.installation);
        broken.sidecar.offer("A");
        if (test.breakIt) {
            test.breakIt(broken.sidecar);
        }
        SidecarClient client(loop, broken.runtime);
        EXPECT_EQ(client.availabilityError(), std::nullopt);
        EXPECT_FALSE(client.supportsForceUSB());

        Outcome outcome;
        client.connect("sidecar-A", true, outcome.completion());
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.error, bridgeFailure(test.expected));
        loop.settle();
        EXPECT_TRUE(broken.sidecar.requests().empty());
        const QStringList messages = broken.runtime.messages();
        // The checks come before the first step, so not even the configuration is touched.
        EXPECT_FALSE(sentAny(messages, "setTransport:"));
        // There is no fallback either: a caller who asked for the cable gets an error, not a
        // connection by another way.
        EXPECT_FALSE(sentAny(messages, "connectToDevice:completion:"));
        EXPECT_FALSE(sentAny(messages, "connectToDevice:withConfig:completion:"));
    }
}

TEST_F(SidecarClientTest, ConnectsAndDisconnectsOnTheMainThreadOnceTheFrameworkAnswers) {
    int listChanges = 0;
    const Subscription subscription = mac->notifications.observe(
        Notifications::Center::process, NotificationName::sidecarConnectedDevicesChanged,
        [&] { ++listChanges; });
    mac->sidecar.offer("A");
    // Moves the clock off zero so that the time recorded with the request can be told from a
    // default.
    loop.advance(2s);

    Outcome connected;
    client().connect("sidecar-A", false, connected.completion());
    // The completion must wait for the framework's answer, which comes only when the loop settles.
    EXPECT_EQ(connected.calls, 0);
    loop.settle();
    EXPECT_EQ(connected.calls, 1);
    EXPECT_EQ(connected.error, std::nullopt);
    EXPECT_TRUE(connected.onMainThread);
    EXPECT_EQ(client().connectedDevices()->size(), 1u);
    EXPECT_EQ(mac->displays.snapshot().back().frame, (Rect{1512, 0, 1366, 1024}));

    loop.advance(3s);
    Outcome disconnected;
    client().disconnect("sidecar-A", disconnected.completion());
    EXPECT_EQ(disconnected.calls, 0);
    loop.settle();
    EXPECT_EQ(disconnected.calls, 1);
    EXPECT_EQ(disconnected.error, std::nullopt);
    EXPECT_TRUE(disconnected.onMainThread);
    EXPECT_TRUE(client().connectedDevices()->empty());
    EXPECT_EQ(mac->displays.snapshot().size(), 1u);

    // Settling doesn't move the clock, so the disconnect is recorded at 2 s + 3 s = 5 s.
    EXPECT_EQ(mac->sidecar.requests(),
              (std::vector<Request>{{2s, Request::Kind::connect, "A", false},
                                    {5s, Request::Kind::disconnect, "A", false}}));
    // One notification for the connect and one for the disconnect.
    EXPECT_EQ(listChanges, 2);
}

TEST_F(SidecarClientTest, TheFrameworksAnswerArrivesUnchangedLaterOnTheMainThread) {
    const SidecarOperationError locked{SimulatedSidecar::errorDomain, -203,
                                       "Unlock the iPad to use it as a display."};
    mac->sidecar.offer("A");
    mac->sidecar.setAnswer(SimulatedSidecar::Answer::fail(locked.code, locked.message));
    // The framework may answer from a thread of its own or while the request is still being sent.
    // In both cases the completion must run later and on the main thread, so callers need to
    // handle only one order of events.
    for (const bool answerInline : {false, true}) {
        SCOPED_TRACE(answerInline ? "inside the request" : "on the framework's thread");
        mac->sidecar.setFaults({.answerInline = answerInline});
        Outcome outcome;
        client().connect("sidecar-A", false, outcome.completion());
        EXPECT_EQ(outcome.calls, 0);
        loop.settle();
        EXPECT_EQ(outcome.calls, 1);
        // Domain, code and message are those of the framework, not the ones that bridgeFailure
        // would give.
        EXPECT_EQ(outcome.error, locked);
        EXPECT_TRUE(outcome.onMainThread);
    }
}

TEST_F(SidecarClientTest, EachRequestLooksForItsDeviceInItsOwnList) {
    connect("A");
    // A is now connected but no longer offered, and B is offered but not connected. Each request
    // would find its device if it looked in the wrong list.
    mac->sidecar.withdraw("A");
    mac->sidecar.offer("B");
    const auto notFound = bridgeFailure({Kind::deviceNotFound});
    // The connect at the top sent a message that ends in "completion:", which the check at the end
    // would otherwise find.
    mac->runtime.clearMessages();

    Outcome connectedOnly;
    client().connect("sidecar-A", false, connectedOnly.completion());
    EXPECT_EQ(connectedOnly.error, notFound);
    Outcome offeredOnly;
    client().disconnect("sidecar-B", offeredOnly.completion());
    EXPECT_EQ(offeredOnly.error, notFound);
    Outcome unknown;
    client().connect("sidecar-C", false, unknown.completion());
    EXPECT_EQ(unknown.error, notFound);

    loop.settle();
    EXPECT_EQ(mac->sidecar.requests().size(), 1u);
    EXPECT_FALSE(sentAny(mac->runtime.messages(), "completion:"));
}

TEST_F(SidecarClientTest, ARequestThatRaisesCompletesOnceAtOnce) {
    mac->sidecar.offer("A");
    // The request raises an exception instead of answering, so no answer from the framework will
    // follow. The client has to complete the request itself, and settling must not add a second
    // completion.
    mac->sidecar.setAnswer(SimulatedSidecar::Answer::raise());
    Outcome outcome;
    client().connect("sidecar-A", false, outcome.completion());
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.error, bridgeFailure({Kind::managerUnavailable}));
    loop.settle();
    EXPECT_EQ(outcome.calls, 1);
}

} // namespace
} // namespace velmora
