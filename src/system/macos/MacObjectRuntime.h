#pragma once

#include "system/ObjectRuntime.h"

namespace velmora::macos {

/// The system's object runtime. Every message goes to a private class that may raise, so each is
/// sent inside an autorelease pool and the exceptions it raises end there. A message takes at most
/// three arguments, as the methods of the private classes do; one with more is not sent.
class MacObjectRuntime : public ObjectRuntime {
public:
    bool loadLibrary(const QString& path) override;
    ObjectRef findClass(const char* name) override;
    ObjectRef classOf(const ObjectRef& object) override;
    bool isSubclass(const ObjectRef& type, const char* ancestor) override;
    std::optional<Method> classMethod(const ObjectRef& type, const char* selector) override;
    std::optional<Method> instanceMethod(const ObjectRef& type, const char* selector) override;
    bool respondsToSelector(const ObjectRef& object, const char* selector) override;

    [[nodiscard]] bool send(const ObjectRef& receiver, const char* selector,
                            const Arguments& arguments) override;
    ObjectRef sendForObject(const ObjectRef& receiver, const char* selector,
                            const Arguments& arguments) override;
    std::optional<bool> sendForBool(const ObjectRef& receiver, const char* selector,
                                    const Arguments& arguments) override;
    std::optional<std::uint32_t> sendForUInt32(const ObjectRef& receiver,
                                               const char* selector) override;
    ObjectRef create(const ObjectRef& type, const char* initializer,
                     const Arguments& arguments) override;

    Value toValue(const ObjectRef& object) override;
    std::optional<QString> uuidString(const ObjectRef& object) override;
    std::optional<std::vector<ObjectRef>> arrayElements(const ObjectRef& object) override;
    ObjectRef makeString(const QString& string) override;
    ObjectRef makeArray(const std::vector<ObjectRef>& elements) override;
    ObjectRef mainDispatchQueue() override;
};

} // namespace velmora::macos
