/*
 * Gives the simulated Objective-C runtime the CoreGraphics classes for virtual displays, each
 * method as a handler with a type encoding. A caller fills a descriptor, makes a display object
 * from it and applies settings with modes to that object; only then does a display join
 * `SimulatedDisplays`, and it leaves again with the object. The handlers reach the faults to
 * simulate and the record of displays made through one shared state behind a mutex. Apart from
 * that, `addDeviceTree` writes the Mac's model and product name into a registry.
 */
#include "system/simulated/SimulatedVirtualDisplays.h"

#include <QByteArray>

#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace velmora {
namespace {

using Arguments = ObjectRuntime::Arguments;
using Result = SimulatedRuntime::Result;

const QString descriptorClass = QStringLiteral("CGVirtualDisplayDescriptor");
const QString modeClass = QStringLiteral("CGVirtualDisplayMode");
const QString settingsClass = QStringLiteral("CGVirtualDisplaySettings");
const QString displayClass = QStringLiteral("CGVirtualDisplay");

/// The IDs of displays that never come online lie far above those of the displays, so that they
/// name none of them.
constexpr DisplayID offlineIDBase = 0x40000000;

/// What a new settings object holds: its modes as the objects it was given.
struct SettingsObject {
    std::uint32_t hiDPI = 0;
    std::vector<ObjectRef> modes;
};

// Gives the state that an init method stored in the object. A method called on an object without
// such state raises an exception, as does one that is handed such an object as its argument.
template <typename T>
T& stateOf(const ObjectRef& object) {
    T* state = SimulatedRuntime::state<T>(object);
    if (!state) {
        throw SimulatedRuntime::Exception("not initialised");
    }
    return *state;
}

Value cString(const QString& text) {
    // The closing zero byte is part of the data: "abc" becomes four bytes.
    QByteArray bytes = text.toUtf8();
    bytes.append('\0');
    return bytes;
}

/// "setVendorID:" for "vendorID".
QString setterName(const QString& property) {
    // The property must not be empty, as its first letter is taken unchecked.
    return QString("set%1%2:").arg(property.first(1).toUpper(), property.mid(1));
}

/// A display that a display object has made: there as long as the object is.
class Presence {
public:
    Presence(DisplayID id, std::function<void()> leave) : id_(id), leave_(std::move(leave)) {}
    // A copy would run `leave_` a second time, for a display that has already left.
    Presence(const Presence&) = delete;
    Presence& operator=(const Presence&) = delete;
    ~Presence() { leave_(); }

    DisplayID id() const { return id_; }

private:
    const DisplayID id_;
    const std::function<void()> leave_;
};

/// What a display object holds: the descriptor as it was when the object was made, and the
/// display once it has taken its settings.
struct DisplayObject {
    SimulatedVirtualDisplays::Descriptor descriptor;
    // Empty until `applySettings:` succeeds. Copies of this struct share one presence, and the
    // display leaves with the last of them.
    std::shared_ptr<Presence> presence;
};

} // namespace

// The handlers hold this weakly, but the presence of each display holds it strongly, so that a
// display can still be taken away after the SimulatedVirtualDisplays is gone.
struct SimulatedVirtualDisplays::State : std::enable_shared_from_this<State> {
    State(SimulatedDisplays& displays, Architecture architecture)
        : displays(displays), architecture(architecture) {}

    // Used whenever a display joins or leaves, so it has to outlive the display objects too, not
    // just the SimulatedVirtualDisplays.
    SimulatedDisplays& displays;
    const Architecture architecture;

    // Guards the four members below. It is released before any call into `displays` or the
    // runtime.
    mutable std::mutex mutex;
    Faults faults;
    /// By class and selector, for `reencode`.
    std::map<std::pair<QString, QString>, SimulatedRuntime::Handler> handlers;
    // An entry is written when the settings are applied and erased when the display's presence
    // ends. Displays that stay offline have one too.
    std::map<DisplayID, Made> made;
    DisplayID nextOfflineID = offlineIDBase;

    // Returns a copy, so that the caller can go on reading it without the lock.
    Faults currentFaults() const {
        const std::lock_guard lock(mutex);
        return faults;
    }

