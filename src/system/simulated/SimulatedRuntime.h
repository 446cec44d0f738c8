#pragma once

#include "system/ObjectRuntime.h"
#include "system/simulated/RecentRecord.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <variant>

namespace velmora {

/// The object runtime of the simulated Mac: classes defined by name, each method with its type
/// encoding and a handler, in images that may have to be loaded first. The value classes that the
/// system offers (strings, numbers, arrays, UUIDs, the main queue) are always there.
///
/// It records the messages that reach a class or an instance, so that a test can tell that nothing
/// was sent to a class that failed its check. Everything may be called from any thread.
class SimulatedRuntime : public ObjectRuntime {
public:
    /// What a method gives back: nothing, a boolean, an unsigned 32-bit integer or an object.
    using Result = std::variant<std::monostate, bool, std::uint32_t, ObjectRef>;
    /// Runs a method. `self` is the receiver: the class object for a class method.
    using Handler = std::function<Result(const ObjectRef& self, const Arguments& arguments)>;

    /// What a handler throws to stand for an exception raised inside the method.
    struct Exception : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    struct MethodDefinition {
        /// Absent when the encoding cannot be read.
        std::optional<QString> encoding;
        Handler handler;
    };

    SimulatedRuntime();
    ~SimulatedRuntime() override;

    bool loadLibrary(const QString& path) override;
    ObjectRef findClass(const char* name) override;
    ObjectRef classOf(const ObjectRef& object) override;
    bool isSubclass(const ObjectRef& type, const char* ancestor) override;
    std::optional<Method> classMethod(const ObjectRef& type, const char* selector) override;
    std::optional<Method> instanceMethod(const ObjectRef& type, const char* selector) override;
    bool respondsToSelector(const ObjectRef& object, const char* selector) override;

    bool send(const ObjectRef& receiver, const char* selector, const Arguments& arguments) override;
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

    // The simulated Mac's side.

    /// A library at `path` that `loadLibrary` can load.
    void addLibrary(const QString& path);
    /// Defines a class, or defines it anew without its methods. A class of an `image` is found
    /// only once that library is loaded. An empty superclass makes a root class.
    void defineClass(const QString& name, const QString& superclass = "NSObject",
                     const QString& image = {});
    void removeClass(const QString& name);
    void addClassMethod(const QString& className, const QString& selector, MethodDefinition method);
    void addInstanceMethod(const QString& className, const QString& selector,
                           MethodDefinition method);
    void removeInstanceMethod(const QString& className, const QString& selector);

    /// A new instance of `className` that carries `state`, as its initializer would leave it.
    ObjectRef makeInstance(const QString& className, std::any state = {});
    ObjectRef makeNumber(const Value& number);
    ObjectRef makeUuid(const QUuid& uuid);
    /// The state of an object made here; null when it has none of that type.
    template <typename T>
    static T* state(const ObjectRef& object) {
        return object ? std::any_cast<T>(&stateOf(object)) : nullptr;
    }
    /// The argument at `index` of a method's handler. A method of the system would read it as that
    /// type whatever it is; here a wrong one raises, so that no test passes by a lucky reading.
    template <typename T>
    static const T& argument(const Arguments& arguments, std::size_t index) {
        const T* value = index < arguments.size() ? std::get_if<T>(&arguments[index]) : nullptr;
        if (!value) {
            throw Exception("unexpected argument");
        }
        return *value;
    }
    /// Gives an object new state, as an initializer or a setter does.
    static void setState(const ObjectRef& object, std::any state) {
        stateOf(object) = std::move(state);
    }
    /// The name of the object's class, or of the class itself.
    static QString className(const ObjectRef& object);

    /// The messages sent lately, as "+Class selector" for a class and "-Class selector" for an
    /// instance, in order. Only the latest `RecentRecord::capacity` are kept: a program that runs
    /// all day sends a few dozen at every connection.
    QStringList messages() const;
    void clearMessages();

private:
    struct Class;
    class Object;

    static std::any& stateOf(const ObjectRef& object);
    std::shared_ptr<Class> findLoadedClass(const QString& name) const;
    std::optional<MethodDefinition> lookUp(const ObjectRef& receiver, const char* selector);
    /// Runs a method; nothing when there is none or it raised an exception.
    std::optional<Result> dispatch(const ObjectRef& receiver, const char* selector,
                                   const Arguments& arguments);

    mutable std::mutex mutex_;
    std::map<QString, std::shared_ptr<Class>> classes_;
    std::set<QString> libraries_;
    std::set<QString> loaded_;
    RecentRecord messages_;
    ObjectRef mainQueue_;
};

} // namespace velmora
