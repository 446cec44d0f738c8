// Debian's GNU runtime, on which the message and block helpers are tested off the Mac. It looks a
// method's implementation up for the caller to call directly, where a Mac's runtime has
// trampolines, and it has no autorelease pools: the stand-in keeps a stack of pools for each
// thread, which -autorelease of the tests' root class adds to.

#include "system/macos/Message.h"
#include "system/macos/RuntimeSeam.h"
#include "system/macos/TestRuntime.h"

#include <algorithm>
#include <vector>

namespace velmora::macos {

extern "C" IMP objc_msg_lookup(id receiver, SEL selector);

// The GNU runtime keeps the method lists and instances that it allocates where the leak checker of
// the sanitized build cannot follow them; they live as long as the test program does.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libobjc.so\n";
}

namespace {

thread_local std::optional<ReturnConvention> lastSent;
thread_local std::vector<std::vector<id>> pools;

id autorelease(id self, SEL /*selector*/) {
    if (!pools.empty()) {
        pools.back().push_back(self);
    }
    return self;
}

} // namespace

IMP messageFunction(id receiver, SEL selector, ReturnConvention convention) {
    lastSent = convention;
    return objc_msg_lookup(receiver, selector);
}

void* pushAutoreleasePool() {
    pools.emplace_back();
    return reinterpret_cast<void*>(pools.size());
}

// Popping a pool pops those pushed after it too, as on a Mac.
void popAutoreleasePool(void* pool) {
    const auto depth = reinterpret_cast<std::size_t>(pool);
    while (pools.size() >= depth && !pools.empty()) {
        const std::vector<id> objects = std::move(pools.back());
        pools.pop_back();
        for (const id object : objects) {
            send<void()>(object, "release");
        }
    }
}

std::optional<ReturnConvention> lastConvention() {
    return lastSent;
}

IMP autoreleaseImplementation() {
    return reinterpret_cast<IMP>(&autorelease);
}

} // namespace velmora::macos
