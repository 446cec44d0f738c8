/*
 * Checks the simulated network store: copying values by pattern, telling watches of changes, and
 * failing on demand. Changes are only noted when they are made, and the watches hear of them when
 * the main loop settles. Turning the VPN on adds the tunnel's key and makes the tunnel the primary
 * interface; turning it off undoes both.
 */
#include "system/simulated/SimulatedNetworkStore.h"

#include "harness/Testing.h"
#include "support/MainLoop.h"

namespace velmora {
namespace {

const QString tunnelKey = "State:/Network/Interface/utun4/IPv4";

class SimulatedNetworkStoreTest : public testing::Test {
protected:
    MainLoop loop{MainLoop::Clock::manual};
    SimulatedNetworkStore store{loop};
};

TEST_F(SimulatedNetworkStoreTest, CopiesTheKeysThatMatchAnywhere) {
    const auto session = store.openSession("test");
    // The pattern has no anchor at its start, so it matches within
    // "State:/Network/Interface/en0/IPv4"; the $ ties it to the end of the key.
    const Value interfaces = store.copyValues(session.get(), {"/Interface/[a-z]+[0-9]+/IPv4$"});
    ASSERT_TRUE(interfaces.asDictionary());
    EXPECT_EQ(interfaces.asDictionary()->size(), 1U);
    EXPECT_EQ(interfaces["State:/Network/Interface/en0/IPv4"]["Addresses"],
              Value(Value::Array{"192.0.2.23"}));

    store.setVPN(true);
    // Values can be copied without a session too, hence the null pointer.
    const Value withVPN = store.copyValues(nullptr, {"/Interface/[a-z]+[0-9]+/IPv4$"});
    EXPECT_EQ(withVPN[tunnelKey]["Addresses"], Value(Value::Array{"198.51.100.2"}));
    EXPECT_EQ(store.value("State:/Network/Global/IPv4")["PrimaryInterface"], Value("utun4"));
    store.setVPN(false);
    EXPECT_TRUE(store.value(tunnelKey).isAbsent());
    EXPECT_EQ(store.value("State:/Network/Global/IPv4")["PrimaryInterface"], Value("en0"));
}

TEST_F(SimulatedNetworkStoreTest, TellsMatchingWatchesOnceForWhatChangedTogether) {
    const auto session = store.openSession("test");
    // The callbacks hold references to the counters, which are declared before the subscriptions
    // and so outlive them.
    int tunnelChanges = 0;
    int globalChanges = 0;
    auto tunnels = session->watch({"State:/Network/Interface/utun[0-9]+/IPv4$"},
                                  [&tunnelChanges] { ++tunnelChanges; });
    auto global =
        session->watch({"State:/Network/Global/IPv6$"}, [&globalChanges] { ++globalChanges; });
    store.setVPN(true);
    // The tunnel's key now changes a second time before the loop runs, and the watch must still be
    // called only once.
    store.setValue(tunnelKey, Value::Dictionary{{"Addresses", Value::Array{"198.51.100.3"}}});
    EXPECT_EQ(tunnelChanges, 0);
    loop.settle();
    EXPECT_EQ(tunnelChanges, 1);
    EXPECT_EQ(globalChanges, 0);

    // Setting what is there already changes nothing.
    store.setValue(tunnelKey, store.value(tunnelKey));
    loop.settle();
    EXPECT_EQ(tunnelChanges, 1);

    store.setVPN(false);
    // Dropping the subscription while the change is still waiting must keep the callback from
    // running, so the count stays at 1.
    tunnels = Subscription();
    loop.settle();
    EXPECT_EQ(tunnelChanges, 1);
    EXPECT_EQ(store.watchedPatterns(), std::vector<QStringList>{{"State:/Network/Global/IPv6$"}});
}

TEST_F(SimulatedNetworkStoreTest, RefusesOnDemand) {
    store.setFaults({.refuseSession = true});
    EXPECT_EQ(store.openSession("refused"), nullptr);
    // Each call replaces the faults as a whole: refuseSession is back to its default here, so the
    // session opens and only its watch is refused.
    store.setFaults({.refuseWatch = true});
    const auto session = store.openSession("unwatched");
    ASSERT_NE(session, nullptr);
    EXPECT_FALSE(session->watch({".*"}, [] {}));
    EXPECT_EQ(store.sessionNames(), QStringList{"unwatched"});

    const QStringList all = {".*"};
    store.setFaults({.copy = NetworkCopyFault::noAnswer});
    EXPECT_TRUE(store.copyValues(session.get(), all).isAbsent());
    store.setFaults({.copy = NetworkCopyFault::notDictionary});
    const Value notDictionary = store.copyValues(session.get(), all);
    EXPECT_FALSE(notDictionary.asDictionary());
    store.setFaults({.copy = NetworkCopyFault::unreadableValue});
    const Value unreadable = store.copyValues(session.get(), all);
    ASSERT_TRUE(unreadable.asDictionary());
    // The answer is still a dictionary in this case, but at least one of its values is not, so a
    // reader has to check each entry.
    EXPECT_FALSE(std::ranges::all_of(*unreadable.asDictionary(), [](const auto& entry) {
        return entry.second.asDictionary() != nullptr;
    }));
}

} // namespace
} // namespace velmora
