// A Mac's runtime. This file defines the three functions of RuntimeSeam.h and nothing else, so that
// a test program that brings its own definitions never links this one.

#include "system/macos/RuntimeSeam.h"

namespace velmora::macos {

// The trampolines look the method up themselves, from the receiver and the selector that they are
// called with. Only x86_64 has the two variants; arm64 returns everything through objc_msgSend.
IMP messageFunction(id /*receiver*/, SEL /*selector*/, ReturnConvention convention) {
    if constexpr (hostAbi == Abi::x86_64) {
        switch (convention) {
        case ReturnConvention::structureInMemory:
            return objc_msgSend_stret;
        case ReturnConvention::x87:
            return objc_msgSend_fpret;
        case ReturnConvention::ordinary:
            break;
        }
    }
    return objc_msgSend;
}

void* pushAutoreleasePool() {
    return objc_autoreleasePoolPush();
}

void popAutoreleasePool(void* pool) {
    objc_autoreleasePoolPop(pool);
}

} // namespace velmora::macos
