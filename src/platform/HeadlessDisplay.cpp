/*
 * Gives a Mac mini that shows no real display a temporary virtual one and pairs it with the iPad's
 * display. prepare() creates it and waits until it is online; configure() takes the iPad's display
 * ID and mirrors the two, or sets them side by side when mirroring is refused. Both give the
 * virtual display up once they see a real one. `display_` holds it and `target_` names the device
 * it was made for. The work on the display configuration uses no members, so it can run in the
 * background.
 */
#include "platform/HeadlessDisplay.h"

#include "system/FourCharCode.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace velmora {
namespace {

constexpr std::uint32_t iPadModel = fourCharCode("iPad");
/// The model of the virtual displays that the system makes for itself, which count for nothing
/// here.
constexpr std::uint32_t systemVirtualModel = fourCharCode("virt");

/// For the login session only: the pairing ends when the user logs out and is never kept.
constexpr auto configurationScope = DisplayConfiguration::Scope::loginSession;

// The result points into `screens`, so it is valid only as long as that vector lives unchanged.
const HeadlessDisplay::Screen* findScreen(const std::vector<HeadlessDisplay::Screen>& screens,
                                          DisplayID display) {
    const auto found = std::ranges::find(screens, display, &HeadlessDisplay::Screen::displayID);
    return found == screens.end() ? nullptr : &*found;
}

/// Whether the two are online and no other display is.
bool onlyTheseAreOnline(const std::vector<HeadlessDisplay::Screen>& screens, DisplayID first,
                        DisplayID second) {
    // Comparing sets leaves the order out: displays 5 and 9 match whichever is listed first, while
    // a missing one or a third one does not.
    std::set<DisplayID> online;
    for (const auto& screen : screens) {
        online.insert(screen.displayID);
    }
    return online == std::set{first, second};
}

/// Configures `mirror` to show what `master` shows. Nothing when the displays are not as the
/// pairing needs them; false when the system refused this direction, which another may still take.
std::optional<bool> tryMirror(Displays& displays, DisplayID mirror, DisplayID master) {
    // Read afresh for each attempt, since displays can come and go between the caller's look and
    // this one.
    const auto screens = HeadlessDisplay::onlineScreens(displays);
    if (!screens || !onlyTheseAreOnline(*screens, mirror, master)) {
        return std::nullopt;
    }
    // Only the two displays are left at this point, so one of them following the other, in either
    // direction, means that the pairing already stands.
    const bool alreadyMirrored = std::ranges::any_of(*screens, [&](const auto& screen) {
        return screen.mirrorsDisplayID == master || screen.mirrorsDisplayID == mirror;
    });
    if (alreadyMirrored) {
        return true;
    }
    const auto configuration = displays.beginConfiguration();
    if (!configuration) {
        return std::nullopt;
    }
    // The open configuration is given up before the answer false sends mirrorOrArrange() on to the
    // opposite direction.
    if (!configuration->setMirror(mirror, master)) {
        configuration->cancel();
        return false;
    }
    return configuration->complete(configurationScope);
}

/// The width as a whole positive number that an origin can take, or nothing.
std::optional<std::int32_t> originOffset(double width) {
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    // The condition is negated so that NaN, for which every comparison is false, is turned away
    // too. 1920 passes; 0 and 1366.5 give nothing.
    if (!(width > 0 && width <= highest) || std::trunc(width) != width) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(width);
}

/// Makes the iPad the main display, with the temporary display right of it, tops aligned.
bool arrangeSideBySide(Displays& displays, DisplayID temporary, DisplayID iPad) {
    const auto screens = HeadlessDisplay::onlineScreens(displays);
    if (!screens || !onlyTheseAreOnline(*screens, temporary, iPad)) {
        return false;
    }
    // Origins are set only for displays that stand alone, so any mirroring ends the attempt.
    const bool anyMirrored = std::ranges::any_of(
        *screens, [](const auto& screen) { return screen.mirrorsDisplayID != 0; });
    if (anyMirrored) {
        return false;
    }
    const auto width = originOffset(displays.bounds(iPad).width);
    if (!width) {
        return false;
    }
    // An iPad that is already the main display counts as arranged, and no configuration is opened.
    if (displays.isMain(iPad)) {
        return true;
    }
    const auto configuration = displays.beginConfiguration();
    if (!configuration) {
        return false;
    }
    // The main display is the one whose origin is (0, 0). With an iPad 1366 wide, the temporary
    // display starts at (1366, 0), directly at its right edge.
    if (!configuration->setOrigin(iPad, 0, 0) || !configuration->setOrigin(temporary, *width, 0)) {
        configuration->cancel();
        return false;
    }
    return configuration->complete(configurationScope);
}

} // namespace

