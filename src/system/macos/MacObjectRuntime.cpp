#include "system/macos/MacObjectRuntime.h"

#include "support/Overloaded.h"
#include "system/macos/AutoreleasePool.h"
#include "system/macos/Block.h"
#include "system/macos/CFValue.h"
#include "system/macos/FoundationObjects.h"
#include "system/macos/NativeArguments.h"
#include "system/macos/Object.h"
#include "system/macos/SystemErrors.h"
#include "system/macos/api/Dispatch.h"

#include <dlfcn.h>

#include <cstring>

namespace velmora::macos {
namespace {

using NSUInteger = unsigned long;

/// An object of the runtime as the interface holds it.
class Object : public RuntimeObject {
public:
    /// Ours, released with the last reference.
    explicit Object(ObjcRef object) : owned_(std::move(object)), object_(owned_.get()) {}
    /// A class or the main queue, which live as long as the process.
    struct Lasting {};
    Object(Lasting, id object) : object_(object) {}

    id get() const { return object_; }

private:
    ObjcRef owned_;
    id object_;
};

id unwrap(const ObjectRef& object) {
    return object ? static_cast<const Object&>(*object).get() : nullptr;
}

Class classIn(const ObjectRef& type) {
    return reinterpret_cast<Class>(unwrap(type));
}

ObjectRef owned(ObjcRef object) {
    return object ? std::make_shared<Object>(std::move(object)) : nullptr;
}

ObjectRef ofClass(Class type) {
    return type ? std::make_shared<Object>(Object::Lasting(), asObject(type)) : nullptr;
}

std::optional<ObjectRuntime::Method> describe(::velmora::macos::Method method) {
    if (!method) {
        return std::nullopt;
    }
    const char* encoding = method_getTypeEncoding(method);
    return ObjectRuntime::Method{encoding ? std::optional(QString::fromUtf8(encoding))
                                          : std::nullopt};
}

/// The error object that a completion block is called with, which ought to be an NSError.
SystemError errorOf(id error) {
    return isKindOfClass(error, "NSError") ? systemError(error) : SystemError();
}

Block<void(id)> completionBlock(ObjectRuntime::CompletionBlock completion) {
    return Block<void(id)>([completion = std::move(completion)](id error) {
        // The framework calls it on a thread of its choice.
        const AutoreleasePool pool;
        completion(error ? std::optional(errorOf(error)) : std::nullopt);
    });
}

/// The arguments as the methods take them, with the blocks that they pass, which must live until
/// the message has been sent.
struct NativeArguments {
    std::vector<NativeArgument> values;
    std::vector<Block<void(id)>> blocks;
    bool complete = true;
};

NativeArguments native(const ObjectRuntime::Arguments& arguments) {
    NativeArguments result;
    for (const ObjectRuntime::Argument& argument : arguments) {
        std::visit(
            Overloaded{
                [&](const ObjectRef& object) { result.values.emplace_back(unwrap(object)); },
                [&](std::int64_t integer) { result.values.emplace_back(integer); },
                [&](std::uint32_t integer) { result.values.emplace_back(integer); },
                [&](double real) { result.values.emplace_back(real); },
                [&](Size size) { result.values.emplace_back(CGSize{size.width, size.height}); },
                [&](Point point) { result.values.emplace_back(CGPoint{point.x, point.y}); },
                [&](const ObjectRuntime::CompletionBlock& completion) {
                    result.blocks.push_back(completionBlock(completion));
                    result.complete = result.complete && result.blocks.back();
                    result.values.emplace_back(result.blocks.back().get());
                },
            },
            argument);
    }
    return result;
}

template <typename Result>
Outcome<Result> sendArguments(const ObjectRef& receiver, const char* name,
                              const ObjectRuntime::Arguments& arguments) {
    const NativeArguments natives = native(arguments);
    if (!natives.complete) {
        return Outcome<Result>();
    }
    return sendNative<Result>(unwrap(receiver), selector(name), natives.values);
}

} // namespace

bool MacObjectRuntime::loadLibrary(const QString& path) {
    // Kept open for as long as the process runs.
    return dlopen(path.toUtf8().constData(), RTLD_LAZY) != nullptr;
}

ObjectRef MacObjectRuntime::findClass(const char* name) {
    return ofClass(objc_getClass(name));
}

ObjectRef MacObjectRuntime::classOf(const ObjectRef& object) {
    return ofClass(object_getClass(unwrap(object)));
}

bool MacObjectRuntime::isSubclass(const ObjectRef& type, const char* ancestor) {
    for (Class current = classIn(type); current; current = class_getSuperclass(current)) {
        if (std::strcmp(class_getName(current), ancestor) == 0) {
            return true;
        }
    }
    return false;
}

std::optional<ObjectRuntime::Method> MacObjectRuntime::classMethod(const ObjectRef& type,
                                                                   const char* selector) {
    return describe(class_getClassMethod(classIn(type), macos::selector(selector)));
}

std::optional<ObjectRuntime::Method> MacObjectRuntime::instanceMethod(const ObjectRef& type,
                                                                      const char* selector) {
    return describe(class_getInstanceMethod(classIn(type), macos::selector(selector)));
}

bool MacObjectRuntime::respondsToSelector(const ObjectRef& object, const char* selector) {
    const AutoreleasePool pool;
    const auto responds =
        trySend<BOOL(SEL)>(unwrap(object), "respondsToSelector:", macos::selector(selector));
    return responds.value_or(BOOL()) != BOOL();
}

bool MacObjectRuntime::send(const ObjectRef& receiver, const char* selector,
                            const Arguments& arguments) {
    const AutoreleasePool pool;
    return sendArguments<void>(receiver, selector, arguments);
}

ObjectRef MacObjectRuntime::sendForObject(const ObjectRef& receiver, const char* selector,
                                          const Arguments& arguments) {
    const AutoreleasePool pool;
    const auto result = sendArguments<id>(receiver, selector, arguments);
    return result ? owned(ObjcRef::retain(*result)) : nullptr;
}

std::optional<bool> MacObjectRuntime::sendForBool(const ObjectRef& receiver, const char* selector,
                                                  const Arguments& arguments) {
    const AutoreleasePool pool;
    const auto result = sendArguments<BOOL>(receiver, selector, arguments);
    return result ? std::optional(*result != BOOL()) : std::nullopt;
}

std::optional<std::uint32_t> MacObjectRuntime::sendForUInt32(const ObjectRef& receiver,
                                                             const char* selector) {
    const AutoreleasePool pool;
    return trySend<std::uint32_t()>(unwrap(receiver), selector);
}

// The initializer consumes the allocated object and returns one that is ours, or nil after
// releasing it. One that raises leaves the object in a state that nothing can release safely.
// An initializer that cannot be sent is known before anything is allocated, so that no object is
// left that nothing would consume.
ObjectRef MacObjectRuntime::create(const ObjectRef& type, const char* initializer,
                                   const Arguments& arguments) {
    const AutoreleasePool pool;
    const NativeArguments natives = native(arguments);
    if (!natives.complete || natives.values.size() > maximumNativeArguments) {
        return nullptr;
    }
    const auto allocated = trySend<id()>(unwrap(type), "alloc");
    if (!allocated || !*allocated) {
        return nullptr;
    }
    const auto result = sendNative<id>(*allocated, selector(initializer), natives.values);
    return result ? owned(ObjcRef::adopt(*result)) : nullptr;
}

Value MacObjectRuntime::toValue(const ObjectRef& object) {
    const AutoreleasePool pool;
    return objectValue(unwrap(object));
}

std::optional<QString> MacObjectRuntime::uuidString(const ObjectRef& object) {
    const AutoreleasePool pool;
    const id uuid = unwrap(object);
    if (!isKindOfClass(uuid, "NSUUID")) {
        return std::nullopt;
    }
    return objectValue(trySend<id()>(uuid, "UUIDString").value_or(nullptr)).asString();
}

std::optional<std::vector<ObjectRef>> MacObjectRuntime::arrayElements(const ObjectRef& object) {
    const AutoreleasePool pool;
    const id array = unwrap(object);
    if (!isKindOfClass(array, "NSArray")) {
        return std::nullopt;
    }
    const NSUInteger count = macos::send<NSUInteger()>(array, "count");
    std::vector<ObjectRef> elements;
    elements.reserve(count);
    for (NSUInteger index = 0; index < count; ++index) {
        const id element = macos::send<id(NSUInteger)>(array, "objectAtIndex:", index);
        elements.push_back(owned(ObjcRef::retain(element)));
    }
    return elements;
}

ObjectRef MacObjectRuntime::makeString(const QString& string) {
    return owned(nsString(string));
}

ObjectRef MacObjectRuntime::makeArray(const std::vector<ObjectRef>& elements) {
    std::vector<id> objects;
    objects.reserve(elements.size());
    for (const ObjectRef& element : elements) {
        objects.push_back(unwrap(element));
    }
    return owned(nsArray(objects));
}

ObjectRef MacObjectRuntime::mainDispatchQueue() {
    return std::make_shared<Object>(Object::Lasting(), reinterpret_cast<id>(&_dispatch_main_q));
}

} // namespace velmora::macos
