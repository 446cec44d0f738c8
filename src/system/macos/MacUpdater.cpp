#include "system/macos/MacUpdater.h"

#include "support/Logger.h"
#include "support/MainLoop.h"
#include "system/macos/AutoreleasePool.h"
#include "system/macos/CallbackTarget.h"
#include "system/macos/FoundationObjects.h"
#include "system/macos/SystemErrors.h"
#include "system/macos/api/Foundation.h"

#include <QFileInfo>

#include <atomic>
#include <memory>
#include <utility>

namespace velmora::macos {
namespace {

const Logger logger("Updater");

constexpr auto frameworkName = "Sparkle.framework";
constexpr auto controllerClassName = "SPUStandardUpdaterController";
constexpr auto canCheckKey = "canCheckForUpdates";
constexpr auto automaticChecksKey = "automaticallyChecksForUpdates";

/// Loads the framework's code, which registers its classes with the runtime.
bool loadFramework(const QString& path) {
    const id bundle = send<id(id)>(classNamed("NSBundle"), "bundleWithPath:", nsString(path).get());
    if (!bundle) {
        logger.error("The update framework at %1 is no bundle", path);
        return false;
    }
    id error = nullptr;
    if (!trySend<BOOL(id*)>(bundle, "loadAndReturnError:", &error).value_or(false)) {
        logger.error("The update framework could not be loaded: %1",
                     error ? systemError(error).description : QString());
        return false;
    }
    return true;
}

ObjcRef makeController() {
    const Class type = objc_getClass(controllerClassName);
    if (!type) {
        logger.error("The update framework has no class %1", controllerClassName);
        return {};
    }
    const auto allocated = trySend<id()>(asObject(type), "alloc");
    if (!allocated || !*allocated) {
        return {};
    }
    // Started by the application, and with the framework's own user interface and no delegates.
    const auto controller = trySend<id(BOOL, id, id)>(
        *allocated, "initWithStartingUpdater:updaterDelegate:userDriverDelegate:", BOOL(false),
        nullptr, nullptr);
    return ObjcRef::adopt(controller.value_or(nullptr));
}

} // namespace

MacUpdater::MacUpdater(MainLoop& loop, const QString& frameworksDirectory) : loop_(loop) {
    const QString path = frameworksDirectory + '/' + frameworkName;
    if (!QFileInfo::exists(path)) {
        logger.notice("The bundle carries no update framework; updates are unavailable");
        return;
    }
    const AutoreleasePool pool;
    if (loadFramework(path)) {
        controller_ = makeController();
    }
}

id MacUpdater::updater() const {
    return trySend<id()>(controller_.get(), "updater").value_or(nullptr);
}

void MacUpdater::start() {
    const AutoreleasePool pool;
    trySend<void()>(controller_.get(), "startUpdater");
}

bool MacUpdater::canCheckForUpdates() const {
    const AutoreleasePool pool;
    return trySend<BOOL()>(updater(), canCheckKey).value_or(false);
}

void MacUpdater::checkForUpdates() {
    const AutoreleasePool pool;
    trySend<void(id)>(controller_.get(), "checkForUpdates:", nullptr);
}

bool MacUpdater::automaticallyChecksForUpdates() const {
    const AutoreleasePool pool;
    return trySend<BOOL()>(updater(), automaticChecksKey).value_or(false);
}

void MacUpdater::setAutomaticallyChecksForUpdates(bool enabled) {
    const AutoreleasePool pool;
    trySend<void(BOOL)>(updater(), "setAutomaticallyChecksForUpdates:", BOOL(enabled));
}

Subscription MacUpdater::observe(std::function<void()> onChange) {
    const AutoreleasePool pool;
    const ObjcRef observed = ObjcRef::retain(updater());
    if (!observed) {
        // Nothing that could change.
        return Subscription([] {});
    }
    // The framework may change a property on any thread; the change is told on the main one, and
    // not once the subscription has gone.
    auto live = std::make_shared<std::atomic<bool>>(true);
    auto target = std::make_shared<CallbackTarget>(
        [&loop = loop_, live, onChange = std::move(onChange)](id /*object*/) {
            loop.post([live, onChange] {
                if (live->load() && onChange) {
                    onChange();
                }
            });
        });
    std::vector<ObjcRef> keys{nsString(canCheckKey), nsString(automaticChecksKey)};
    for (const ObjcRef& key : keys) {
        trySend<void(id, id, unsigned long, void*)>(
            observed.get(), "addObserver:forKeyPath:options:context:", target->get(), key.get(),
            NSKeyValueObservingOptionNew, nullptr);
    }
    return Subscription([observed, target, keys, live] {
        live->store(false);
        const AutoreleasePool pool;
        for (const ObjcRef& key : keys) {
            trySend<void(id, id)>(observed.get(), "removeObserver:forKeyPath:", target->get(),
                                  key.get());
        }
    });
}

} // namespace velmora::macos
