/*
 * Models an Objective-C style runtime with plain data: classes are looked up by name, and each
 * holds tables of handlers for its class and instance methods. The send functions and create all
 * pass through dispatch, which records the message, finds the handler along the superclass chain
 * and runs it; each sender then picks out the result type it wants. An object's content lives in a
 * std::any, and the make functions and the readers have to agree on the exact type stored there.
 * The mutex is not recursive, so handlers run without it and can call back into the runtime.
 */
#include "system/simulated/SimulatedRuntime.h"

#include "support/Text.h"

namespace velmora {

// Owned by the runtime's class map. The superclass is kept as a name and resolved at each lookup,
// so redefining a superclass takes effect for its existing subclasses.
struct SimulatedRuntime::Class {
    QString name;
    QString superclass;
    QString image;
    std::map<QString, MethodDefinition> classMethods;
    std::map<QString, MethodDefinition> instanceMethods;
    /// The class as an object, which messages to the class are sent to.
    ObjectRef object;
};

class SimulatedRuntime::Object : public RuntimeObject {
public:
    Object(const std::shared_ptr<Class>& ofClass, bool isClass, std::any state)
        : type(ofClass), isClass(isClass), state(std::move(state)) {}

    /// Weak for the class object itself, which the class owns.
    std::weak_ptr<Class> type;
    // Decides which table lookUp searches, class methods or instance methods, along the whole
    // superclass chain.
    const bool isClass;
    std::any state;
};

namespace {

// The make functions and the main queue need these names: makeInstance throws for a class that is
// not defined.
const char* const valueClasses[] = {"NSString", "NSNumber", "NSArray", "NSUUID",
                                    "OS_dispatch_queue_main"};

} // namespace

// The root class comes first, with an init that returns its receiver and that the other classes
// inherit. The main queue object comes last because its class must exist by then.
SimulatedRuntime::SimulatedRuntime() {
    defineClass("NSObject", {});
    addInstanceMethod("NSObject", "init",
                      {.encoding = "@16@0:8",
                       .handler = [](const ObjectRef& self, const Arguments&) { return self; }});
    for (const char* name : valueClasses) {
        defineClass(name);
    }
    mainQueue_ = makeInstance("OS_dispatch_queue_main");
}

SimulatedRuntime::~SimulatedRuntime() = default;

// The cast is unchecked: the object must be non-null and made by this runtime.
std::any& SimulatedRuntime::stateOf(const ObjectRef& object) {
    return static_cast<Object&>(*object).state;
}

// Gives an empty name for null and for an object whose class has been removed or redefined, as its
// weak pointer has then expired. It takes no lock, so methods that hold the mutex can call it.
QString SimulatedRuntime::className(const ObjectRef& object) {
    const auto type = object ? static_cast<Object&>(*object).type.lock() : nullptr;
    return type ? type->name : QString();
}

// Loading a library again succeeds and changes nothing; an unknown path fails and leaves the
// loaded set as it was.
bool SimulatedRuntime::loadLibrary(const QString& path) {
    const std::lock_guard lock(mutex_);
    if (!libraries_.contains(path)) {
        return false;
    }
    loaded_.insert(path);
    return true;
}

// The caller must hold the mutex. A class with an image stays hidden until that same path is in
// the loaded set, while one without an image is found at once.
std::shared_ptr<SimulatedRuntime::Class>
SimulatedRuntime::findLoadedClass(const QString& name) const {
    const auto found = classes_.find(name);
    if (found == classes_.end()) {
        return nullptr;
    }
    const auto& type = found->second;
    return type->image.isEmpty() || loaded_.contains(type->image) ? type : nullptr;
}

ObjectRef SimulatedRuntime::findClass(const char* name) {
    const std::lock_guard lock(mutex_);
    const auto type = findLoadedClass(name);
    return type ? type->object : nullptr;
}

// For a class object this returns the same object, since its type is the class that owns it.
ObjectRef SimulatedRuntime::classOf(const ObjectRef& object) {
    const auto type = static_cast<Object&>(*object).type.lock();
    return type ? type->object : nullptr;
}

// A class counts as a subclass of itself. For NSString and the ancestor NSObject, the first name
// differs, its superclass is NSObject, and the second comparison succeeds. The name is compared
// before it is looked up, so a superclass that has been removed still matches by name, but the
// walk ends there.
bool SimulatedRuntime::isSubclass(const ObjectRef& type, const char* ancestor) {
    const std::lock_guard lock(mutex_);
    for (QString name = className(type); !name.isEmpty();) {
        if (name == QLatin1String(ancestor)) {
            return true;
        }
        const auto found = classes_.find(name);
        name = found == classes_.end() ? QString() : found->second->superclass;
    }
    return false;
}

// Returns a copy of the definition, so the handler stays valid after the lock is released, even if
// the method is replaced or removed meanwhile. The nearest class wins, which is how a subclass
// overrides a method.
std::optional<SimulatedRuntime::MethodDefinition>
SimulatedRuntime::lookUp(const ObjectRef& receiver, const char* selector) {
    const std::lock_guard lock(mutex_);
    const auto& object = static_cast<Object&>(*receiver);
    for (auto type = object.type.lock(); type;) {
        const auto& methods = object.isClass ? type->classMethods : type->instanceMethods;
        const auto found = methods.find(selector);
        if (found != methods.end()) {
            return found->second;
        }
        const auto superclass = classes_.find(type->superclass);
        type = superclass == classes_.end() ? nullptr : superclass->second;
    }
    return std::nullopt;
}

// An empty optional means that there is no such method; a Method with an absent encoding means
// that it exists but its encoding cannot be read. Asking records no message.
std::optional<ObjectRuntime::Method> SimulatedRuntime::classMethod(const ObjectRef& type,
                                                                   const char* selector) {
    const auto method = lookUp(type, selector);
    return method ? std::optional(Method{method->encoding}) : std::nullopt;
}

// Passing the class object itself to lookUp would search the class methods, because the receiver's
// isClass flag selects the table.
std::optional<ObjectRuntime::Method> SimulatedRuntime::instanceMethod(const ObjectRef& type,
                                                                      const char* selector) {
    // An instance method is looked up on the class; a throwaway instance stands for it.
    const auto shape =
        std::make_shared<Object>(static_cast<Object&>(*type).type.lock(), false, std::any());
    const auto method = lookUp(shape, selector);
    return method ? std::optional(Method{method->encoding}) : std::nullopt;
}

bool SimulatedRuntime::respondsToSelector(const ObjectRef& object, const char* selector) {
    return lookUp(object, selector).has_value();
}

std::optional<SimulatedRuntime::Result> SimulatedRuntime::dispatch(const ObjectRef& receiver,
                                                                   const char* selector,
                                                                   const Arguments& arguments) {
    const auto& object = static_cast<Object&>(*receiver);
    {
        // Recorded before the lookup, so a message with an unknown selector shows up too, for
        // example as "-NSString foo". The lock ends with this block because lookUp takes it again.
        const std::lock_guard lock(mutex_);
        messages_.add(
            QString("%1%2 %3").arg(object.isClass ? "+" : "-", className(receiver), selector));
    }
    const auto method = lookUp(receiver, selector);
    if (!method || !method->handler) {
        return std::nullopt; // An unrecognised selector raises.
    }
    // Only the runtime's own Exception is turned into an empty result; anything else a handler
    // throws passes through to the caller.
    try {
        return method->handler(receiver, arguments);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// True means that the handler ran to its end, whatever it returned: a method that gives back
// nothing still counts as success.
bool SimulatedRuntime::send(const ObjectRef& receiver, const char* selector,
                            const Arguments& arguments) {
    return dispatch(receiver, selector, arguments).has_value();
}

// Null stands for a failed message, for a result of another type and for a null object alike.
ObjectRef SimulatedRuntime::sendForObject(const ObjectRef& receiver, const char* selector,
                                          const Arguments& arguments) {
    const auto result = dispatch(receiver, selector, arguments);
    const ObjectRef* object = result ? std::get_if<ObjectRef>(&*result) : nullptr;
    return object ? *object : nullptr;
}

// False is an answer from the method, whereas an empty optional means failure or a result that is
// not a boolean.
std::optional<bool> SimulatedRuntime::sendForBool(const ObjectRef& receiver, const char* selector,
                                                  const Arguments& arguments) {
    const auto result = dispatch(receiver, selector, arguments);
    const bool* boolean = result ? std::get_if<bool>(&*result) : nullptr;
    return boolean ? std::optional(*boolean) : std::nullopt;
}

// The type must match exactly: a handler that returns the boolean true yields an empty optional
// here, not 1.
std::optional<std::uint32_t> SimulatedRuntime::sendForUInt32(const ObjectRef& receiver,
                                                             const char* selector) {
    const auto result = dispatch(receiver, selector, {});
    const std::uint32_t* number = result ? std::get_if<std::uint32_t>(&*result) : nullptr;
    return number ? std::optional(*number) : std::nullopt;
}

// Allocates an instance without state and sends it the initializer, whose handler may fill it
// through setState. The caller gets what the initializer returned, so a null or failed result is
// passed on and the allocated object is dropped. Only the initializer appears among the messages.
ObjectRef SimulatedRuntime::create(const ObjectRef& type, const char* initializer,
                                   const Arguments& arguments) {
    const auto allocated =
        std::make_shared<Object>(static_cast<Object&>(*type).type.lock(), false, std::any());
    return sendForObject(allocated, initializer, arguments);
}

// Goes by the stored type and not by the class name: strings hold a QString and numbers a Value.
// Null and other objects, such as arrays and UUIDs, give an empty Value.
Value SimulatedRuntime::toValue(const ObjectRef& object) {
    if (const auto* string = state<QString>(object)) {
        return *string;
    }
    if (const auto* number = state<Value>(object)) {
        return *number;
    }
    return {};
}

std::optional<QString> SimulatedRuntime::uuidString(const ObjectRef& object) {
    const auto* uuid = state<QUuid>(object);
    return uuid ? std::optional(uuidText(*uuid)) : std::nullopt;
}

// Copies the list but shares the elements, so changing an element's state is visible through both.
std::optional<std::vector<ObjectRef>> SimulatedRuntime::arrayElements(const ObjectRef& object) {
    const auto* elements = state<std::vector<ObjectRef>>(object);
    return elements ? std::optional(*elements) : std::nullopt;
}

// The state must be stored as a QString, since state<T> finds a value only under its exact type.
ObjectRef SimulatedRuntime::makeString(const QString& string) {
    return makeInstance("NSString", string);
}

ObjectRef SimulatedRuntime::makeArray(const std::vector<ObjectRef>& elements) {
    return makeInstance("NSArray", elements);
}

ObjectRef SimulatedRuntime::makeNumber(const Value& number) {
    return makeInstance("NSNumber", number);
}

ObjectRef SimulatedRuntime::makeUuid(const QUuid& uuid) {
    return makeInstance("NSUUID", uuid);
}

// Returns the same object at every call, so callers can compare it by identity. No lock is needed
// because it is set in the constructor alone.
ObjectRef SimulatedRuntime::mainDispatchQueue() {
    return mainQueue_;
}

void SimulatedRuntime::addLibrary(const QString& path) {
    const std::lock_guard lock(mutex_);
    libraries_.insert(path);
}

void SimulatedRuntime::defineClass(const QString& name, const QString& superclass,
                                   const QString& image) {
    auto type =
        std::make_shared<Class>(Class{.name = name, .superclass = superclass, .image = image});
    // The class owns this object while the object points back weakly; a strong pointer would form
    // a cycle and keep a removed class alive.
    type->object = std::make_shared<Object>(type, true, std::any());
    const std::lock_guard lock(mutex_);
    // Replacing a class releases the old definition. Instances made from it do not follow to the
    // new one: they lose their class, and no method is found for them.
    classes_[name] = std::move(type);
}

void SimulatedRuntime::removeClass(const QString& name) {
    const std::lock_guard lock(mutex_);
    classes_.erase(name);
}

// The class must be defined, or at() throws; its library need not be loaded. An existing method
// with the same selector is replaced.
void SimulatedRuntime::addClassMethod(const QString& className, const QString& selector,
                                      MethodDefinition method) {
    const std::lock_guard lock(mutex_);
    classes_.at(className)->classMethods[selector] = std::move(method);
}

void SimulatedRuntime::addInstanceMethod(const QString& className, const QString& selector,
                                         MethodDefinition method) {
    const std::lock_guard lock(mutex_);
    classes_.at(className)->instanceMethods[selector] = std::move(method);
}

// Touches this class's own table only, so an inherited method of the same name is found
// afterwards. Removing an absent selector does nothing.
void SimulatedRuntime::removeInstanceMethod(const QString& className, const QString& selector) {
    const std::lock_guard lock(mutex_);
    classes_.at(className)->instanceMethods.erase(selector);
}

// Throws for an undefined class but ignores whether its library is loaded. No initializer runs and
// no message is recorded.
ObjectRef SimulatedRuntime::makeInstance(const QString& className, std::any state) {
    std::shared_ptr<Class> type;
    {
        const std::lock_guard lock(mutex_);
        type = classes_.at(className);
    }
    return std::make_shared<Object>(std::move(type), false, std::move(state));
}

QStringList SimulatedRuntime::messages() const {
    const std::lock_guard lock(mutex_);
    return messages_.entries();
}

void SimulatedRuntime::clearMessages() {
    const std::lock_guard lock(mutex_);
    messages_.clear();
}

} // namespace velmora
