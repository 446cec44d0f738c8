#pragma once

#include "support/Geometry.h"
#include "support/Interface.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

using DisplayID = std::uint32_t;

/// An entry of the window system's screen list. A mirror set is one screen.
struct Screen {
    /// The "NSScreenNumber" of its device description; absent when missing or no number.
    std::optional<DisplayID> displayID;
    QString localizedName;
};

/// A display configuration that has been begun. It must end in `cancel()` or `complete()`.
class DisplayConfiguration : public Interface {
public:
    enum class Scope { application = 0, loginSession = 1, permanent = 2 };

    [[nodiscard]] virtual bool setOrigin(DisplayID display, std::int32_t x, std::int32_t y) = 0;
    [[nodiscard]] virtual bool setMirror(DisplayID display, DisplayID master) = 0;
    virtual void cancel() = 0;
    /// May block while the displays change.
    [[nodiscard]] virtual bool complete(Scope scope) = 0;
};

/// The displays and the pointer, all in the global display space.
class Displays : public Interface {
public:
    // Main thread only.

    virtual std::vector<Screen> screens() const = 0;
    /// The screen that has the keyboard focus.
    virtual std::optional<Screen> mainScreen() const = 0;
    virtual Point pointerLocation() const = 0;

    // From any thread.

    /// At most `capacity` of the online displays; nothing when the system reports an error.
    virtual std::optional<std::vector<DisplayID>> onlineDisplays(std::uint32_t capacity) const = 0;
    virtual bool isActive(DisplayID display) const = 0;
    virtual bool isAsleep(DisplayID display) const = 0;
    virtual bool isBuiltin(DisplayID display) const = 0;
    virtual bool isInMirrorSet(DisplayID display) const = 0;
    /// Whether it is the display at (0, 0), wherever the keyboard focus is.
    virtual bool isMain(DisplayID display) const = 0;
    /// The display that `display` mirrors; 0 for none.
    virtual DisplayID mirrorsDisplay(DisplayID display) const = 0;
    virtual std::uint32_t modelNumber(DisplayID display) const = 0;
    virtual std::optional<QString> uuid(DisplayID display) const = 0;
    virtual Rect bounds(DisplayID display) const = 0;
    /// Null when the system refuses.
    virtual std::unique_ptr<DisplayConfiguration> beginConfiguration() = 0;
};

} // namespace velmora
