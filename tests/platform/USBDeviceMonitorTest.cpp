/*
 * Drives a USB monitor against a simulated registry and checks the device lists it returns, the
 * lists it hands to its change handler, and the notifications it leaves armed. Tests plug
 * simulated devices in and out, call loop.settle() to let queued notifications run, and then read
 * the lists that the handler gathered in the fixture. Starting returns the iPads already present
 * without calling the handler; later changes arrive through the handler on the monitor's own
 * thread. Stopping has to run on the monitor's queue, so the tests go through that queue or drop
 * the monitor. A registry wrapper adds one failure that the simulated faults cannot express.
 */
#include "platform/USBDeviceMonitor.h"

#include "harness/LogCapture.h"
#include "harness/Testing.h"
#include "system/simulated/SimulatedMac.h"
#include "system/simulated/SimulatedUSB.h"

#include <QThread>

#include <map>
#include <memory>
#include <vector>

namespace velmora {
namespace {

using Devices = std::vector<USBDeviceDescriptor>;
using EntryID = SimulatedRegistry::EntryID;

// The tests compare whole log lines, in order, so the wording of these two is part of what is
// checked.
constexpr auto attachedLine = "USB debug: iPad USB attachment state changed";
constexpr auto detachedLine = "USB debug: iPad USB detachment state changed";
// The order matters in the comparison: the first match is armed before the terminate notification.
const QStringList bothArmed = {"firstMatch IOUSBHostDevice", "terminate IOUSBHostDevice"};

// Builds the descriptor a test expects. The serial appears only as its SHA-256 digest, and `order`
// is 0 for a device that was present at start.
USBDeviceDescriptor attached(EntryID id, const QString& serial, std::uint64_t order,
                             std::optional<std::int64_t> port) {
    return {
        .registryID = id, .fingerprint = sha256Hex(serial), .attachmentOrder = order, .port = port};
}

/// Can refuse the matching dictionary of the terminate notification alone, which the registry's
/// own faults cannot tell from that of the first match.
class TerminateMatchingRefusal : public IORegistry {
public:
    // Keeps a reference only, so the wrapped registry must outlive this object.
    explicit TerminateMatchingRefusal(IORegistry& registry) : registry_(registry) {}

    // Read at each registration, not when the port is made, so a test can switch it between two
    // starts of the same monitor.
    bool refuses = false;

    std::unique_ptr<RegistryIterator> services(const QString& className) override {
        return registry_.services(className);
    }
    std::unique_ptr<RegistryEntry> firstService(const QString& className,
                                                const Value::Dictionary& properties) override {
        return registry_.firstService(className, properties);
    }
    std::unique_ptr<RegistryEntry> entryAtPath(const QString& path) override {
        return registry_.entryAtPath(path);
    }
    std::unique_ptr<NotificationPort> makeNotificationPort(SerialQueue& queue) override {
        auto port = registry_.makeNotificationPort(queue);
        // A null port is passed on as null instead of being wrapped; otherwise a refused port
        // would look like a working one to the monitor.
        return port ? std::make_unique<Port>(*this, std::move(port)) : nullptr;
    }

private:
    class Port : public NotificationPort {
    public:
        // Owns the real port but only refers to the wrapper, whose flag it reads later; the
        // wrapper must outlive its ports.
        Port(TerminateMatchingRefusal& owner, std::unique_ptr<NotificationPort> port)
            : owner_(owner), port_(std::move(port)) {}

        Expected<std::unique_ptr<RegistryIterator>, Failure>
        addMatchingNotification(Event event, const QString& className,
                                std::function<void(RegistryIterator&)> callback) override {
            // Refused before the real port is asked, so nothing is armed for terminate, while a
            // first match registered earlier stays with the real port until the monitor releases
            // it.
            if (owner_.refuses && event == Event::terminate) {
                return Failure{.step = Failure::Step::matchingDictionary};
            }
            return port_->addMatchingNotification(event, className, std::move(callback));
        }

    private:
        TerminateMatchingRefusal& owner_;
        std::unique_ptr<NotificationPort> port_;
    };

