/*
 * Checks a simulated IOKit registry: matching notifications, removal, property lookup and
 * refusals. A notification hands back an iterator that has to be read to its end before later
 * changes are delivered, and those arrive in batches on the port's serial queue when the loop
 * settles. The iterator also keeps the registration alive. Entries form a tree through their
 * parent ids, which decides both what a removal takes along and where a property search looks.
 */
#include "system/simulated/SimulatedRegistry.h"

#include "harness/Testing.h"

#include <QStringList>

namespace velmora {
namespace {

// Builds a USB device entry whose product name lets the tests recognise it, optionally below
// another entry.
SimulatedRegistry::Entry device(const QString& name, SimulatedRegistry::EntryID parent = 0) {
    return {.classes = {"IOUSBHostDevice", "IOService"},
            .properties = {{"USB Product Name", name}},
            .parent = parent};
}

// Reads until next returns null, which also arms a notification's iterator. An entry without a
// string name becomes "?", so it still shows up in the comparison.
QStringList drain(RegistryIterator& iterator) {
    QStringList names;
    while (const auto entry = iterator.next()) {
        names << entry->property("USB Product Name").asString().value_or("?");
    }
    return names;
}

class SimulatedRegistryTest : public testing::Test {
protected:
    MainLoop loop{MainLoop::Clock::manual};
    SerialQueue queue{loop, "registry-test"};
    SimulatedRegistry registry;
};

TEST_F(SimulatedRegistryTest, NotificationsDeliverBatchesOnTheQueueOnceArmed) {
    registry.add(device("present"));
    const auto port = registry.makeNotificationPort(queue);
    QStringList batches;
    auto matched = port->addMatchingNotification(
        NotificationPort::Event::firstMatch, "IOUSBHostDevice", [&](RegistryIterator& iterator) {
            EXPECT_TRUE(queue.isCurrent());
            batches << drain(iterator).join(",");
        });
    ASSERT_TRUE(matched);
    // Entries present at registration come through the returned iterator, not the callback.
    // Reading them to the end arms the notification, without which the additions below would not
    // be delivered.
    EXPECT_EQ(drain(**matched), QStringList{"present"});

    registry.add(device("A"));
    registry.add(device("B"));
    // Belongs to another class, so it must be missing from the batch.
    registry.add({.classes = {"IOHIDDevice"}});
    loop.settle();
    // Two additions before one settle make one batch, hence the single string "A,B" rather than
    // two elements.
    EXPECT_EQ(batches, QStringList{"A,B"});

    // Replaces the held iterator with null, which ends the registration although the port still
    // exists; "C" therefore goes unreported.
    matched = std::unique_ptr<RegistryIterator>();
    registry.add(device("C"));
    loop.settle();
    EXPECT_EQ(batches, QStringList{"A,B"});
    EXPECT_TRUE(registry.armedNotifications().isEmpty());
}

TEST_F(SimulatedRegistryTest, RemovingAnEntryTerminatesItAndItsChildren) {
    const auto hub = registry.add({.classes = {"IOUSBHostDevice"}, .properties = {}});
    const auto child = registry.add(device("child", hub));
    const auto port = registry.makeNotificationPort(queue);
    std::vector<std::optional<std::uint64_t>> terminated;
    auto iterator = port->addMatchingNotification(NotificationPort::Event::terminate,
                                                  "IOUSBHostDevice", [&](RegistryIterator& batch) {
                                                      while (const auto entry = batch.next()) {
                                                          terminated.push_back(entry->entryID());
                                                      }
                                                  });
    // Nothing has terminated yet, so the first null both shows an empty start and arms the
    // notification.
    EXPECT_EQ((*iterator)->next(), nullptr);
    EXPECT_TRUE(registry.remove(hub));
    loop.settle();
    // The child is reported before its parent, and both ids stay readable from the batch although
    // the entries have left the registry.
    EXPECT_EQ(terminated, (std::vector<std::optional<std::uint64_t>>{child, hub}));
    EXPECT_FALSE(registry.entry(child));
}

TEST_F(SimulatedRegistryTest, PropertiesAreFoundThroughParentsAndPaths) {
    const auto port = registry.add({.classes = {"IOPort"},
                                    .properties = {{"PortNumber", 2}},
                                    .paths = {"IOService:/AppleARMPE/port@2"}});
    const auto attached = registry.add(device("iPad", port));
    const auto entry = registry.entryAtPath("IOService:/AppleARMPE/port@2");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->property("PortNumber"), Value(2));
    // Class and property must both match; the same class with another name gives null below.
    EXPECT_EQ(registry.firstService("IOUSBHostDevice", {{"USB Product Name", "iPad"}})->entryID(),
              attached);
    EXPECT_EQ(registry.firstService("IOUSBHostDevice", {{"USB Product Name", "iPhone"}}), nullptr);
    const auto services = registry.services("IOUSBHostDevice");
    const auto iPad = services->next();
    // The search climbs from the iPad to its parent port and finds 2 there, while property looks
    // at the entry alone and yields an absent value.
    EXPECT_EQ(iPad->searchProperty("PortNumber"), Value(2));
    EXPECT_EQ(iPad->property("PortNumber"), Value());
    EXPECT_EQ(registry.entryAtPath("IOService:/elsewhere"), nullptr);
}

TEST_F(SimulatedRegistryTest, RefusesOnDemand) {
    // The two faults hit different stages: the first refuses one class while its matching
    // dictionary is made, the second fails the registration of terminate notifications with the
    // given code.
    registry.setFaults({.refuseMatchingFor = "IOUSBHostDevice", .terminateRegistrationCode = -5});
    const auto port = registry.makeNotificationPort(queue);
    const auto refused = port->addMatchingNotification(NotificationPort::Event::firstMatch,
                                                       "IOUSBHostDevice", [](RegistryIterator&) {});
    EXPECT_EQ(refused.error().step, NotificationPort::Failure::Step::matchingDictionary);
    // Uses a class that matching does not refuse, so the call gets as far as registration and
    // returns -5.
    const auto rejected = port->addMatchingNotification(NotificationPort::Event::terminate,
                                                        "IOPort", [](RegistryIterator&) {});
    EXPECT_EQ(rejected.error().code, -5);
    registry.setFaults({.refusePort = true, .refuseServices = true});
    EXPECT_EQ(registry.makeNotificationPort(queue), nullptr);
    EXPECT_EQ(registry.services("IOPort"), nullptr);
}

} // namespace
} // namespace velmora
