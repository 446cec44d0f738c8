#include "model/DisplaySession.h"

#include <algorithm>
#include <limits>

namespace velmora {
namespace {

/// The live screens and their displays, or nothing when one of them cannot be described.
std::optional<DisplaySession> readDisplays(const Displays& displays,
                                           std::optional<DisplayID> sidecarDisplayID) {
    DisplaySession session;
    for (const Screen& screen : displays.screens()) {
        if (!screen.displayID) {
            return std::nullopt;
        }
        const DisplayID display = *screen.displayID;
        // A mirror set shows one picture on several displays, which no layout can place apart.
        if (!displays.isActive(display) || displays.isInMirrorSet(display)) {
            return std::nullopt;
        }
        QString id = DisplayLayout::sidecarID;
        if (display != sidecarDisplayID) {
            const auto uuid = displays.uuid(display);
            if (!uuid || uuid->isEmpty()) {
                return std::nullopt;
            }
            id = *uuid;
        }
        session.displayIDs.insert_or_assign(id, display);
        session.layout.screens.push_back({id, screen.localizedName, displays.bounds(display)});
    }
    return session;
}

/// A valid layout's origins are whole 32-bit numbers already; clamping only keeps an origin from
/// elsewhere from overflowing the conversion.
std::int32_t toInt32(double coordinate) {
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(coordinate, lowest, highest));
}

/// Runs on the background job and touches nothing but `displays` and its own arguments.
std::optional<ArrangementError> configure(Displays& displays, const DisplayOrigins& origins) {
    const auto configuration = displays.beginConfiguration();
    if (!configuration) {
        return ArrangementError::failed;
    }
    for (const auto& [display, origin] : origins) {
        if (!configuration->setOrigin(display, toInt32(origin.x), toInt32(origin.y))) {
            configuration->cancel();
            return ArrangementError::failed;
        }
    }
    // The placement lasts until the user logs out and never becomes the permanent one.
    if (!configuration->complete(DisplayConfiguration::Scope::loginSession)) {
        return ArrangementError::failed;
    }
    return std::nullopt;
}

} // namespace

std::optional<DisplaySession> DisplaySession::current(Displays& displays, MainLoop& loop,
                                                      std::optional<DisplayID> sidecarDisplayID) {
    auto session = readDisplays(displays, sidecarDisplayID);
    if (session) {
        session->applyOrigins = [&displays, &loop](const DisplayOrigins& origins,
                                                   ArrangementCompletion completion) {
            configureOrigins(displays, loop, origins, std::move(completion));
        };
    }
    return session;
}

void DisplaySession::apply(const DisplayLayout& saved, ArrangementCompletion completion) const {
    // An estimated layout is never compatible: its iPad has no measured size yet.
    if (!saved.isValid() || !saved.isCompatible(layout)) {
        completion(ArrangementError::incompatible);
        return;
    }
    if (saved.matches(layout)) {
        completion(std::nullopt);
        return;
    }
    DisplayOrigins origins;
    for (const auto& screen : saved.screens) {
        const auto display = displayIDs.find(screen.id);
        if (display == displayIDs.end()) {
            completion(ArrangementError::incompatible);
            return;
        }
        origins.insert_or_assign(display->second, screen.frame.origin());
    }
    applyOrigins(origins, std::move(completion));
}

void DisplaySession::configureOrigins(Displays& displays, MainLoop& loop, DisplayOrigins origins,
                                      ArrangementCompletion completion) {
    loop.runInBackground(
        [&displays, origins = std::move(origins)] { return configure(displays, origins); },
        std::move(completion));
}

std::optional<DisplayLayout> DisplayLayout::estimated(const Displays& displays,
                                                      const QString& sidecarName,
                                                      std::optional<DisplayID> sidecarDisplayID) {
    auto session = readDisplays(displays, sidecarDisplayID);
    if (!session) {
        return std::nullopt;
    }
    std::erase_if(session->layout.screens,
                  [](const Screen& screen) { return screen.id == sidecarID; });
    return appendingSidecarPlaceholder(std::move(session->layout.screens), sidecarName);
}

} // namespace velmora