    IORegistry& registry_;
};

class USBDeviceMonitorTest : public testing::Test {
protected:
    // `through` is the registry the monitor talks to, either the simulated one or a wrapper around
    // it. The port list is the fixture's own and reads the simulated registry directly in both
    // cases.
    std::unique_ptr<USBDeviceMonitor> makeMonitor(IORegistry& through) {
        return std::make_unique<USBDeviceMonitor>(
            loop, through, ports, SimulatedMac::bundleIdentifier, [this](Devices devices) {
                // The handler must run on the monitor's thread, not the test's. It appends to
                // `changes` there, which is why tests settle the loop before they read the list.
                EXPECT_EQ(QThread::currentThread()->objectName(),
                          "app.velmora.Velmora.usb-monitor");
                changes.push_back(std::move(devices));
            });
    }

    // A failed start is recorded as a test failure and yields an empty list, so the test carries
    // on. The error text is evaluated only when the expectation fails, so error() is not called on
    // a success.
    Devices start() {
        const auto started = monitor->start();
        EXPECT_TRUE(started) << started.error().errorDescription().toStdString();
        return started ? *started : Devices();
    }

    void stop() {
        // Runs the stop on the monitor's queue and waits for it, so the notifications are already
        // disarmed when this returns.
        monitor->queue().sync([this] { monitor->stop(); });
    }

    /// Attaches `properties` to port 1, starts, and returns the one iPad listed, if any.
    std::optional<USBDeviceDescriptor> startWith(Value::Dictionary properties) {
        usb.attach(std::move(properties), 1);
        const Devices devices = start();
        EXPECT_LE(devices.size(), 1u);
        return devices.empty() ? std::nullopt : std::optional(devices.front());
    }

