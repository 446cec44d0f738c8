/*
 * Sends messages to a class built at run time and checks that arguments, results, exceptions and
 * reference counts come through intact. The methods are plain functions registered under a type
 * encoding, and each send names the signature once more as its template argument, so function,
 * encoding and send have to agree. The class is registered once and shared by the tests, while
 * each test gets a subject of its own. The later tests read the counts that RuntimeFixture keeps
 * to follow ObjcRef and AutoreleasePool.
 */
#include "system/macos/Message.h"

#include "system/macos/AutoreleasePool.h"
#include "system/macos/Object.h"
#include "system/macos/RuntimeFixture.h"
#include "system/macos/api/CoreGraphics.h"

#include <cstdint>
#include <thread>

namespace velmora::macos {
namespace {

// The methods of the class under test, each with its exact type.
id echo(id /*self*/, SEL /*selector*/, id object) {
    return object;
}
std::int64_t sum(id /*self*/, SEL /*selector*/, std::int64_t signedValue,
                 std::uint32_t unsignedValue) {
    // The 32-bit operand is widened to 64 bits before the addition, so a value above 2^31 stays
    // positive and the sum does not wrap.
    return signedValue + unsignedValue;
}
double scale(id /*self*/, SEL /*selector*/, double value, double factor) {
    return value * factor;
}
CGPoint offset(id /*self*/, SEL /*selector*/, CGPoint point, CGSize by) {
    return {point.x + by.width, point.y + by.height};
}
CGRect frame(id /*self*/, SEL /*selector*/, CGPoint origin, CGSize size) {
    return {origin, size};
}
signed char isPositiveAsOnIntel(id /*self*/, SEL /*selector*/, std::int64_t value) {
    return value > 0 ? 1 : 0;
}
bool isPositiveAsOnArm(id /*self*/, SEL /*selector*/, std::int64_t value) {
    return value > 0;
}
long double precise(id /*self*/, SEL /*selector*/) {
    return 0.25L;
}
void raise(id self, SEL /*selector*/) {
    // The receiver itself serves as the exception object, so no further class is needed for it.
    objc_exception_throw(self);
}
id makeOne(id self, SEL /*selector*/) {
    // In a class method self is the class, hence the cast. The instance does not go through
    // make(), so no reference is recorded for it.
    return class_createInstance(reinterpret_cast<Class>(self), 0);
}

// The number after the result type is the size of all arguments: 8 bytes each for receiver and
// selector, then 16 for the point and 16 for the size, 40 in all. The numbers after the arguments
// are their offsets: 0, 8, 16 and 32.
constexpr const char* offsetEncoding = "{CGPoint=dd}40@0:8{CGPoint=dd}16{CGSize=dd}32";
// The arguments lie as in offsetEncoding; only the result differs, and its 32 bytes are not part
// of the 40.
constexpr const char* frameEncoding =
    "{CGRect={CGPoint=dd}{CGSize=dd}}40@0:8{CGPoint=dd}16{CGSize=dd}32";

class MessageTest : public RuntimeFixture {
protected:
    static Class subjectClass() {
        // The static makes this run once per process. A class name can be registered only once, so
        // building the class anew for each test would fail from the second test on.
        static const Class type = [] {
            const Class made = makeClass("VelmoraMessageSubject", [](Class type) {
                addMethod(type, "echo:", "@24@0:8@16", &echo);
                addMethod(type, "sum:plus:", "q28@0:8q16I24", &sum);
                addMethod(type, "scale:by:", "d32@0:8d16d24", &scale);
                addMethod(type, "offset:by:", offsetEncoding, &offset);
                addMethod(type, "frameAt:size:", frameEncoding, &frame);
                addMethod(type, "isPositiveAsOnIntel:", "c24@0:8q16", &isPositiveAsOnIntel);
                addMethod(type, "isPositiveAsOnArm:", "B24@0:8q16", &isPositiveAsOnArm);
                addMethod(type, "precise", "D16@0:8", &precise);
                addMethod(type, "raise", "v16@0:8", &raise);
            });
            // This has to follow makeClass: addClassMethod looks the metaclass up by name, which
            // finds only a registered class.
            addClassMethod(made, "makeOne", "@16@0:8", &makeOne);
            return made;
        }();
        return type;
    }

