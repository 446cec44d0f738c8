/*
 * Calls the Mac implementations against the live system and compares the answers with what any Mac
 * should give, or with values that the test has just read or written itself. Reads that return
 * nothing are asserted before they are used, so a failure stops the test instead of dereferencing
 * an empty result. The settings test writes under a key of its own and removes it at the end. The
 * last test uses a class from RuntimeFixture, whose alloc is counted.
 */
#include "harness/Testing.h"
#include "support/MainLoop.h"
#include "system/macos/MacDisplays.h"
#include "system/macos/MacIORegistry.h"
#include "system/macos/MacLoginSession.h"
#include "system/macos/MacNetworkStore.h"
#include "system/macos/MacObjectRuntime.h"
#include "system/macos/MacPowerSources.h"
#include "system/macos/MacUserDefaults.h"
#include "system/macos/RuntimeFixture.h"

#include <QUuid>

// Runs on a Mac, against the system itself, to find a declaration that does not match the
// platform: what every Mac has is read back through each implementation. Elsewhere it is only
// compiled.

namespace velmora::macos {
namespace {

TEST(MacSystemTest, ReadsTheRegistryOfThisMac) {
    MacIORegistry registry;
    const auto root = registry.entryAtPath("IODeviceTree:/");
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->entryID().has_value());
    EXPECT_TRUE(root->property("model").asData().has_value());
    EXPECT_TRUE(root->property("no such property").isAbsent());
    EXPECT_FALSE(registry.entryAtPath("IODeviceTree:/no/such/entry"));
    // The registry's path type holds 512 bytes, so a path of more than 600 characters cannot be
    // passed on and has to give no entry.
    EXPECT_FALSE(registry.entryAtPath("IODeviceTree:/" + QString(600, 'x')));