    // The order of these members matters. The monitor is built last, from the loop, registry and
    // ports above it, and is destroyed first, while `changes`, which its handler writes to, still
    // exists.
    MainLoop loop{MainLoop::Clock::manual};
    SimulatedRegistry registry;
    SimulatedUSB usb{registry, SimulatedUSB::Model::macBook};
    BuiltInUSBPorts ports{registry};
    // One entry for each call of the handler, holding the whole list it was given.
    std::vector<Devices> changes;
    std::unique_ptr<USBDeviceMonitor> monitor = makeMonitor(registry);
};

TEST_F(USBDeviceMonitorTest, ListsTheIPadsPresentAtStartByRegistryIDWithoutCallingTheHandler) {
    const LogCapture log;
    // Read as a signed number this ID is negative and would sort first. The expected list puts A
    // last, although it was attached first, so the IDs have to be compared as unsigned.
    constexpr EntryID topBitSet = 0x8000000000000010;
    const auto a = usb.attach(SimulatedUSB::iPad("A"), 3, topBitSet);
    const auto b = usb.plug("B", 2);
    usb.attach(SimulatedUSB::keyboard(), 1);

    EXPECT_EQ(start(), (Devices{attached(*b, "B", 0, 2), attached(*a, "A", 0, 3)}));
    loop.settle();
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(log.lines(), QStringList{attachedLine});
    EXPECT_EQ(registry.armedNotifications(), bothArmed);
}

TEST_F(USBDeviceMonitorTest, LaterArrivalsAreNumberedInOrderAcrossUnplugsAndRestarts) {
    const auto present = usb.plug("P");
    start();
    // Captured only after the start, so the attachment line for P is not among the lines compared
    // below.
    const LogCapture log;

    // One batch of notifications, one call.
    const auto a = usb.plug("A", 2);
    const auto b = usb.plug("B", 3);
    loop.settle();
    EXPECT_EQ(changes, (std::vector<Devices>{{attached(*present, "P", 0, 1),
                                              attached(*a, "A", 1, 2), attached(*b, "B", 2, 3)}}));

    usb.unplug("A");
    loop.settle();
    // A keeps its registry ID but not its place: its order goes from 1 to 3, because 2 went to B
    // and numbers are not reused. That moves it behind B in the list.
    EXPECT_EQ(usb.plug("A", 1), a) << "the same serial has the same registry ID";
    loop.settle();
    EXPECT_EQ(changes.back(), (Devices{attached(*present, "P", 0, 1), attached(*b, "B", 2, 3),
                                       attached(*a, "A", 3, 1)}));
    // Three lines for four events: A and B arrived in one batch and share the first line.
    EXPECT_EQ(log.lines(), (QStringList{attachedLine, detachedLine, attachedLine}));

    stop();
    EXPECT_TRUE(registry.armedNotifications().isEmpty());
    usb.unplug("P");
    loop.settle();
    changes.clear();
    // A restart gives every device present order 0, whatever it had before. A and B then tie, and
    // this test does not fix which of their IDs is lower, so the comparison ignores order.
    EXPECT_THAT(start(),
                testing::UnorderedElementsAre(attached(*a, "A", 0, 1), attached(*b, "B", 0, 3)));
    const auto c = usb.plug("C", 2);
    loop.settle();
    // The counter survives the restart. A, B and the return of A used 1, 2 and 3, so C gets 4.
    EXPECT_EQ(changes.back().back(), attached(*c, "C", 4, 2));
}

TEST_F(USBDeviceMonitorTest, DevicesThatAreNoIPadsCallTheHandlerWithTheUnchangedList) {
    // Takes the vendor as a Value, not a number, so that a row can store it as text.
    auto named = [](Value vendor, const char* name) {
        auto properties = SimulatedUSB::iPad("X");
        properties["idVendor"] = vendor;
        properties["USB Product Name"] = name;
        return properties;
    };
    auto without = [](const char* key) {
        auto properties = SimulatedUSB::iPad("X");
        properties.erase(key);
        return properties;
    };
    // The rows break the conditions for an iPad in different ways: 0x1234 is not Apple's 0x05AC
    // (1452), "1452" is the right number in the wrong type, and the last two lack a property
    // altogether.
    const std::vector<std::pair<const char*, Value::Dictionary>> others = {
        {"an Apple keyboard", SimulatedUSB::keyboard()},
        {"an iPhone", SimulatedUSB::iPhone("X")},
        {"another vendor's iPad stand", named(0x1234, "iPad Stand")},
        {"a vendor that is text", named("1452", "iPad")},
        {"no vendor", without("idVendor")},
        {"no product name", without("USB Product Name")},
    };
    const auto a = usb.plug("A");
    start();
    const LogCapture log;
    const Devices unchanged = {attached(*a, "A", 0, 1)};
    for (const auto& [name, properties] : others) {
        changes.clear();
        const auto other = usb.attach(properties, 2);
        loop.settle();
        usb.detach(*other);
        loop.settle();
        // One call for the arrival and one for the removal, both with the list as it was. The
        // handler reports that something happened, not that the list differs.
        EXPECT_EQ(changes, (std::vector<Devices>{unchanged, unchanged})) << name;
    }
    // The system may fail to report an entry ID.
    changes.clear();
    // Its properties are those of a real iPad, so the missing entry ID alone keeps it out of the
    // list. It still causes one call.
    registry.add({.classes = {"IOUSBHostDevice"},
                  .properties = SimulatedUSB::iPad("hidden"),
                  .hidesEntryID = true});
    loop.settle();
    EXPECT_EQ(changes, std::vector<Devices>{unchanged});
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join("\n").toStdString();

    // None of them took a place in the order of arrival.
    const auto b = usb.plug("B");
    loop.settle();
    EXPECT_EQ(changes.back().back(), attached(*b, "B", 1, 1));
}

TEST_F(USBDeviceMonitorTest, AnyAppleDeviceNamedIPadInAnyCaseIsAnIPad) {
    auto properties = SimulatedUSB::iPad("A");
    properties["USB Product Name"] = "IPAD Pro";
    // 1452.0 is 0x05AC as a floating-point number. It counts as the vendor, unlike the text "1452"
    // in the test above.
    properties["idVendor"] = 1452.0;
    const auto listed = startWith(properties);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->fingerprint, sha256Hex("A"));
}

TEST_F(USBDeviceMonitorTest, TheFingerprintDigestsTheFirstSerialThatIsText) {
    // `serial` is stored under "USB Serial Number" and `serialString` under
    // "kUSBSerialNumberString", which is consulted when the first is not text. With 42 and "K" the
    // digest is that of "K"; bytes do not count as text in either place, so the last row has no
    // fingerprint.
    struct Case {
        const char* name;
        Value serial;
        Value serialString;
        std::optional<QString> fingerprint;
    };
    // The digests are written out instead of computed with sha256Hex, so an error in that function
    // cannot cancel itself out here.
    const std::vector<Case> cases = {
        {"the serial", "A", "K",
         "559aead08264d5795d3909718cdd05abd49572e84fe55590eef31a88a08fdffd"},
        {"a number falls back", 42, "K",
         "86be9a55762d316a3026c2836d044f5fc76e34da10e1b45feee5f18be7edb177"},
        {"an empty serial",
         "",
         {},
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"UTF-8", "Zoë", {}, "c6a12698582fc1104ea24107a2d7268145ff06ef859707729d01fd060897f067"},
        {"neither", {}, QByteArray("A"), std::nullopt},
    };
    for (const Case& test : cases) {
        auto properties = SimulatedUSB::iPad("unused");
        properties["USB Serial Number"] = test.serial;
        properties["kUSBSerialNumberString"] = test.serialString;
        const auto listed = startWith(properties);
        ASSERT_TRUE(listed) << test.name;
        EXPECT_EQ(listed->fingerprint, test.fingerprint) << test.name;
        // Each row needs a stopped monitor and an empty bus: the next start must read the devices
        // afresh, and startWith() accepts at most one iPad.
        stop();
        usb.detach(listed->registryID);
    }
}

TEST_F(USBDeviceMonitorTest, FindsTheBuiltInPortThatTheDeviceOrItsHubHangsOn) {
    // A built-in USB-C port that the list, read before it came, does not hold.
    EXPECT_EQ(ports.list().size(), 3u);
    registry.add(
        {.classes = {"IOPort"},
         .properties = {{"BuiltIn", true}, {"PortTypeDescription", "USB-C"}, {"PortNumber", 7}},
         .paths = {"IOService:/AppleARMPE/late-port"}});
    // Shares the number 2 with a built-in port. A lookup that went by number alone would report
    // port 2 for the iPad on this path instead of none.
    registry.add(
        {.classes = {"IOPort"},
         .properties = {{"BuiltIn", false}, {"PortTypeDescription", "USB-C"}, {"PortNumber", 2}},
         .paths = {"IOService:/AppleARMPE/hub/port@2"}});
    // Sets the port path directly. It is a Value so that one row can pass the path as bytes, which
    // must not be taken for text.
    auto onPath = [](const char* serial, Value path) {
        auto properties = SimulatedUSB::iPad(serial);
        properties["UsbIOPort"] = std::move(path);
        return properties;
    };
    usb.plug("direct", 3);
    const auto hub = usb.attach(SimulatedUSB::device(0x2109, "USB2.0 Hub"), 2);
    // This iPad gets port 2 from the hub above it. Those attached below entry 0 have no such hub,
    // so only their own path could give them a port.
    usb.attachBelow(*hub, SimulatedUSB::iPad("below the hub"));
    usb.attachBelow(0, SimulatedUSB::iPad("no port"));
    usb.attachBelow(0, onPath("path as data", QByteArray("IOService:/AppleARMPE/hub/port@2")));
    usb.attachBelow(0, onPath("no such entry", "IOService:/AppleARMPE/gone"));
    usb.attachBelow(0, onPath("not listed", "IOService:/AppleARMPE/late-port"));
    usb.attachBelow(0, onPath("not built in", "IOService:/AppleARMPE/hub/port@2"));

    std::map<QString, std::optional<std::int64_t>> portsByFingerprint;
    for (const USBDeviceDescriptor& device : start()) {
        // Keyed by fingerprint, so the order of the list does not matter. A device without one
        // would land under "?" and make the comparison fail.
        portsByFingerprint[device.fingerprint.value_or("?")] = device.port;
    }
    const std::map<QString, std::optional<std::int64_t>> expected = {
        {sha256Hex("direct"), 3},
        {sha256Hex("below the hub"), 2},
        {sha256Hex("no port"), std::nullopt},
        {sha256Hex("path as data"), std::nullopt},
        {sha256Hex("no such entry"), std::nullopt},
        {sha256Hex("not listed"), std::nullopt},
        {sha256Hex("not built in"), std::nullopt},
    };
    EXPECT_EQ(portsByFingerprint, expected);
}

TEST_F(USBDeviceMonitorTest, StartingTwiceArmsNothingAgain) {
    const auto a = usb.plug("A");
    start();
    // The second start succeeds and returns the current list again, with A still at order 0.
    EXPECT_EQ(start(), Devices{attached(*a, "A", 0, 1)});
    EXPECT_EQ(registry.armedNotifications(), bothArmed);
    usb.plug("B");
    loop.settle();
    // A second pair of notifications would have called the handler twice for this one arrival.
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(USBDeviceMonitorTest, AFailedStartReleasesWhatItArmedAndCanBeTriedAgain) {
    using Kind = USBMonitorError::Kind;
    // The refusal of the terminate dictionary has its own flag, because `faults` would refuse the
    // first match as well and the start would fail sooner.
    struct Case {
        const char* name;
        RegistryFaults faults;
        bool refuseTerminateMatching;
        USBMonitorError error;
        QString text;
    };
    // Several rows also set a fault for a later step, to show that the first failure decides the
    // error. With code -536870201 for the first match and 5 for terminate, the error carries
    // -536870201.
    const std::vector<Case> cases = {
        {"no port",
         {.refusePort = true, .refuseMatchingFor = "IOUSBHostDevice"},
         false,
         {.kind = Kind::notificationPortFailed},
         "The USB notification port couldn’t be created. Quit Velmora and open it again."},
        {"no first matching dictionary",
         {.refuseMatchingFor = "IOUSBHostDevice", .firstMatchRegistrationCode = 5},
         false,
         {.kind = Kind::matchingRequestFailed},
         "The request for USB devices couldn’t be created. Quit Velmora and open it again."},
        {"first match rejected",
         {.firstMatchRegistrationCode = -536870201, .terminateRegistrationCode = 5},
         false,
         {.kind = Kind::notificationRegistrationFailed, .code = -536870201},
         "macOS refused to report USB devices (error -536870201). Quit Velmora and open it "
         "again."},
        {"no terminate matching dictionary",
         {.terminateRegistrationCode = 5},
         true,
         {.kind = Kind::matchingRequestFailed},
         "The request for USB devices couldn’t be created. Quit Velmora and open it again."},
        {"terminate rejected",
         {.terminateRegistrationCode = 3},
         false,
         {.kind = Kind::notificationRegistrationFailed, .code = 3},
         "macOS refused to report USB devices (error 3). Quit Velmora and open it again."},
    };
    const auto a = usb.plug("A");
    // Declared before the monitor that uses it, so it is destroyed after it.
    TerminateMatchingRefusal refusal(registry);
    const auto failing = makeMonitor(refusal);
    for (const Case& test : cases) {
        registry.setFaults(test.faults);
        refusal.refuses = test.refuseTerminateMatching;
        const auto failed = failing->start();
        ASSERT_FALSE(failed) << test.name;
        EXPECT_EQ(failed.error(), test.error) << test.name;
        EXPECT_EQ(failed.error().errorDescription(), test.text) << test.name;
        // In the last two rows the first match was armed before terminate failed, so the empty
        // list shows that the monitor took it back.
        EXPECT_TRUE(registry.armedNotifications().isEmpty()) << test.name;

        registry.setFaults({});
        refusal.refuses = false;
        // The same monitor is started again, not a new one, so nothing left over from the failure
        // may get in its way.
        const auto restarted = failing->start();
        ASSERT_TRUE(restarted) << test.name;
        EXPECT_EQ(*restarted, Devices{attached(*a, "A", 0, 1)}) << test.name;
        EXPECT_EQ(registry.armedNotifications(), bothArmed) << test.name;
        failing->queue().sync([&] { failing->stop(); });
    }
}

TEST_F(USBDeviceMonitorTest, NotificationsQueuedBehindAStopAreDropped) {
    start();
    // Queued ahead of the notification that plugging in A causes, so the monitor has stopped by
    // the time that one is due.
    monitor->queue().async([this] { monitor->stop(); });
    usb.plug("A");
    loop.settle();
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(registry.armedNotifications().isEmpty());

    // A monitor dropped while running stops on its queue, after what was queued before.
    start();
    usb.plug("B");
    // B's notification is already queued, so it is still delivered before the monitor stops: one
    // call, and then nothing armed.
    monitor.reset();
    loop.settle();
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_TRUE(registry.armedNotifications().isEmpty());
}

} // namespace
} // namespace velmora
