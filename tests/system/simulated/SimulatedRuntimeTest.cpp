/*
 * Checks a simulated Objective-C runtime in which classes come from libraries and methods are C++
 * handlers with a type encoding. The fixture defines a Counter class in a library that each test
 * using it must load first. Messages sent to an object are recorded in a bounded list, whether or
 * not a handler exists, and failures end in the send instead of reaching the caller. Plain value
 * objects need no library.
 */
#include "system/simulated/SimulatedRuntime.h"

#include "harness/Testing.h"

namespace velmora {
namespace {

class SimulatedRuntimeTest : public testing::Test {
protected:
    // Defines everything but loads nothing, so that a test can look at the state before loading.
    void SetUp() override {
        runtime.addLibrary("/Frameworks/Private.framework/Private");
        runtime.defineClass("Counter", "NSObject", "/Frameworks/Private.framework/Private");
        // The encoding says that the method returns an object and takes a 64-bit integer (q) after
        // self and the selector. The handler therefore reads an int64, and callers must pass
        // exactly that type or std::get throws.
        runtime.addInstanceMethod(
            "Counter", "initWithStart:",
            {.encoding = "@24@0:8q16", .handler = [](const ObjectRef& self, const auto& arguments) {
                 SimulatedRuntime::setState(self, std::get<std::int64_t>(arguments.at(0)));
                 return SimulatedRuntime::Result(self);
             }});
        runtime.addInstanceMethod(
            "Counter", "value",
            {.encoding = "I16@0:8", .handler = [](const ObjectRef& self, auto&) {
                 const auto start = *SimulatedRuntime::state<std::int64_t>(self);
                 return SimulatedRuntime::Result(std::uint32_t(start));
             }});
        runtime.addInstanceMethod("Counter", "explode",
                                  {.encoding = "v16@0:8", .handler = [](const ObjectRef&, auto&) {
                                       throw SimulatedRuntime::Exception("boom");
                                       // Unreachable, but it makes the lambda's deduced return
                                       // type Result instead of void.
                                       return SimulatedRuntime::Result();
                                   }});
        // A method that exists without an encoding, which lookups must keep apart from a method
        // that does not exist.
        runtime.addInstanceMethod("Counter", "unreadable", {.encoding = std::nullopt});
    }

    SimulatedRuntime runtime;
};

TEST_F(SimulatedRuntimeTest, ClassesOfALibraryAppearOnceItIsLoaded) {
    EXPECT_EQ(runtime.findClass("Counter"), nullptr);
    EXPECT_FALSE(runtime.loadLibrary("/Frameworks/Missing.framework/Missing"));
    ASSERT_TRUE(runtime.loadLibrary("/Frameworks/Private.framework/Private"));
    const ObjectRef counter = runtime.findClass("Counter");
    ASSERT_NE(counter, nullptr);
    EXPECT_TRUE(runtime.isSubclass(counter, "NSObject"));
    EXPECT_FALSE(runtime.isSubclass(counter, "NSString"));
    EXPECT_EQ(runtime.instanceMethod(counter, "value")->typeEncoding, "I16@0:8");
    EXPECT_EQ(runtime.instanceMethod(counter, "unreadable")->typeEncoding, std::nullopt);
    EXPECT_EQ(runtime.instanceMethod(counter, "missing"), std::nullopt);
    EXPECT_EQ(runtime.classMethod(counter, "value"), std::nullopt);
    // Looking up classes and methods is not messaging and leaves no record.
    EXPECT_TRUE(runtime.messages().isEmpty());
}

TEST_F(SimulatedRuntimeTest, MessagesRunTheirHandlersAndAreRecorded) {
    ASSERT_TRUE(runtime.loadLibrary("/Frameworks/Private.framework/Private"));
    const ObjectRef counter =
        runtime.create(runtime.findClass("Counter"), "initWithStart:", {std::int64_t(41)});
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(runtime.sendForUInt32(counter, "value"), 41u);
    // Counter defines no init itself, so this answer has to come from elsewhere than its own
    // methods. The question is not recorded either.
    EXPECT_TRUE(runtime.respondsToSelector(counter, "init"));
    // An exception or an unknown selector ends in the send.
    EXPECT_FALSE(runtime.send(counter, "explode", {}));
    EXPECT_EQ(runtime.sendForObject(counter, "missing", {}), nullptr);
    // Failed sends are listed too, and create contributes just its initialiser.
    EXPECT_EQ(runtime.messages(), (QStringList{"-Counter initWithStart:", "-Counter value",
                                               "-Counter explode", "-Counter missing"}));
}

TEST_F(SimulatedRuntimeTest, KeepsOnlyTheLatestMessagesInOrder) {
    ASSERT_TRUE(runtime.loadLibrary("/Frameworks/Private.framework/Private"));
    const ObjectRef counter =
        runtime.create(runtime.findClass("Counter"), "initWithStart:", {std::int64_t(0)});
    // With the initialiser, capacity + 11 messages are recorded, so the oldest 11 fall out:
    // initWithStart: and call0 to call9. The front is then call10, which is sent - capacity.
    constexpr qsizetype sent = RecentRecord::capacity + 10;
    for (qsizetype index = 0; index < sent; ++index) {
        // The temporary byte array lives until the end of the full expression, so the selector's
        // pointer stays valid during the send.
        runtime.send(counter, QByteArray("call" + QByteArray::number(index)).constData(), {});
    }
    const QStringList messages = runtime.messages();
    ASSERT_EQ(messages.size(), RecentRecord::capacity);
    EXPECT_EQ(messages.front(), QString("-Counter call%1").arg(sent - RecentRecord::capacity));
    EXPECT_EQ(messages.back(), QString("-Counter call%1").arg(sent - 1));
}

TEST_F(SimulatedRuntimeTest, ValueObjectsHoldWhatTheySay) {
    EXPECT_EQ(runtime.toValue(runtime.makeString("text")), Value("text"));
    EXPECT_EQ(runtime.toValue(runtime.makeNumber(5)), Value(5));
    // An array object has no conversion here and gives an absent value; its contents are read
    // through arrayElements.
    EXPECT_EQ(runtime.toValue(runtime.makeArray({})), Value());
    const QUuid uuid = QUuid::createUuid();
    EXPECT_EQ(runtime.uuidString(runtime.makeUuid(uuid)),
              uuid.toString(QUuid::WithoutBraces).toUpper());
    // Anything but an array yields nullopt, not an empty list.
    EXPECT_EQ(runtime.arrayElements(runtime.makeString("x")), std::nullopt);
    EXPECT_EQ(runtime.arrayElements(runtime.makeArray({runtime.makeString("x")}))->size(), 1u);
    EXPECT_EQ(SimulatedRuntime::className(runtime.mainDispatchQueue()), "OS_dispatch_queue_main");
}

} // namespace
} // namespace velmora