    const auto platforms = registry.services("IOPlatformExpertDevice");
    ASSERT_TRUE(platforms);
    const auto platform = platforms->next();
    ASSERT_TRUE(platform);
    EXPECT_TRUE(platform->searchProperty("IOPlatformUUID").asString().has_value());
    // The serial number is read first and then used as the criterion, so the test works on
    // whatever Mac it runs on. The wrong number below shows that the property really takes part in
    // the match.
    const Value serial = platform->property("IOPlatformSerialNumber");
    EXPECT_TRUE(
        registry.firstService("IOPlatformExpertDevice", {{"IOPlatformSerialNumber", serial}}));
    EXPECT_FALSE(registry.firstService("IOPlatformExpertDevice",
                                       {{"IOPlatformSerialNumber", "not this Mac"}}));
}

TEST(MacSystemTest, APortNotifiesOnItsQueueOfWhatMatchesAlready) {
    MainLoop loop(MainLoop::Clock::real);
    SerialQueue queue(loop, "MacSystemTest");
    MacIORegistry registry;
    int matched = 0;
    // Port and iterator are made, used and dropped on the queue that the port notifies on. sync
    // waits for the block, so matched can be read afterwards. A failed assertion leaves only the
    // block, and matched then stays 0 and fails the last check too.
    queue.sync([&] {
        auto port = registry.makeNotificationPort(queue);
        ASSERT_TRUE(port);
        auto iterator =
            port->addMatchingNotification(NotificationPort::Event::firstMatch,
                                          "IOPlatformExpertDevice", [](RegistryIterator&) {});
        ASSERT_TRUE(iterator);
        // The iterator starts with the services that match already, so they are counted here and
        // the callback can stay empty. IOKit sends later notifications only once the iterator has
        // been emptied.
        while ((*iterator)->next()) {
            ++matched;
        }
        // Drops the iterator before the port it came from.
        iterator = std::unique_ptr<RegistryIterator>();
        port.reset();
    });
    EXPECT_EQ(matched, 1);
}

TEST(MacSystemTest, DescribesTheOnlineDisplays) {
    MacDisplays displays;
    const auto online = displays.onlineDisplays(32);
    ASSERT_TRUE(online);
    // A Mac without a display gives an empty list, which passes.
    for (const DisplayID display : *online) {
        SCOPED_TRACE(display);
        const auto uuid = displays.uuid(display);
        ASSERT_TRUE(uuid);
        // 32 hexadecimal digits and 4 hyphens, without braces.
        EXPECT_EQ(uuid->size(), 36);
        EXPECT_FALSE(QUuid::fromString(*uuid).isNull());
        EXPECT_GT(displays.bounds(display).width, 0);
    }
    for (const Screen& screen : displays.screens()) {
        EXPECT_TRUE(screen.displayID.has_value());
    }
}

TEST(MacSystemTest, KeepsSettingsInTheProgramsDomain) {
    MacUserDefaults defaults;
    // A random key cannot meet a real setting or one left by an earlier run.
    const QString key = "MacSystemTest." + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const Value value = Value::Dictionary{{"limit", 3}, {"data", QByteArray("\x01\x00", 2)}};
    defaults.set(value, key);
    EXPECT_EQ(defaults.object(key), value);
    // An array with an absent Value in it has no property list form, so set leaves the earlier
    // value in place, as the next line checks.
    defaults.set(Value::Array{Value()}, key);
    EXPECT_EQ(defaults.object(key), value);
    // An absent Value on its own, unlike one inside an array, removes the key.
    defaults.set(Value(), key);
    EXPECT_TRUE(defaults.object(key).isAbsent());
}

TEST(MacSystemTest, ReadsTheStoresOfTheSystem) {
    MacNetworkStore store;
    const auto session = store.openSession("MacSystemTest");
    ASSERT_TRUE(session);
    // What the dictionary holds depends on the network of the moment, so only its kind is checked.
    const Value state = store.copyValues(session.get(), {"State:/Network/Global/IPv[46]"});
    EXPECT_TRUE(state.asDictionary());
    // copyValues also works without a session, for a single read.
    const Value setup = store.copyValues(nullptr, {"^Setup:/Network/Service/"});
    EXPECT_TRUE(setup.asDictionary());
    {
        const Subscription watch = session->watch({"State:/Network/Global/IPv4"}, [] {});
        EXPECT_TRUE(watch);
        // A session takes one watch at a time: this one is refused while the first is alive, and
        // the same call succeeds after the scope has ended it.
        EXPECT_FALSE(session->watch({"State:/Network/Global/IPv6"}, [] {}));
    }
    EXPECT_TRUE(session->watch({"State:/Network/Global/IPv6"}, [] {}));

    MacPowerSources power;
    const auto type = power.providingSourceType();
    ASSERT_TRUE(type);
    EXPECT_TRUE(*type == "AC Power" || *type == "Battery Power" || *type == "UPS Power");
    EXPECT_TRUE(power.observe([] {}));

    const Value dictionary = MacLoginSession().currentDictionary();
    // Both answers are valid, as a process may run outside a login session.
    EXPECT_TRUE(dictionary.isAbsent() || dictionary.asDictionary());
}

TEST(MacSystemTest, SendsToTheClassesOfFoundation) {
    MacObjectRuntime runtime;
    const ObjectRef object = runtime.findClass("NSObject");
    ASSERT_TRUE(object);
    EXPECT_FALSE(runtime.findClass("VelmoraNoSuchClass"));
    EXPECT_EQ(runtime.instanceMethod(object, "description")->typeEncoding, "@16@0:8");
    EXPECT_EQ(runtime.classMethod(object, "new")->typeEncoding, "@16@0:8");
    EXPECT_FALSE(runtime.instanceMethod(object, "noSuchMethod"));

    const ObjectRef text = runtime.makeString("Sidecar");
    EXPECT_EQ(runtime.toValue(text), Value("Sidecar"));
    // NSString is a class cluster, so the text's own class is a subclass with another name; the
    // test therefore asks for descent, not for equality.
    EXPECT_TRUE(runtime.isSubclass(runtime.classOf(text), "NSString"));
    EXPECT_TRUE(runtime.respondsToSelector(text, "length"));
    EXPECT_EQ(runtime.sendForBool(text, "hasPrefix:", {runtime.makeString("Side")}),
              std::optional(true));
    EXPECT_EQ(runtime.toValue(runtime.sendForObject(
                  text, "stringByAppendingString:", {runtime.makeString("Core")})),
              Value("SidecarCore"));
    // The same object twice still counts as two elements.
    const auto elements = runtime.arrayElements(runtime.makeArray({text, text}));
    ASSERT_TRUE(elements);
    EXPECT_EQ(elements->size(), 2U);

    const ObjectRef uuidClass = runtime.findClass("NSUUID");
    const ObjectRef uuid = runtime.create(uuidClass, "init", {});
    const auto uuidText = runtime.uuidString(uuid);
    ASSERT_TRUE(uuidText);
    // NSUUID writes its digits in upper case, and the text has to arrive unchanged.
    EXPECT_EQ(*uuidText, uuidText->toUpper());
    // A string is no UUID object and gives no text.
    EXPECT_FALSE(runtime.uuidString(text));
    // An exception that the receiver raises ends in the runtime: an index beyond the array.
    EXPECT_FALSE(runtime.sendForObject(runtime.makeArray({}), "objectAtIndex:", {std::int64_t{3}}));
}

// Global because a method added at run time is a plain function and can capture nothing; the test
// resets it before use.
int allocations = 0;

// Takes the place of the inherited alloc for this one class, so each allocation is counted before
// the instance is made.
id countedAlloc(id self, SEL /*selector*/) {
    ++allocations;
    return class_createInstance(reinterpret_cast<Class>(self), 0);
}

class MacObjectRuntimeTest : public RuntimeFixture {};

// An object that is allocated and then not initialized is left with no owner.
TEST_F(MacObjectRuntimeTest, AllocatesOnlyWhenTheInitializerCanBeSent) {
    static const Class type = [] {
        const Class made = makeClass("VelmoraCountedAllocation", [](Class) {});
        // Added to the metaclass of the new class, where the lookup finds it before the alloc of
        // NSObject.
        addClassMethod(made, "alloc", "@16@0:8", &countedAlloc);
        return made;
    }();
    allocations = 0;
    MacObjectRuntime runtime;
    const ObjectRef typeObject = runtime.findClass(class_getName(type));
    ASSERT_TRUE(typeObject);
    // Parentheses make four copies of the value 1, one for each part of the selector below.
    const ObjectRuntime::Arguments four(4, std::int64_t{1});
    EXPECT_FALSE(runtime.create(typeObject, "initWithA:b:c:d:", four));
    // create has to refuse before it sends alloc; had it allocated first, the count would be 1
    // here.
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(runtime.create(typeObject, "init", {}));
    // The message that can be sent allocates exactly once, which also shows that the counting
    // alloc is the one in use.
    EXPECT_EQ(allocations, 1);
}

} // namespace
} // namespace velmora::macos
