#pragma once

#include "model/DisplayLayout.h"
#include "support/MainLoop.h"
#include "system/Displays.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace velmora {

/// Display ID to the origin that display is to have.
using DisplayOrigins = std::map<DisplayID, Point>;
/// The end of an arrangement's application on the main thread: nothing when it succeeded.
using ArrangementCompletion = std::function<void(std::optional<ArrangementError>)>;
/// Moves displays to new origins, and then calls the completion on the main thread.
using ApplyOrigins = std::function<void(const DisplayOrigins&, ArrangementCompletion)>;

/// A snapshot of the connected displays as a layout, with the means to move them. It is a value:
/// it does not follow the displays when they change, so callers take a new one when they need it.
struct DisplaySession {
    /// The live displays in the window system's order, the iPad's as "sidecar".
    DisplayLayout layout;
    /// The display behind each screen id of `layout`.
    std::map<QString, DisplayID> displayIDs;
    /// `configureOrigins` for every session that `current` makes; a caller may put its own here.
    ApplyOrigins applyOrigins;

    /// The displays as they stand now, the one with `sidecarDisplayID` named "sidecar". Nothing
    /// when a screen has no display ID or UUID, or is inactive or mirrored. The layout is not
    /// checked, and `applyOrigins` moves the displays through `displays` and `loop`, which must
    /// outlive the session.
    static std::optional<DisplaySession> current(Displays& displays, MainLoop& loop,
                                                 std::optional<DisplayID> sidecarDisplayID);

    /// Places the displays as `saved` says. Fails with `incompatible` when it is not a valid layout
    /// of these very displays, and otherwise as `applyOrigins` does. When there is nothing to do or
    /// to try, `completion` runs before this returns.
    void apply(const DisplayLayout& saved, ArrangementCompletion completion) const;

    /// Sets all the origins in one display configuration for the login session, on a background
    /// job; any refusal is `failed`, and a refused origin cancels the whole configuration.
    static void configureOrigins(Displays& displays, MainLoop& loop, DisplayOrigins origins,
                                 ArrangementCompletion completion);
};

} // namespace velmora
