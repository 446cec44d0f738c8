/*
 * Sends messages to the object behind a CallbackTarget and checks that its function gets the
 * object concerned, for as long as the target exists. The tests that drop the target first retain
 * the object, since it has to outlive the target to be messaged afterwards.
 */
#include "system/macos/CallbackTarget.h"

#include "harness/Testing.h"
#include "system/macos/RuntimeFixture.h"

#include <optional>
#include <vector>

// Runs on a Mac, where the target descends from NSObject; elsewhere it is only compiled.

namespace velmora::macos {
namespace {

class CallbackTargetTest : public RuntimeFixture {
protected:
    static id sender() {
        // Made once, because the class can be registered only once; every call then gives the same
        // object to compare with.
        static const id object = make(makeClass("VelmoraCallbackSender", [](Class) {}));
        return object;
    }

    std::vector<id> received;
};

TEST_F(CallbackTargetTest, RunsItsFunctionWithTheObjectOfEachMessage) {
    CallbackTarget target([this](id object) { received.push_back(object); });
    send<void(id)>(target.get(), CallbackTarget::action(), sender());
    // The observer message carries key path, object, change and context; the function is to get
    // the second of them, so the others are null.
    send<void(id, id, id, void*)>(target.get(), CallbackTarget::keyValueObserver(), nullptr,
                                  sender(), nullptr, nullptr);
    EXPECT_EQ(received, (std::vector<id>{sender(), sender()}));
}

TEST_F(CallbackTargetTest, DeclaresItsMethodsAsTheRuntimeCallsThem) {
    const CallbackTarget target([](id) {});
    const Class type = object_getClass(target.get());
    EXPECT_EQ(encodingOf(type, "velmoraFire:"), "v24@0:8@16");
    EXPECT_EQ(encodingOf(type, "observeValueForKeyPath:ofObject:change:context:"),
              "v48@0:8@16@24@32^v40");
}

TEST_F(CallbackTargetTest, DoesNothingOnceDropped) {
    std::optional<CallbackTarget> target(std::in_place,
                                         [this](id object) { received.push_back(object); });
    // Whoever still holds the object may message it.
    const ObjcRef kept = ObjcRef::retain(target->get());
    target.reset();
    send<void(id)>(kept.get(), CallbackTarget::action(), sender());
    EXPECT_TRUE(received.empty());
}

TEST_F(CallbackTargetTest, MayBeDroppedFromItsOwnFunction) {
    std::optional<CallbackTarget> target;
    int runs = 0;
    target.emplace([&](id) {
        ++runs;
        // Destroys the target while its own function is still running, so the function has to stay
        // alive until it returns.
        target.reset();
    });
    const ObjcRef kept = ObjcRef::retain(target->get());
    send<void(id)>(kept.get(), CallbackTarget::action(), sender());
    // The first message ran the function and dropped the target; this one finds nothing left to
    // run, so the count stays at 1.
    send<void(id)>(kept.get(), CallbackTarget::action(), sender());
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace velmora::macos
