/*
 * Checks three layers of VPN detection: the decision made from one snapshot of network state, the
 * strict parsing of IP addresses, and the monitor that watches a store and reports changes. The
 * decision cases call a static function on hand-built dictionaries and need neither store nor
 * loop. The monitor tests share a fixture in which a simulated store queues notifications on a
 * manually driven main loop, so a change in the store reaches onChange when the loop is settled.
 * Starting or refreshing the monitor evaluates at once, and a report follows when the answer
 * differs from the last one.
 */
#include "platform/VPNMonitor.h"

#include "harness/Testing.h"
#include "support/MainLoop.h"
#include "system/simulated/SimulatedNetworkStore.h"

#include <QCoreApplication>

namespace velmora {
namespace {

// Builds the array element by element so that each text becomes a string Value, the form in which
// the decision expects addresses.
Value addresses(const QStringList& texts) {
    Value::Array array;
    for (const QString& text : texts) {
        array.emplace_back(text);
    }
    return array;
}

// The entries are taken by value, so shared constants such as onEthernet can be passed in and stay
// unchanged.
Value::Dictionary withAddresses(const QStringList& texts, Value::Dictionary entries = {}) {
    entries["Addresses"] = addresses(texts);
    return entries;
}

// The decision takes keys of this kind apart at the slashes: "State:", "Network", "Interface",
// "utun3" and "IPv4" make five pieces. The SixPieces case adds one more and is no longer
// recognised.
const QString tunnelIPv4 = "State:/Network/Interface/utun3/IPv4";
const QString tunnelIPv6 = "State:/Network/Interface/utun3/IPv6";
// The service keys share the identifier X, which is what ties the addresses of a service to its
// setup entry and to its VPN or IPSec state.
const QString serviceIPv4 = "State:/Network/Service/X/IPv4";
const QString serviceIPv6 = "State:/Network/Service/X/IPv6";
const QString serviceSetup = "Setup:/Network/Service/X/Interface";
const QString globalIPv6 = "State:/Network/Global/IPv6";

// One snapshot with its expected answer. The name also becomes part of the test's name, so it has
// to be unique and made of characters that GoogleTest accepts there: letters, digits and
// underscores.
struct DecisionCase {
    const char* name;
    Value::Dictionary snapshot;
    bool active;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of DecisionCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const DecisionCase& decision, std::ostream* stream) {
    *stream << decision.name;
}

class VPNDecisionTest : public testing::TestWithParam<DecisionCase> {};

TEST_P(VPNDecisionTest, Decides) {
    EXPECT_EQ(VPNMonitor::isVPNActive(GetParam().snapshot), GetParam().active);
}

// An interface that is not a tunnel, so a service on it can count as a VPN just by its setup type
// or by its own VPN or IPSec state.
const Value::Dictionary onEthernet = {{"InterfaceName", "en0"}};
const Value::Dictionary primaryTunnel = {{"PrimaryInterface", "utun3"}};

// A usable IPv4 address on a tunnel is enough, while an IPv6 address there counts only if the
// tunnel is also the primary IPv6 interface. A service known to be a VPN needs no such check, as
// VPNServiceIPv6NeedsNoPrimary shows with "en0" as primary. Link-local, loopback, unspecified and
// multicast addresses don't count. A text that doesn't parse is passed over, but one element that
// is not a string discards the whole list. PPP needs a look at the subtype: L2TP is a VPN and
// PPPoE is not.
INSTANTIATE_TEST_SUITE_P(
    Snapshots, VPNDecisionTest,
    testing::Values(
        DecisionCase{"Empty", {}, false},
        DecisionCase{"TunnelAddress", {{tunnelIPv4, withAddresses({"10.8.0.2"})}}, true},
        DecisionCase{
            "OnlyLocalAddresses",
            {{tunnelIPv4, withAddresses({"169.254.10.1", "127.0.0.1", "0.0.0.0", "224.0.0.251"})}},
            false},
        DecisionCase{"UnparsableThenUsable",
                     {{tunnelIPv4, withAddresses({"no address", "10.8.0.2"})}},
                     true},
        DecisionCase{"AddressesNotAllStrings",
                     {{tunnelIPv4, Value::Dictionary{{"Addresses", Value::Array{1, "10.8.0.2"}}}}},
                     false},
        DecisionCase{
            "NoAddresses", {{tunnelIPv4, Value::Dictionary{{"Router", "10.8.0.1"}}}}, false},
        DecisionCase{"TunnelIPv6Primary",
                     {{tunnelIPv6, withAddresses({"fd00::2"})}, {globalIPv6, primaryTunnel}},
                     true},
        DecisionCase{"TunnelIPv6NotPrimary",
                     {{tunnelIPv6, withAddresses({"fd00::2"})},
                      {globalIPv6, Value::Dictionary{{"PrimaryInterface", "en0"}}}},
                     false},
        DecisionCase{
            "TunnelIPv6WithoutGlobalState", {{tunnelIPv6, withAddresses({"fd00::2"})}}, false},
        DecisionCase{"TunnelIPv6OnlyLocal",
                     {{tunnelIPv6, withAddresses({"fe80::1", "::1", "::", "ff02::fb"})},
                      {globalIPv6, primaryTunnel}},
                     false},
        DecisionCase{"IPSecService",
                     {{serviceIPv4, withAddresses({"192.0.2.9"}, onEthernet)},
                      {serviceSetup, Value::Dictionary{{"Type", "IPSec"}}}},
                     true},
        DecisionCase{"L2TPService",
                     {{serviceIPv4, withAddresses({"192.0.2.9"}, onEthernet)},
                      {serviceSetup, Value::Dictionary{{"Type", "PPP"}, {"SubType", "L2TP"}}}},
                     true},
        DecisionCase{"PPPoEService",
                     {{serviceIPv4, withAddresses({"192.0.2.9"}, onEthernet)},
                      {serviceSetup, Value::Dictionary{{"Type", "PPP"}, {"SubType", "PPPoE"}}}},
                     false},
        DecisionCase{"ServiceWithVPNState",
                     {{serviceIPv4, withAddresses({"192.0.2.9"}, onEthernet)},
                      {serviceSetup, Value::Dictionary{{"Type", "Ethernet"}}},
                      {"State:/Network/Service/X/VPN", Value::Dictionary{}}},
                     true},
        DecisionCase{"ServiceWithIPSecState",
                     {{serviceIPv4, withAddresses({"192.0.2.9"}, onEthernet)},
                      {"State:/Network/Service/X/IPSec", Value::Dictionary{}}},
                     true},
        DecisionCase{"EthernetService",
                     {{serviceIPv4, withAddresses({"192.0.2.9"}, onEthernet)},
                      {serviceSetup, Value::Dictionary{{"Type", "Ethernet"}}}},
                     false},
        DecisionCase{"TypeNotAString",
                     {{serviceIPv4, withAddresses({"192.0.2.9"}, onEthernet)},
                      {serviceSetup, Value::Dictionary{{"Type", 1}}}},
                     false},
        DecisionCase{"VPNServiceIPv6NeedsNoPrimary",
                     {{serviceIPv6, withAddresses({"2001:db8::9"}, onEthernet)},
                      {serviceSetup, Value::Dictionary{{"Type", "VPN"}}},
                      {globalIPv6, Value::Dictionary{{"PrimaryInterface", "en0"}}}},
                     true},
        DecisionCase{"ServiceOnTunnelInterface",
                     {{serviceIPv4, withAddresses({"192.0.2.9"}, {{"InterfaceName", "ipsec0"}})}},
                     true},
        DecisionCase{"ServiceOnInterfaceWithoutNumber",
                     {{serviceIPv4, withAddresses({"192.0.2.9"}, {{"InterfaceName", "utunX"}})}},
                     false},
        DecisionCase{"InterfaceNameNotAString",
                     {{serviceIPv4, withAddresses({"192.0.2.9"}, {{"InterfaceName", 4}})}},
                     false},
        DecisionCase{"SixPieces",
                     {{"State:/Network/Interface/utun3/extra/IPv4", withAddresses({"10.8.0.2"})}},
                     false},
        DecisionCase{"OtherEntity",
                     {{"State:/Network/Interface/utun3/DNS", withAddresses({"10.8.0.2"})}},
                     false},
        DecisionCase{"NotState",
                     {{"Setup:/Network/Interface/utun3/IPv4", withAddresses({"10.8.0.2"})}},
                     false},
        DecisionCase{"TunnelNameIsCaseSensitive",
                     {{"State:/Network/Interface/UTUN3/IPv4", withAddresses({"10.8.0.2"})}},
                     false},
        DecisionCase{"ShortFormIsNoAddress", {{tunnelIPv4, withAddresses({"10.8"})}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IPAddressTest, ParsesOnlyTheStrictForms) {
    // Both ends of the format: ordinary parts, and 255 as the largest value of each part. The list
    // below refuses 256.
    EXPECT_EQ(parseIPv4Address(u"10.8.0.2"), (IPv4Address{10, 8, 0, 2}));
    EXPECT_EQ(parseIPv4Address(u"255.255.255.255"), (IPv4Address{255, 255, 255, 255}));
    // Forms that more lenient parsers accept must fail here: fewer than four parts, a single
    // integer, a leading zero, hexadecimal, a sign or surrounding spaces. The last text contains
    // an Arabic-Indic zero, which Unicode classes as a digit, so a check for digits in general
    // would let it through.
    for (const char16_t* text : {u"", u"10.8.0", u"10.8", u"167772162", u"10.8.0.2.", u".10.8.0.2",
                                 u"10.8.0.256", u"010.8.0.2", u"0x0a.8.0.2", u"10.8.0.2 ",
                                 u" 10.8.0.2", u"10..0.2", u"+10.8.0.2", u"1٠.8.0.2"}) {
        EXPECT_FALSE(parseIPv4Address(text)) << QString::fromUtf16(text).toStdString();
    }

    EXPECT_EQ(parseIPv6Address(u"::"), IPv6Address{});
    EXPECT_EQ(parseIPv6Address(u"::1"),
              (IPv6Address{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(parseIPv6Address(u"FD00::2"),
              (IPv6Address{0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}));
    // Each group fills two bytes with the high byte first, so eight groups make the sixteen bytes
    // and "1" becomes 0, 1.
    EXPECT_EQ(parseIPv6Address(u"1:2:3:4:5:6:7:8"),
              (IPv6Address{0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8}));
    // Here "::" stands for a single zero group: seven groups are written and the eighth is filled
    // in.
    EXPECT_EQ(parseIPv6Address(u"1:2:3:4:5:6:7::"),
              (IPv6Address{0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 0}));
    // A dotted tail takes the place of the last two groups. "ffff" fills bytes 10 and 11, the tail
    // fills bytes 12 to 15, and "::" supplies the ten zero bytes in front.
    EXPECT_EQ(parseIPv6Address(u"::ffff:10.8.0.2"),
              (IPv6Address{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 10, 8, 0, 2}));
    EXPECT_EQ(parseIPv6Address(u"1:2:3:4:5:6:10.8.0.2"),
              (IPv6Address{0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 10, 8, 0, 2}));
    // With eight groups written out, "::" has nothing left to stand for and is refused. A dotted
    // tail counts as two groups, so seven groups before it would make nine. It must also come last
    // and have all four parts. Zone names, brackets and prefix lengths are not part of the
    // address.
    for (const char16_t* text : {u"",
                                 u":",
                                 u":::",
                                 u"1:2:3:4:5:6:7",
                                 u"1:2:3:4:5:6:7:8:9",
                                 u"1::2::3",
                                 u"1:2:3:4:5:6:7:8::",
                                 u"::1:2:3:4:5:6:7:8",
                                 u":1::",
                                 u"1::2:",
                                 u"12345::",
                                 u"g::1",
                                 u"fe80::1%utun3",
                                 u"[::1]",
                                 u"fd00::/8",
                                 u" ::1",
                                 u"10.8.0.2",
                                 u"10.8.0.2::",
                                 u"::10.8.0.2:1",
                                 u"1:2:3:4:5:6:7:10.8.0.2",
                                 u"::ffff:10.8"}) {
        EXPECT_FALSE(parseIPv6Address(text)) << QString::fromUtf16(text).toStdString();
    }
}

// Each member is built from the one declared before it, loop to store to monitor, so their order
// must be kept. The monitor is not started here, which lets a test prepare the store first.
class VPNMonitorTest : public testing::Test {
protected:
    // The body runs after all members are constructed, so the callback can refer to the list even
    // though that is declared last.
    VPNMonitorTest() {
        monitor.onChange = [this](bool active) { reported.push_back(active); };
    }

    // With the manual clock a test decides when queued work runs, and can look at the state before
    // and after settle.
    MainLoop loop{MainLoop::Clock::manual};
    SimulatedNetworkStore store{loop};
    VPNMonitor monitor{store};
    std::vector<bool> reported;
};

TEST_F(VPNMonitorTest, StartWatchesThePatternsAndReportsAVPNAlreadyUp) {
    // The VPN is up before the start, so the report comes from the evaluation inside start and
    // needs no turn of the loop.
    store.setVPN(true);
    monitor.start();
    EXPECT_EQ(reported, std::vector{true});
    EXPECT_TRUE(monitor.isConnected());
    EXPECT_TRUE(monitor.isStarted());
    EXPECT_EQ(store.sessionNames(), QStringList{QCoreApplication::applicationName()});
    EXPECT_EQ(store.watchedPatterns(), std::vector{VPNMonitor::watchedPatterns()});

    // A second start while already started must neither open another session nor repeat the
    // report.
    monitor.start();
    EXPECT_EQ(store.sessionNames().size(), 1);
    EXPECT_EQ(reported, std::vector{true});
}

TEST_F(VPNMonitorTest, ReportsEachChangeOnceOnTheMainLoop) {
    monitor.start();
    // The monitor begins with the answer "not connected", so finding no VPN is no change and is
    // not reported.
    EXPECT_TRUE(reported.empty());

    store.setVPN(true);
    // Still empty, because the store's notification waits on the loop and is not delivered from
    // inside setVPN.
    EXPECT_TRUE(reported.empty());
    loop.settle();
    EXPECT_EQ(reported, std::vector{true});

    // Refreshes, and a changed key that leaves the answer as it was, are evaluated without a
    // second report.
    monitor.refresh();
    monitor.refresh();
    store.setValue("State:/Network/Global/IPv6", Value::Dictionary{{"PrimaryInterface", "utun4"}});
    loop.settle();
    EXPECT_EQ(reported, std::vector{true});

    store.setVPN(false);
    loop.settle();
    EXPECT_EQ(reported, (std::vector{true, false}));
    EXPECT_FALSE(monitor.isConnected());
}

TEST_F(VPNMonitorTest, StopEndsTheWatchAndKeepsTheAnswer) {
    monitor.start();
    store.setVPN(true);
    loop.settle();
    // This change is still queued when the monitor stops. It must be dropped, so the monitor goes
    // on answering true although the store now says otherwise.
    store.setVPN(false);
    monitor.stop();
    loop.settle();
    EXPECT_EQ(reported, std::vector{true});
    EXPECT_TRUE(monitor.isConnected());
    EXPECT_TRUE(store.watchedPatterns().empty());

    // The first evaluation after a new start reports only a difference from the last answer.
    store.setVPN(true);
    // The VPN is up again and the kept answer is true, so this start has no difference to report,
    // but it does open a second session.
    monitor.start();
    EXPECT_EQ(reported, std::vector{true});
    EXPECT_EQ(store.sessionNames().size(), 2);
    store.setVPN(false);
    loop.settle();
    EXPECT_EQ(reported, (std::vector{true, false}));
}

TEST_F(VPNMonitorTest, WithoutSessionOrWatchItEvaluatesOnceAndRetriesAtTheNextStart) {
    for (const NetworkStoreFaults faults :
         {NetworkStoreFaults{.refuseSession = true}, NetworkStoreFaults{.refuseWatch = true}}) {
        SCOPED_TRACE(faults.refuseSession ? "session refused" : "watch refused");
        // The round before leaves the VPN up, so it is taken down to let both rounds begin alike.
        store.setVPN(false);
        // A new monitor for each round starts without an earlier answer. The fixture's own monitor
        // is not started in this test.
        VPNMonitor unwatched(store);
        std::vector<bool> changes;
        unwatched.onChange = [&changes](bool active) { changes.push_back(active); };
        store.setFaults(faults);
        store.setVPN(true);
        // Even without a watch, start evaluates once and reports the VPN, but the monitor does not
        // count as started.
        unwatched.start();
        EXPECT_FALSE(unwatched.isStarted());
        EXPECT_EQ(changes, std::vector{true});

        // Nothing is watching, so settling the loop brings no report and the change shows up at
        // the explicit refresh.
        store.setVPN(false);
        loop.settle();
        EXPECT_EQ(changes, std::vector{true});
        unwatched.refresh();
        EXPECT_EQ(changes, (std::vector{true, false}));

        store.setFaults({});
        // Because the failed attempt left the monitor not started, this call tries again in full.
        // The last answer and the store are both false here, so the next report comes from the
        // change below.
        unwatched.start();
        EXPECT_TRUE(unwatched.isStarted());
        store.setVPN(true);
        loop.settle();
        EXPECT_EQ(changes, (std::vector{true, false, true}));
    }
}

TEST_F(VPNMonitorTest, AnUnreadableAnswerChangesNothing) {
    monitor.start();
    // Queues a notification that is delivered in the first round, while the fault is already set.
    // The evaluation it causes fails as well, just like the one from refresh.
    store.setVPN(true);
    for (const NetworkCopyFault fault :
         {NetworkCopyFault::noAnswer, NetworkCopyFault::notDictionary,
          NetworkCopyFault::unreadableValue}) {
        store.setFaults({.copy = fault});
        monitor.refresh();
        loop.settle();
        EXPECT_TRUE(reported.empty());
        EXPECT_FALSE(monitor.isConnected());
    }
    // Reading works again, but no notification is left in the queue, so a refresh is needed to
    // find the VPN.
    store.setFaults({});
    monitor.refresh();
    EXPECT_EQ(reported, std::vector{true});
}

TEST_F(VPNMonitorTest, ANotificationDueAfterTheMonitorIsGoneDoesNothing) {
    // Held by pointer so that the test can destroy the monitor while the loop and the store live
    // on.
    auto shortLived = std::make_unique<VPNMonitor>(store);
    bool called = false;
    shortLived->onChange = [&called](bool) { called = true; };
    shortLived->start();
    store.setVPN(true);
    // The notification from setVPN is queued at this point and runs in settle, after the monitor
    // has been destroyed.
    shortLived.reset();
    loop.settle();
    EXPECT_FALSE(called);
}

} // namespace
} // namespace velmora
