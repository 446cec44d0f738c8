#pragma once

#include "support/Geometry.h"
#include "support/Interface.h"
#include "support/Value.h"
#include "system/SystemError.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace velmora {

/// An object or a class of the object runtime. Only the runtime that made it can look inside.
class RuntimeObject : public Interface {};

/// An owning reference; null is nil. The object is released with its last reference.
using ObjectRef = std::shared_ptr<RuntimeObject>;

/// The system's object runtime, for classes that are private and so may be missing or have changed.
/// Nothing here checks a message against its method: callers do, before they send it. Receivers
/// and classes are never null. Main thread.
class ObjectRuntime : public Interface {
public:
    struct Method {
        /// Absent when it cannot be read.
        std::optional<QString> typeEncoding;
    };

    /// A block that takes one error object or nil. It may be called on any thread, at any time.
    using CompletionBlock = std::function<void(std::optional<SystemError>)>;
    using Argument =
        std::variant<ObjectRef, std::int64_t, std::uint32_t, double, Size, Point, CompletionBlock>;
    using Arguments = std::vector<Argument>;

    /// Loads with lazy binding, for good.
    virtual bool loadLibrary(const QString& path) = 0;
    virtual ObjectRef findClass(const char* name) = 0;
    virtual ObjectRef classOf(const ObjectRef& object) = 0;
    /// Whether `type` is the class called `ancestor` or descends from it.
    virtual bool isSubclass(const ObjectRef& type, const char* ancestor) = 0;
    virtual std::optional<Method> classMethod(const ObjectRef& type, const char* selector) = 0;
    virtual std::optional<Method> instanceMethod(const ObjectRef& type, const char* selector) = 0;
    virtual bool respondsToSelector(const ObjectRef& object, const char* selector) = 0;

    // Messages, by the type that they return. An exception raised by the receiver ends there and
    // gives false, nil or nothing.

    [[nodiscard]] virtual bool send(const ObjectRef& receiver, const char* selector,
                                    const Arguments& arguments) = 0;
    virtual ObjectRef sendForObject(const ObjectRef& receiver, const char* selector,
                                    const Arguments& arguments) = 0;
    virtual std::optional<bool> sendForBool(const ObjectRef& receiver, const char* selector,
                                            const Arguments& arguments) = 0;
    virtual std::optional<std::uint32_t> sendForUInt32(const ObjectRef& receiver,
                                                       const char* selector) = 0;
    /// Allocates an instance of `type` and sends it `initializer`.
    virtual ObjectRef create(const ObjectRef& type, const char* initializer,
                             const Arguments& arguments) = 0;

    // The system's own value classes. The readers accept nil.

    /// What a string, number or other property-list object holds; absent for any other object.
    virtual Value toValue(const ObjectRef& object) = 0;
    /// The canonical upper-case text of a UUID object.
    virtual std::optional<QString> uuidString(const ObjectRef& object) = 0;
    virtual std::optional<std::vector<ObjectRef>> arrayElements(const ObjectRef& object) = 0;
    virtual ObjectRef makeString(const QString& string) = 0;
    virtual ObjectRef makeArray(const std::vector<ObjectRef>& elements) = 0;
    virtual ObjectRef mainDispatchQueue() = 0;
};

} // namespace velmora