    /// Makes the display with the first of the modes, once.
    bool applySettings(DisplayObject& display, const SettingsObject& settingsObject) {
        // One copy serves the whole call: a `setFaults` in between cannot make the choice of the
        // ID and the later removal disagree.
        const Faults faults = currentFaults();
        if (faults.refuseSettings) {
            return false;
        }
        Settings settings{.hiDPI = settingsObject.hiDPI};
        // A mode that was never initialised raises here, before anything has been made or
        // recorded.
        for (const ObjectRef& mode : settingsObject.modes) {
            settings.modes.push_back(stateOf<Mode>(mode));
        }
        // `join` takes the first mode unchecked, so an empty list must be refused before it.
        if (settings.modes.empty()) {
            return false;
        }
        // Applying again succeeds but changes nothing, and `made` keeps the first settings. As the
        // check comes after the others, an empty list is refused even for a display that exists.
        if (display.presence) {
            return true;
        }
        const DisplayID id = faults.staysOffline ? takeOfflineID() : join(display, settings);
        if (id == 0) {
            return false;
        }
        {
            const std::lock_guard lock(mutex);
            made[id] = {.descriptor = display.descriptor, .settings = std::move(settings)};
        }
        // Ends the display together with the display object. An ID from `takeOfflineID` was never
        // added to `displays`, so only its record is erased. `online` is fixed here, whatever the
        // faults are by the time the object goes.
        display.presence = std::make_shared<Presence>(
            id, [state = shared_from_this(), id, online = !faults.staysOffline] {
                if (online) {
                    state->displays.remove(id);
                }
                const std::lock_guard lock(state->mutex);
                state->made.erase(id);
            });
        return true;
    }

    DisplayID takeOfflineID() {
        const std::lock_guard lock(mutex);
        // The first display that stays offline gets 0x40000000, the next 0x40000001.
        return nextOfflineID++;
    }

    /// Adds the display; 0 when one with its identity is online already.
    DisplayID join(const DisplayObject& display, const Settings& settings) {
        // The vendor is written in hexadecimal and the other two in decimal: vendor 4660, product
        // 5 and serial number 7 give "1234-5-7".
        const Descriptor& descriptor = display.descriptor;
        // The system derives a display's identity from these three, as it does for a panel.
        const QString serial = QString("%1-%2-%3")
                                   .arg(descriptor.vendorID, 0, 16)
                                   .arg(descriptor.productID)
                                   .arg(descriptor.serialNum);
        // Only the first mode sets the size; its refresh rate and the further modes are merely
        // recorded in `made`.
        const Mode& mode = settings.modes.front();
        return displays.add(SimulatedDisplay::Kind::virtualDisplay, serial, descriptor.name,
                            {double(mode.width), double(mode.height)}, descriptor.productID);
    }
};

SimulatedVirtualDisplays::SimulatedVirtualDisplays(SimulatedRuntime& runtime,
                                                   SimulatedDisplays& displays,
                                                   Architecture architecture)
    : runtime_(runtime), state_(std::make_shared<State>(displays, architecture)) {
    // Comes last, because `define` needs both the runtime and the state.
    defineClasses();
}

// Registers a method whose handler first looks whether it is to raise. The faults are read at each
// call, so `setFaults` also reaches methods and objects that exist already.
void SimulatedVirtualDisplays::define(const QString& className, const QString& selector,
                                      const QString& encoding, SimulatedRuntime::Handler handler) {
    // Stays empty when there is no handler, so that the method is registered for its encoding
    // alone.
    SimulatedRuntime::Handler raising;
    if (handler) {
        // The state keeps this handler in `handlers`, so a strong pointer would form a cycle and
        // neither would ever be freed.
        raising = [state = std::weak_ptr(state_), selector, handler](const ObjectRef& self,
                                                                     const Arguments& arguments) {
            const auto shared = state.lock();
            // The class is not compared: a fault in "init" raises for descriptors and settings
            // alike.
            if (shared && shared->currentFaults().raiseIn == selector) {
                throw SimulatedRuntime::Exception(selector.toStdString());
            }
            return handler(self, arguments);
        };
    }
    {
        const std::lock_guard lock(state_->mutex);
        // Stored with the wrapper, so that a method registered again by `reencode` still raises on
        // demand. The copy has to be made before `raising` is moved away below.
        state_->handlers[{className, selector}] = raising;
    }
    runtime_.addInstanceMethod(className, selector,
                               {.encoding = encoding, .handler = std::move(raising)});
}

// Registers the same handler again under another encoding, so a method can announce a different
// signature and behave as before. The pair must have gone through `define`: for an unknown one
// `at` throws.
void SimulatedVirtualDisplays::reencode(const QString& className, const QString& selector,
                                        const QString& encoding) {
    SimulatedRuntime::Handler handler;
    {
        const std::lock_guard lock(state_->mutex);
        handler = state_->handlers.at({className, selector});
    }
    runtime_.addInstanceMethod(className, selector, {.encoding = encoding, .handler = handler});
}

void SimulatedVirtualDisplays::setFaults(Faults faults) {
    const std::lock_guard lock(state_->mutex);
    state_->faults = std::move(faults);
}