std::optional<QString> ioRegistryString(IORegistry& registry, const QString& path,
                                        const QString& key) {
    const auto entry = registry.entryAtPath(path);
    if (!entry) {
        return std::nullopt;
    }
    const Value value = entry->property(key);
    if (const auto bytes = value.asData()) {
        // The device tree keeps its texts as C strings, with the terminating zero.
        const qsizetype end = bytes->indexOf('\0');
        return QString::fromUtf8(end < 0 ? *bytes : bytes->first(end));
    }
    return value.asString();
}

MacIdentity MacIdentity::read(IORegistry& registry) {
    return {
        .productName = ioRegistryString(registry, "IODeviceTree:/product", "product-name"),
        .modelIdentifier = ioRegistryString(registry, "IODeviceTree:/", "model"),
    };
}

bool MacIdentity::isMacMini() const {
    // Intel Macs have no product name in their device tree, only the model.
    return (productName && productName->toLower().startsWith("mac mini")) ||
           (modelIdentifier && modelIdentifier->startsWith("Macmini"));
}

// The callbacks keep references to the loop, the displays and the runtime, so these must outlive
// the returned object. The owner is moved into its callback. Other Macs get a null pointer.
std::shared_ptr<HeadlessDisplay> HeadlessDisplay::makeIfNeeded(const MacIdentity& mac,
                                                               MainLoop& loop, Displays& displays,
                                                               ObjectRuntime& runtime,
                                                               VirtualDisplayOwner owner) {
    if (!mac.isMacMini()) {
        return nullptr;
    }
    return std::make_shared<HeadlessDisplay>(
        loop, [&displays] { return onlineScreens(displays); },
        [&runtime, owner = std::move(owner)] { return createVirtualDisplay(runtime, owner); },
        [&loop, &displays](DisplayID temporary, DisplayID iPad, auto completion) {
            mirrorInBackground(loop, displays, temporary, iPad, std::move(completion));
        });
}

HeadlessDisplay::HeadlessDisplay(MainLoop& loop, ReadScreens screens, Create create, Mirror mirror)
    : loop_(loop),
      screens_(std::move(screens)),
      create_(std::move(create)),
      mirror_(std::move(mirror)) {}

// While there is no temporary display, every screen that is not an iPad's counts as real.
bool HeadlessDisplay::showsARealDisplay(const std::vector<Screen>& screens) const {
    return std::ranges::any_of(screens, [this](const Screen& screen) {
        return !screen.isIPad && (!display_ || screen.displayID != display_->displayID);
    });
}

// True lets the caller go on at once, and the completion is not called. False means that a wait
// for the new display is running.
bool HeadlessDisplay::prepare(const std::optional<QString>& target, Callback completion) {
    if (target_ && target && *target_ != *target) {
        tearDown(); // It was made for another device.
    }
    // A display made without a named device is taken over by the first target that comes along.
    if (display_ && !target_) {
        target_ = target;
    }
    const auto screens = screens_();
    // With the screens unknown, nothing is created or removed on a guess.
    if (!screens) {
        return true;
    }
    if (showsARealDisplay(*screens)) {
        tearDown();
        return true;
    }
    const bool iPadOnline = std::ranges::any_of(*screens, &Screen::isIPad);
    if (iPadOnline) {
        return true;
    }
    // The wait already running reports to the completion it was started with; this one is not
    // kept.
    if (preparation_) {
        return false;
    }
    if (display_) {
        return true;
    }
    if (!createDisplay(target)) {
        return true; // The connection goes on without one.
    }
    pollUntilOnline(0, std::move(completion));
    return false;
}

bool HeadlessDisplay::createDisplay(const std::optional<QString>& target) {
    auto created = create_();
    if (!created) {
        logger_.error("Could not create the virtual display. Continuing with native Sidecar.");
        return false;
    }
    display_ = std::move(created);
    target_ = target;
    logger_.notice("Created temporary display %1", display_->displayID);
    return true;
}

// `checks` counts the looks already taken. If `onlinePolls` were 3, the calls would carry 0, 1 and
// 2, and the third look would be the last. An empty or unreadable list leads to another look.
void HeadlessDisplay::pollUntilOnline(int checks, Callback completion) {
    // The task is ours, so it ends with this object; a teardown cancels it.
    preparation_ =
        loop_.after(onlinePollInterval, [this, checks, completion = std::move(completion)] {
            if (!display_) {
                return;
            }
            const auto screens = screens_();
            if (screens && !screens->empty()) {
                // Cleared before the completion runs, so that a prepare() called from there does
                // not find a wait still in progress.
                preparation_.reset();
                // Other screens came online without the temporary one, so it is given up. The
                // completion still runs, and the connection can go on.
                if (!findScreen(*screens, display_->displayID)) {
                    tearDown();
                }
                completion();
                return;
            }
            if (checks + 1 < onlinePolls) {
                pollUntilOnline(checks + 1, completion);
                return;
            }
            logger_.error("Virtual display did not come online");
            // Only the wait ends here. The display is kept, and a later configure() can still find
            // it online.
            preparation_.reset();
            completion();
        });
}

