#pragma once

#include "platform/VirtualDisplayFactory.h"
#include "support/Lifetime.h"
#include "support/Logger.h"
#include "support/MainLoop.h"
#include "system/Displays.h"
#include "system/IORegistry.h"
#include "system/ObjectRuntime.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

/// A text property of the registry entry at `path`: a text as it is, or a byte string up to its
/// first zero byte as UTF-8. Absent for anything else.
std::optional<QString> ioRegistryString(IORegistry& registry, const QString& path,
                                        const QString& key);

/// What the Mac's device tree says it is.
struct MacIdentity {
    /// "product-name" of "IODeviceTree:/product", which Apple silicon Macs have.
    std::optional<QString> productName;
    /// "model" of "IODeviceTree:/", as "Macmini9,1".
    std::optional<QString> modelIdentifier;

    /// Reads both. They never change, so the caller reads them once and keeps them.
    static MacIdentity read(IORegistry& registry);

    bool isMacMini() const;
};

/// The temporary virtual display of a Mac mini, which has no display of its own for the iPad's
/// Sidecar display to extend. It is made before the iPad connects, then mirrored with the iPad's
/// display or placed beside it, and removed as soon as a real display is online. Main thread.
class HeadlessDisplay {
public:
    using Display = VirtualDisplay;

    /// One online display.
    struct Screen {
        DisplayID displayID = 0;
        /// The display that it mirrors; 0 for none.
        DisplayID mirrorsDisplayID = 0;
        bool isIPad = false;

        bool operator==(const Screen&) const = default;
    };

    using Screens = std::optional<std::vector<Screen>>;
    /// Absent when the displays cannot be read.
    using ReadScreens = std::function<Screens()>;
    using Create = std::function<std::optional<Display>()>;
    /// Pairs the temporary display with the iPad's, and tells on the main thread whether it could.
    using Mirror = std::function<void(DisplayID temporary, DisplayID iPad,
                                      std::function<void(bool paired)> completion)>;

    /// Checked every `onlinePollInterval`, a new display is given up on after `onlinePolls`.
    static constexpr Duration onlinePollInterval = 200ms;
    static constexpr int onlinePolls = 10;
    /// A full list of online displays may have left some out, so it counts as unreadable.
    static constexpr std::uint32_t onlineDisplayCapacity = 32;

    /// Nothing on a Mac that is not a Mac mini, which never lacks a display.
    static std::shared_ptr<HeadlessDisplay> makeIfNeeded(const MacIdentity& mac, MainLoop& loop,
                                                         Displays& displays, ObjectRuntime& runtime,
                                                         VirtualDisplayOwner owner);

    HeadlessDisplay(MainLoop& loop, ReadScreens screens, Create create, Mirror mirror);

    /// Whether the connection to `target` (a Sidecar identifier) may go ahead now. False while a
    /// temporary display is being made for it: `completion` then runs once, when the display is
    /// online or the wait gave up, but only for the call that began making it.
    bool prepare(const std::optional<QString>& target, Callback completion);

    /// Pairs the temporary display with the connected iPad's display `sidecarDisplayID`, makes the
    /// temporary display when there is none, or removes it when a real display is online. The
    /// completion tells whether nothing more is to be done; when there was nothing to try, it runs
    /// before this returns.
    void configure(const QString& target, DisplayID sidecarDisplayID,
                   std::function<void(bool done)> completion);

    /// A temporary display that is ready but no longer needed: another real display is online.
    bool isRedundant() const;

    /// Removes the temporary display and stops waiting for it.
    void tearDown();

    /// Present while the temporary display exists.
    const std::optional<Display>& display() const { return display_; }
    /// The Sidecar identifier of the device it was made for.
    const std::optional<QString>& target() const { return target_; }

    /// The online displays, leaving out the system's own virtual ones. From any thread.
    static Screens onlineScreens(const Displays& displays);
    /// Mirrors the two displays, one way or else the other, and when neither will, makes the iPad
    /// the main display with the temporary one right of it. Only while they are the only displays.
    /// From any thread; it may block while the displays change.
    static bool mirrorOrArrange(Displays& displays, DisplayID temporary, DisplayID iPad);
    /// `mirrorOrArrange` on a background job.
    static void mirrorInBackground(MainLoop& loop, Displays& displays, DisplayID temporary,
                                   DisplayID iPad, std::function<void(bool paired)> completion);

private:
    bool createDisplay(const std::optional<QString>& target);
    void pollUntilOnline(int checks, Callback completion);
    /// The screen of some display other than the temporary one and the iPads.
    bool showsARealDisplay(const std::vector<Screen>& screens) const;

    const Logger logger_{"Headless"};
    MainLoop& loop_;
    const ReadScreens screens_;
    const Create create_;
    const Mirror mirror_;
    std::optional<Display> display_;
    /// The wait for a new display to come online.
    std::optional<Task> preparation_;
    bool configuring_ = false;
    std::optional<QString> target_;
    Lifetime lifetime_;
};

} // namespace velmora