    // Declared before subject, because members are initialized in the order of their declaration
    // and make() needs the class.
    const Class type = subjectClass();
    const id subject = make(type);
};

TEST_F(MessageTest, ReadsTheEncodingsOfMethodsMadeAtRunTime) {
    EXPECT_EQ(encodingOf(type, "sum:plus:"), "q28@0:8q16I24");
    EXPECT_EQ(encodingOf(type, "offset:by:"), offsetEncoding);
    // An unknown selector has no method, for which encodingOf gives a null string.
    EXPECT_EQ(encodingOf(type, "missing"), QString());
    EXPECT_EQ(QString(class_getName(type)), "VelmoraMessageSubject");
}

TEST_F(MessageTest, SendsObjectsIntegersDoublesAndStructuresWithTheirExactTypes) {
    const id other = make(type);
    EXPECT_EQ(send<id(id)>(subject, "echo:", other), other);
    // Both widths and both signs arrive intact: -5 + 4000000000.
    EXPECT_EQ((send<std::int64_t(std::int64_t, std::uint32_t)>(
                  subject, "sum:plus:", std::int64_t{-5}, 4000000000U)),
              3999999995);
    EXPECT_EQ((send<double(double, double)>(subject, "scale:by:", 1.5, -4.0)), -6.0);

    // The numbers here are exact in binary, so the results can be compared for equality: 1.5 + 10
    // is 11.5 and -2 + 20.25 is 18.25.
    const CGPoint moved =
        send<CGPoint(CGPoint, CGSize)>(subject, "offset:by:", CGPoint{1.5, -2}, CGSize{10, 20.25});
    EXPECT_EQ(moved.x, 11.5);
    EXPECT_EQ(moved.y, 18.25);
    const CGRect rect = send<CGRect(CGPoint, CGSize)>(subject, "frameAt:size:", CGPoint{-1512, 0},
                                                      CGSize{1512, 982});
    EXPECT_EQ(rect.origin.x, -1512);
    EXPECT_EQ(rect.size.height, 982);
    EXPECT_EQ(send<long double()>(subject, "precise"), 0.25L);
}

TEST_F(MessageTest, SendsToAClassAsToAnObject) {
    const id made = send<id()>(asObject(type), "makeOne");
    // Stops here on nil, since a message to nil would only give nil again and hide the cause.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(send<id(id)>(made, "echo:", subject), subject);
}

TEST_F(MessageTest, ReadsTheBooleanOfEitherProcessor) {
    for (const std::int64_t value : {std::int64_t{7}, std::int64_t{0}, std::int64_t{-7}}) {
        SCOPED_TRACE(value);
        // Each send names the processor whose boolean its method returns, so both forms are read
        // whichever processor the test runs on.
        const signed char intel =
            send<signed char(std::int64_t), Abi::x86_64>(subject, "isPositiveAsOnIntel:", value);
        const bool arm = send<bool(std::int64_t), Abi::arm64>(subject, "isPositiveAsOnArm:", value);
        EXPECT_EQ(intel, value > 0 ? 1 : 0);
        EXPECT_EQ(arm, value > 0);
    }
    static_assert(std::is_same_v<AbiTraits<Abi::x86_64>::Bool, signed char>);
    static_assert(std::is_same_v<AbiTraits<Abi::arm64>::Bool, bool>);
}

// On Intel a structure of more than 16 bytes comes back in memory and a long double on the x87
// stack, each through a trampoline of its own; on arm64 everything comes back through the plain
// one. Sending through the wrong one corrupts the stack, so each choice is checked.
TEST_F(MessageTest, ChoosesTheTrampolineForTheResult) {
    // CGRect is four doubles, 32 bytes, and goes over the limit; CGPoint is two, exactly 16 bytes,
    // and stays within it.
    static_assert(returnConvention<Abi::x86_64, CGRect>() == ReturnConvention::structureInMemory);
    static_assert(returnConvention<Abi::x86_64, CGPoint>() == ReturnConvention::ordinary);
    static_assert(returnConvention<Abi::x86_64, long double>() == ReturnConvention::x87);
    static_assert(returnConvention<Abi::x86_64, double>() == ReturnConvention::ordinary);
    static_assert(returnConvention<Abi::arm64, CGRect>() == ReturnConvention::ordinary);
    static_assert(returnConvention<Abi::arm64, long double>() == ReturnConvention::ordinary);
    const CGPoint origin{0, 0};
    const CGSize size{1, 1};
    send<CGRect(CGPoint, CGSize), Abi::x86_64>(subject, "frameAt:size:", origin, size);
    // The first send is there to fill lastConvention(). Where that stays empty only the checks
    // below are skipped; the static assertions above have already held at compile time.
    if (!lastConvention()) {
        GTEST_SKIP() << "This runtime sends without showing the trampoline.";
    }
    EXPECT_EQ(lastConvention(), ReturnConvention::structureInMemory);
    // The same message with only the processor changed, so a different convention can come from
    // nothing else.
    send<CGRect(CGPoint, CGSize), Abi::arm64>(subject, "frameAt:size:", origin, size);
    EXPECT_EQ(lastConvention(), ReturnConvention::ordinary);
    send<CGPoint(CGPoint, CGSize), Abi::x86_64>(subject, "offset:by:", origin, size);
    EXPECT_EQ(lastConvention(), ReturnConvention::ordinary);
    send<long double(), Abi::x86_64>(subject, "precise");
    EXPECT_EQ(lastConvention(), ReturnConvention::x87);
}

TEST_F(MessageTest, AMessageToNilSendsNothingAndGivesZero) {
    EXPECT_EQ(send<id(id)>(nullptr, "echo:", subject), nullptr);
    // The method would give back the origin and size it was sent, so zeros instead of 1 to 4 show
    // that it did not run.
    const CGRect rect =
        send<CGRect(CGPoint, CGSize)>(nullptr, "frameAt:size:", CGPoint{1, 2}, CGSize{3, 4});
    EXPECT_EQ(rect.origin.x, 0);
    EXPECT_EQ(rect.size.height, 0);
    // The method would answer 1 for the value 1, so the 0 comes from the nil receiver.
    EXPECT_EQ(send<BOOL(std::int64_t)>(nullptr, "isPositiveAsOnIntel:", std::int64_t{1}), 0);
}

TEST_F(MessageTest, AnExceptionRaisedByTheReceiverEndsInTrySend) {
    EXPECT_FALSE(trySend<void()>(subject, "raise"));
    // With a result type, trySend gives an optional that holds the result; with void, as in the
    // lines around this one, it tells only whether the message completed.
    EXPECT_EQ(trySend<id(id)>(subject, "echo:", subject), std::optional(subject));
    EXPECT_TRUE(trySend<void(id)>(subject, "echo:", subject));
}

TEST_F(MessageTest, AnOwnedReferenceReleasesWhatItRetainedOrAdopted) {
    const id object = make(type);
    {
        // adopt takes over the one reference that make() recorded, without a retain. The copy on
        // the next line retains, which brings the count to 2.
        const ObjcRef adopted = ObjcRef::adopt(object);
        ObjcRef copy = adopted;
        EXPECT_EQ(referencesTo(object), 2);
        // Moving hands the reference over: the count stays at 2 and the source is left empty.
        const ObjcRef moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(moved.get(), object);
        EXPECT_EQ(referencesTo(object), 2);
        {
            // retain adds a reference of its own, which goes again at the end of this scope: 2, 3,
            // 2.
            const ObjcRef borrowed = ObjcRef::retain(object);
            EXPECT_EQ(referencesTo(object), 3);
        }
        EXPECT_EQ(referencesTo(object), 2);
    }
    // adopted and moved have each released once. The object can still be asked about, because the
    // fixture's release only lowers a count and frees nothing.
    EXPECT_EQ(referencesTo(object), 0);
    EXPECT_FALSE(ObjcRef::retain(nullptr));
}

TEST_F(MessageTest, APoolReleasesWhatWasAutoreleasedInItWhenItGoes) {
    const id outerObject = make(type);
    const id innerObject = make(type);
    {
        const AutoreleasePool outer;
        // An autoreleased object belongs to the innermost pool of its thread, here outer, because
        // inner does not exist yet.
        send<id()>(outerObject, "autorelease");
        {
            const AutoreleasePool inner;
            send<id()>(innerObject, "autorelease");
            // Another thread has pools of its own.
            std::thread([&] {
                const id threadObject = make(type);
                {
                    const AutoreleasePool pool;
                    send<id()>(threadObject, "autorelease");
                }
                // Checked while the thread still runs, so it is the end of the pool, not of the
                // thread, that released the object.
                EXPECT_EQ(referencesTo(threadObject), 0);
            }).join();
            // The pool that ended on the other thread has left this thread's object alone.
            EXPECT_EQ(referencesTo(innerObject), 1);
        }
        EXPECT_EQ(referencesTo(innerObject), 0);
        // The end of inner released only what was autoreleased while it was the innermost pool;
        // outerObject waits for outer.
        EXPECT_EQ(referencesTo(outerObject), 1);
    }
    EXPECT_EQ(referencesTo(outerObject), 0);
}

} // namespace
} // namespace velmora::macos