// Returns a copy, or nothing when the ID is unknown or its display object is gone.
std::optional<SimulatedVirtualDisplays::Made>
SimulatedVirtualDisplays::madeWith(DisplayID display) const {
    const std::lock_guard lock(state_->mutex);
    const auto found = state_->made.find(display);
    return found == state_->made.end() ? std::nullopt : std::optional(found->second);
}

void SimulatedVirtualDisplays::defineClasses() {
    // CoreGraphics is loaded in every application, so its classes need no library.
    for (const QString& name : {descriptorClass, modeClass, settingsClass, displayClass}) {
        runtime_.defineClass(name);
    }
    // Lets the handlers capture the runtime itself rather than `this`, which they may outlive.
    SimulatedRuntime& runtime = runtime_;

    // An encoding gives the result's type and the size of the arguments, then each argument with
    // its offset. "@16@0:8" returns an object and takes just the receiver at 0 and the selector at
    // 8; "v24@0:8@16" returns nothing and takes one object at 16. `argument` counts from the first
    // one after the selector.
    define(descriptorClass, "init", "@16@0:8", [](const ObjectRef& self, const Arguments&) {
        SimulatedRuntime::setState(self, Descriptor{});
        return Result(self);
    });
    define(descriptorClass, "queue", "@16@0:8", [](const ObjectRef& self, const Arguments&) {
        return Result(stateOf<Descriptor>(self).queue);
    });
    define(descriptorClass, "setQueue:", "v24@0:8@16",
           [](const ObjectRef& self, const Arguments& arguments) {
               stateOf<Descriptor>(self).queue =
                   SimulatedRuntime::argument<ObjectRef>(arguments, 0);
               return Result();
           });
    // The name is kept as text, so a string object is made for each call.
    define(descriptorClass, "name", "@16@0:8", [&runtime](const ObjectRef& self, const Arguments&) {
        return Result(runtime.makeString(stateOf<Descriptor>(self).name));
    });
    define(descriptorClass, "setName:", "v24@0:8@16",
           [&runtime](const ObjectRef& self, const Arguments& arguments) {
               const auto name =
                   runtime.toValue(SimulatedRuntime::argument<ObjectRef>(arguments, 0)).asString();
               // Raises before the assignment, so the old name stays.
               if (!name) {
                   throw SimulatedRuntime::Exception("not a string");
               }
               stateOf<Descriptor>(self).name = *name;
               return Result();
           });

    const std::pair<const char*, std::uint32_t Descriptor::*> numbers[] = {
        {"vendorID", &Descriptor::vendorID},
        {"productID", &Descriptor::productID},
        {"serialNum", &Descriptor::serialNum},
        {"maxPixelsWide", &Descriptor::maxPixelsWide},
        {"maxPixelsHigh", &Descriptor::maxPixelsHigh},
    };
    // Makes a getter and a setter for each row. The handlers copy `member`, as they outlive the
    // table.
    for (const auto& [property, member] : numbers) {
        define(descriptorClass, property, "I16@0:8",
               [member](const ObjectRef& self, const Arguments&) {
                   return Result(stateOf<Descriptor>(self).*member);
               });
        define(descriptorClass, setterName(property), "v20@0:8I16",
               [member](const ObjectRef& self, const Arguments& arguments) {
                   stateOf<Descriptor>(self).*member =
                       SimulatedRuntime::argument<std::uint32_t>(arguments, 0);
                   return Result();
               });
    }

    // The runtime's results hold no structures, and nothing reads these back: their getters
    // exist only for their encodings.
    define(descriptorClass, "sizeInMillimeters", "{CGSize=dd}16@0:8", nullptr);
    define(descriptorClass, "setSizeInMillimeters:", "v32@0:8{CGSize=dd}16",
           [](const ObjectRef& self, const Arguments& arguments) {
               stateOf<Descriptor>(self).sizeInMillimeters =
                   SimulatedRuntime::argument<Size>(arguments, 0);
               return Result();
           });
    const std::pair<const char*, Point Descriptor::*> points[] = {
        {"whitePoint", &Descriptor::whitePoint},
        {"redPrimary", &Descriptor::redPrimary},
        {"greenPrimary", &Descriptor::greenPrimary},
        {"bluePrimary", &Descriptor::bluePrimary},
    };
    for (const auto& [property, member] : points) {
        define(descriptorClass, property, "{CGPoint=dd}16@0:8", nullptr);
        // The point's two doubles take 16 bytes from offset 16, which makes 32 in all.
        define(descriptorClass, setterName(property), "v32@0:8{CGPoint=dd}16",
               [member](const ObjectRef& self, const Arguments& arguments) {
                   stateOf<Descriptor>(self).*member =
                       SimulatedRuntime::argument<Point>(arguments, 0);
                   return Result();
               });
    }

    // Two 32-bit numbers at 16 and 20 and a double at 24 end at 32.
    define(modeClass, "initWithWidth:height:refreshRate:", "@32@0:8I16I20d24",
           [](const ObjectRef& self, const Arguments& arguments) {
               SimulatedRuntime::setState(
                   self, Mode{
                             .width = SimulatedRuntime::argument<std::uint32_t>(arguments, 0),
                             .height = SimulatedRuntime::argument<std::uint32_t>(arguments, 1),
                             .refreshRate = SimulatedRuntime::argument<double>(arguments, 2),
                         });
               return Result(self);
           });

    // Starts without modes, so `applySettings:` answers false until `setModes:` has supplied some.
    define(settingsClass, "init", "@16@0:8", [](const ObjectRef& self, const Arguments&) {
        SimulatedRuntime::setState(self, SettingsObject{});
        return Result(self);
    });
    define(settingsClass, "hiDPI", "I16@0:8", [](const ObjectRef& self, const Arguments&) {
        return Result(stateOf<SettingsObject>(self).hiDPI);
    });
    define(settingsClass, "setHiDPI:", "v20@0:8I16",
           [](const ObjectRef& self, const Arguments& arguments) {
               stateOf<SettingsObject>(self).hiDPI =
                   SimulatedRuntime::argument<std::uint32_t>(arguments, 0);
               return Result();
           });
    define(settingsClass, "modes", "@16@0:8", [&runtime](const ObjectRef& self, const Arguments&) {
        return Result(runtime.makeArray(stateOf<SettingsObject>(self).modes));
    });
    define(settingsClass, "setModes:", "v24@0:8@16",
           [&runtime](const ObjectRef& self, const Arguments& arguments) {
               // Only the array is checked here. An element that is no initialised mode raises
               // later, in `applySettings:`.
               auto modes =
                   runtime.arrayElements(SimulatedRuntime::argument<ObjectRef>(arguments, 0));
               if (!modes) {
                   throw SimulatedRuntime::Exception("not an array");
               }
               stateOf<SettingsObject>(self).modes = std::move(*modes);
               return Result();
           });

    define(displayClass, "initWithDescriptor:", "@24@0:8@16",
           [](const ObjectRef& self, const Arguments& arguments) {
               // An uninitialised descriptor raises here, which leaves the new object without
               // state as well. No display is made yet.
               const auto& descriptor =
                   stateOf<Descriptor>(SimulatedRuntime::argument<ObjectRef>(arguments, 0));
               SimulatedRuntime::setState(self, DisplayObject{.descriptor = descriptor});
               return Result(self);
           });
    // Objective-C's BOOL is a true bool ("B") on Apple silicon and a signed char ("c") on Intel
    // Macs.
    const bool appleSilicon = state_->architecture == Architecture::appleSilicon;
    define(displayClass, "applySettings:", appleSilicon ? "B24@0:8@16" : "c24@0:8@16",
           [state = std::weak_ptr(state_)](const ObjectRef& self, const Arguments& arguments) {
               const auto shared = state.lock();
               // Read before `shared` is tested, so uninitialised settings raise even when the
               // state is gone. With valid ones the answer is then false.
               const auto& settings =
                   stateOf<SettingsObject>(SimulatedRuntime::argument<ObjectRef>(arguments, 0));
               return Result(shared &&
                             shared->applySettings(stateOf<DisplayObject>(self), settings));
           });
    define(displayClass, "displayID", "I16@0:8",
           [state = std::weak_ptr(state_)](const ObjectRef& self, const Arguments&) {
               const auto shared = state.lock();
               const auto& presence = stateOf<DisplayObject>(self).presence;
               // Zero when the state is gone, when no settings have been taken yet, or when the
               // fault asks for it. The presence is used only after these tests, as it may be
               // empty. A display that stays offline reports its own ID, not zero.
               const bool zero = !shared || !presence || shared->currentFaults().zeroDisplayID;
               return Result(zero ? DisplayID(0) : presence->id());
           });
}

// Both texts are stored as data with a closing zero byte, not as strings.
void addDeviceTree(SimulatedRegistry& registry, const SimulatedMacIdentity& identity) {
    const auto root = registry.add({
        .classes = {"IOPlatformExpertDevice", "IOService"},
        .properties = {{"model", cString(identity.model)}},
        .paths = {"IODeviceTree:/"},
    });
    // A Mac without a product name gets no product entry at all, rather than an empty one.
    if (identity.productName) {
        registry.add({
            .classes = {"IOService"},
            .properties = {{"product-name", cString(*identity.productName)}},
            .parent = root,
            .paths = {"IODeviceTree:/product"},
        });
    }
}

} // namespace velmora
