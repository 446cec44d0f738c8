#pragma once

// The functions of the object runtime that the macOS implementation calls. Messages are not sent
// through these declarations but through `send` in Message.h.

#include "system/macos/Abi.h"

#include <cstddef>

namespace velmora::macos {

struct ObjcObject;
struct ObjcClass;
struct ObjcSelector;
struct ObjcMethod;

using id = ObjcObject*;
using Class = ObjcClass*;
using SEL = const ObjcSelector*;
using Method = ObjcMethod*;
/// Cast to the method's exact type before it is called.
using IMP = void (*)();

/// A class is an object too.
inline id asObject(Class type) {
    return reinterpret_cast<id>(type);
}

extern "C" {

Class objc_getClass(const char* name);
Class object_getClass(id object);
const char* class_getName(Class type);
Class class_getSuperclass(Class type);
Method class_getInstanceMethod(Class type, SEL selector);
Method class_getClassMethod(Class type, SEL selector);
const char* method_getTypeEncoding(Method method);
SEL sel_registerName(const char* name);

Class objc_allocateClassPair(Class superclass, const char* name, std::size_t extraBytes);
void objc_registerClassPair(Class type);
BOOL class_addMethod(Class type, SEL selector, IMP implementation, const char* types);

// Only a Mac's runtime has these; see RuntimeSeam.h.
void* objc_autoreleasePoolPush();
void objc_autoreleasePoolPop(void* pool);
void objc_msgSend();
void objc_msgSend_stret();
void objc_msgSend_fpret();

} // extern "C"

} // namespace velmora::macos
