#include "system/macos/Block.h"

#include "system/macos/RuntimeFixture.h"

#include <future>
#include <memory>
#include <thread>

namespace velmora::macos {
namespace {

// A method that keeps the block it is given, as a framework does with a completion, and calls it
// later on a thread of its own.
std::promise<void> go;
std::thread worker;

void callOnAnotherThread(id self, SEL /*selector*/, id block) {
    void* copy = _Block_copy(block);
    worker = std::thread([self, copy, ready = go.get_future()]() mutable {
        ready.wait();
        Block<void(id)>::call(static_cast<id>(copy), self);
        _Block_release(copy);
    });
}

class BlockTest : public RuntimeFixture {};

TEST_F(BlockTest, WritesItsTypeIntoItsDescriptor) {
    EXPECT_STREQ(Block<void()>::encoding(), "v8@?0");
    EXPECT_STREQ(Block<void(id)>::encoding(), "v16@?0@8");
    EXPECT_STREQ((Block<void(id, id)>::encoding()), "v24@?0@8@16");
    EXPECT_STREQ((Block<void(long, double)>::encoding()), "v24@?0q8d16");
    EXPECT_STREQ((Block<void(signed char), Abi::x86_64>::encoding()), "v12@?0c8");
    EXPECT_STREQ((Block<bool(id), Abi::arm64>::encoding()), "B16@?0@8");
}

TEST_F(BlockTest, IsKeptByTheCopyThatAMethodMakesAndCalledOnItsThread) {
    const Class type = makeClass("VelmoraBlockTaker", [](Class made) {
        addMethod(made, "callOnAnotherThread:", "v24@0:8@?16", &callOnAnotherThread);
    });
    const id taker = make(type);
    auto captured = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = captured;
    std::thread::id calledOn;
    id argument = nullptr;
    {
        const Block<void(id)> block([captured, &calledOn, &argument](id object) {
            calledOn = std::this_thread::get_id();
            argument = object;
        });
        captured.reset();
        ASSERT_TRUE(block);
        send<void(id)>(taker, "callOnAnotherThread:", block.get());
    }
    // Our block is gone; the method's copy keeps the function until it has run.
    EXPECT_FALSE(watch.expired());
    go.set_value();
    worker.join();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(argument, taker);
    EXPECT_NE(calledOn, std::this_thread::get_id());
}

TEST_F(BlockTest, GivesTheResultOfItsFunction) {
    const Block<long(long, long)> block([](long first, long second) { return first * second; });
    EXPECT_EQ(Block<long(long, long)>::call(block.get(), 6, -7), -42);
}

} // namespace
} // namespace velmora::macos
