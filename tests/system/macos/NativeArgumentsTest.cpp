/*
 * Sends messages whose arguments are listed at run time as NativeArgument values, and checks that
 * they reach the method with the types it declares. The methods append what they got to one shared
 * list, so a test can compare both the values and the order of its sends. The fixture empties that
 * list before each test, and the class is registered once for all of them.
 */
#include "system/macos/NativeArguments.h"

#include "system/macos/RuntimeFixture.h"

#include <QStringList>

namespace velmora::macos {
namespace {

// Each method writes down the arguments that reached it, with the types it declares.
QStringList received;

void objectIntegerReal(id /*self*/, SEL /*selector*/, id object, std::int64_t integer,
                       double real) {
    received << QString("object %1 integer %2 real %3")
                    .arg(object ? "set" : "nil")
                    .arg(integer)
                    .arg(real);
}
void sizeAndPoint(id /*self*/, SEL /*selector*/, CGSize size, CGPoint point) {
    received << QString("size %1x%2 point %3,%4")
                    .arg(size.width)
                    .arg(size.height)
                    .arg(point.x)
                    .arg(point.y);
}
BOOL isAbove(id /*self*/, SEL /*selector*/, std::uint32_t value, std::uint32_t limit) {
    received << QString("unsigned %1 %2").arg(value).arg(limit);
    return value > limit ? 1 : 0;
}
id returnSelf(id self, SEL /*selector*/) {
    received << "self";
    return self;
}
// Its line in the list would betray a call, so the test that expects no message can tell that none
// arrived.
void fourObjects(id /*self*/, SEL /*selector*/, id /*first*/, id /*second*/, id /*third*/,
                 id /*fourth*/) {
    received << "four";
}

class NativeArgumentsTest : public RuntimeFixture {
protected:
    NativeArgumentsTest() { received.clear(); }

    static Class subjectClass() {
        static const Class type = makeClass("VelmoraNativeSubject", [](Class made) {
            addMethod(made, "object:integer:real:", "v40@0:8@16q24d32", &objectIntegerReal);
            addMethod(made, "size:point:", "v48@0:8{CGSize=dd}16{CGPoint=dd}32", &sizeAndPoint);
            // The two 32-bit arguments lie only 4 bytes apart, at 16 and 20, which makes 24 bytes
            // in all with receiver and selector.
            addMethod(made, "is:above:", "c24@0:8I16I20", &isAbove);
            addMethod(made, "self", "@16@0:8", &returnSelf);
            addMethod(made, "one:two:three:four:", "v48@0:8@16@24@32@40", &fourObjects);
        });
        return type;
    }

    const id subject = make(subjectClass());
};

TEST_F(NativeArgumentsTest, PassesEachKindOfArgumentWithTheTypeOfItsPlace) {
    // The braces give each value its exact type: a plain -3 would be an int, not the 64-bit
    // integer that the method declares.
    const NativeArgument mixed[] = {subject, std::int64_t{-3}, 0.5};
    EXPECT_TRUE(sendNative<void>(subject, selector("object:integer:real:"), mixed));
    const NativeArgument geometry[] = {CGSize{1024, 768}, CGPoint{-1512.5, 20}};
    EXPECT_TRUE(sendNative<void>(subject, selector("size:point:"), geometry));
    // 4000000000 is above the signed 32-bit range, so it would show up as negative if it were
    // passed as signed.
    const NativeArgument numbers[] = {std::uint32_t{4000000000U}, std::uint32_t{7}};
    EXPECT_EQ(sendNative<BOOL>(subject, selector("is:above:"), numbers), std::optional(BOOL(1)));
    // The empty list stands for a method that takes nothing besides receiver and selector.
    EXPECT_EQ(sendNative<id>(subject, selector("self"), {}), std::optional(subject));
    EXPECT_EQ(received,
              QStringList({"object set integer -3 real 0.5", "size 1024x768 point -1512.5,20",
                           "unsigned 4000000000 7", "self"}));
}

TEST_F(NativeArgumentsTest, SendsNothingWithMoreArgumentsThanItPasses) {
    const NativeArgument four[] = {subject, subject, subject, subject};
    EXPECT_FALSE(sendNative<void>(subject, selector("one:two:three:four:"), four));
    // An empty optional means that nothing was sent, which differs from an optional that holds a
    // nil result.
    EXPECT_EQ(sendNative<id>(subject, selector("one:two:three:four:"), four), std::nullopt);
    EXPECT_TRUE(received.isEmpty());
}

} // namespace
} // namespace velmora::macos