// Only reports and removes nothing. During the wait, or when the screens cannot be read, the
// answer is false.
bool HeadlessDisplay::isRedundant() const {
    if (!display_ || preparation_) {
        return false;
    }
    const auto screens = screens_();
    return screens && showsARealDisplay(*screens);
}

// Ends the wait along with the display. A pairing already under way is not stopped: `configuring_`
// stays set until its result arrives.
void HeadlessDisplay::tearDown() {
    preparation_.reset();
    target_.reset();
    display_.reset();
}

// The completion gets true when nothing is left to do and false when the pairing does not stand
// yet, so the caller can tell whether another call is needed.
void HeadlessDisplay::configure(const QString& target, DisplayID sidecarDisplayID,
                                std::function<void(bool done)> completion) {
    // One pairing runs at a time, and 0 is the ID of no display.
    if (configuring_ || sidecarDisplayID == 0) {
        completion(false);
        return;
    }
    const auto screens = screens_();
    if (!screens) {
        completion(false);
        return;
    }
    // Any display besides the iPad's and the temporary one is real, another iPad's included.
    for (const Screen& screen : *screens) {
        if (screen.displayID != sidecarDisplayID &&
            (!display_ || screen.displayID != display_->displayID)) {
            tearDown();
            completion(true);
            return;
        }
    }
    // The same ID on both sides would pair the display with itself.
    if (display_ && display_->displayID == sidecarDisplayID) {
        completion(false);
        return;
    }
    const Screen* iPad = findScreen(*screens, sidecarDisplayID);
    if (!iPad) {
        completion(false);
        return;
    }
    // The result is negated: a display just created gives false, as the pairing is still to come.
    // A failed creation gives true, as there is nothing to pair.
    if (!display_) {
        // The pairing follows in a later call, once the new display is online.
        completion(!createDisplay(target));
        return;
    }
    if (target_ != target) {
        completion(false);
        return;
    }
    const DisplayID temporary = display_->displayID;
    const Screen* temporaryScreen = findScreen(*screens, temporary);
    if (!temporaryScreen) {
        completion(false);
        return;
    }
    // Either direction counts, since mirrorOrArrange() may have settled on either. Repeated calls
    // therefore end here without a new configuration.
    if (temporaryScreen->mirrorsDisplayID == sidecarDisplayID ||
        iPad->mirrorsDisplayID == temporary) {
        completion(true);
        return;
    }
    // Set before the call, so that a result delivered at once is not overwritten and a second
    // configure() is turned away meanwhile.
    configuring_ = true;
    mirror_(temporary, sidecarDisplayID,
            lifetime_.guard([this, completion = std::move(completion)](bool paired) {
                if (!paired) {
                    logger_.error("Could not mirror the iPad and temporary display");
                }
                // Cleared first, so that the completion may call configure() again.
                configuring_ = false;
                completion(paired);
            }));
}

HeadlessDisplay::Screens HeadlessDisplay::onlineScreens(const Displays& displays) {
    const auto online = displays.onlineDisplays(onlineDisplayCapacity);
    // A list that fills the capacity may have been cut short, so it counts as unknown. One entry
    // fewer is the longest list accepted.
    if (!online || online->size() >= onlineDisplayCapacity) {
        return std::nullopt;
    }
    std::vector<Screen> screens;
    for (const DisplayID display : *online) {
        const std::uint32_t model = displays.modelNumber(display);
        // A built-in display is kept even if it carries this model number.
        if (model == systemVirtualModel && !displays.isBuiltin(display)) {
            continue;
        }
        screens.push_back({
            .displayID = display,
            .mirrorsDisplayID = displays.mirrorsDisplay(display),
            .isIPad = model == iPadModel,
        });
    }
    return screens;
}

bool HeadlessDisplay::mirrorOrArrange(Displays& displays, DisplayID temporary, DisplayID iPad) {
    // The temporary display as the mirror first, so that the iPad's display leads the set.
    const std::pair<DisplayID, DisplayID> directions[] = {{temporary, iPad}, {iPad, temporary}};
    for (const auto& [mirror, master] : directions) {
        // Nothing means that the displays no longer fit or no configuration could be opened, which
        // ends the whole attempt. False moves on, and two refusals lead to the side-by-side
        // arrangement.
        const auto mirrored = tryMirror(displays, mirror, master);
        if (!mirrored) {
            return false;
        }
        if (*mirrored) {
            return true;
        }
    }
    return arrangeSideBySide(displays, temporary, iPad);
}

// The IDs are copied into the task, but `displays` is held by reference and must live until the
// task is over.
void HeadlessDisplay::mirrorInBackground(MainLoop& loop, Displays& displays, DisplayID temporary,
                                         DisplayID iPad,
                                         std::function<void(bool paired)> completion) {
    loop.runInBackground(
        [&displays, temporary, iPad] { return mirrorOrArrange(displays, temporary, iPad); },
        std::move(completion));
}

} // namespace velmora
