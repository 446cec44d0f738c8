#pragma once

#include "harness/Testing.h"
#include "system/macos/Message.h"
#include "system/macos/TestRuntime.h"

#include <QString>

#include <atomic>
#include <map>
#include <mutex>

namespace velmora::macos {

/// Classes made at run time, whose instances count their references instead of going away, so
/// that a test can see every retain and release. They descend from NSObject where there is one,
/// and are root classes elsewhere.
class RuntimeFixture : public ::testing::Test {
protected:
    /// A new class called `name`, unique to the test program; `define` adds its methods before the
    /// class is registered.
    template <typename Define>
    static Class makeClass(const char* name, Define define) {
        const Class superclass = objc_getClass("NSObject");
        const Class type = objc_allocateClassPair(superclass, name, 0);
        if (!superclass) {
            class_addIvar(type, "isa", sizeof(Class), alignof(Class) == 8 ? 3 : 2, "#");
        }
        addMethod(type, "retain", "@16@0:8", &retain);
        addMethod(type, "release", "v16@0:8", &release);
        if (const IMP autorelease = autoreleaseImplementation()) {
            class_addMethod(type, selector("autorelease"), autorelease, "@16@0:8");
        }
        define(type);
        objc_registerClassPair(type);
        return type;
    }

    template <typename Function>
    static void addMethod(Class type, const char* name, const char* types, Function function) {
        ASSERT_TRUE(class_addMethod(type, selector(name), reinterpret_cast<IMP>(function), types));
    }

    template <typename Function>
    static void addClassMethod(Class type, const char* name, const char* types, Function function) {
        const Class meta = objc_getMetaClass(class_getName(type));
        ASSERT_TRUE(class_addMethod(meta, selector(name), reinterpret_cast<IMP>(function), types));
    }

    /// A new instance, with one reference that the caller owns.
    static id make(Class type) {
        const id object = class_createInstance(type, 0);
        const std::lock_guard lock(mutex());
        references()[object] = 1;
        return object;
    }

    static int referencesTo(id object) {
        const std::lock_guard lock(mutex());
        return references()[object];
    }

    static QString encodingOf(Class type, const char* name) {
        const Method method = class_getInstanceMethod(type, selector(name));
        return method ? QString(method_getTypeEncoding(method)) : QString();
    }

private:
    static id retain(id self, SEL /*selector*/) {
        const std::lock_guard lock(mutex());
        ++references()[self];
        return self;
    }

    static void release(id self, SEL /*selector*/) {
        const std::lock_guard lock(mutex());
        --references()[self];
    }

    // Never destroyed, so that the instances stay reachable from it until the very end.
    static std::mutex& mutex() {
        static auto* shared = new std::mutex;
        return *shared;
    }

    static std::map<id, int>& references() {
        static auto* counts = new std::map<id, int>;
        return *counts;
    }
};

} // namespace velmora::macos
