#pragma once

#include "model/Json.h"
#include "support/Geometry.h"
#include "system/Displays.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <span>
#include <vector>

namespace velmora {

/// Where the Mac's displays and the iPad's Sidecar display lie in the global display space: points,
/// the main display at (0, 0), y downwards. Every comparison of coordinates is exact.
struct DisplayLayout {
    /// The id of the iPad's screen; every other screen is named by its display's UUID text.
    static inline const QString sidecarID = QStringLiteral("sidecar");

    struct Screen {
        QString id;
        /// The display's name when the layout was captured.
        QString name;
        Rect frame;

        bool operator==(const Screen&) const = default;
    };

    std::vector<Screen> screens;
    /// The iPad's frame is a 1024 x 768 placeholder, made while it was not connected.
    bool usesEstimatedSize = false;

    /// At least two screens with distinct ids, one of them the iPad's and one at (0, 0), whole
    /// 32-bit origins, positive sizes, no overlaps, and all joined edge to edge.
    bool isValid() const;
    /// Whether this saved layout is exactly the placement of `other`. An estimated one never is.
    bool matches(const std::optional<DisplayLayout>& other) const;
    /// Whether this saved layout can be applied to the displays of `other` by moving origins.
    bool isCompatible(const std::optional<DisplayLayout>& other) const;
    /// This estimated layout with the iPad refitted to its measured size in `live`, next to the
    /// first neighbour where that gives a valid layout of the live displays.
    std::optional<DisplayLayout> adapted(const DisplayLayout& live) const;
    /// A name that says on which side of the Mac's displays the iPad sits.
    std::optional<QString> suggestedName() const;
    /// Drags one screen by `offset` and snaps it beside another, keeping the layout valid and the
    /// main display at (0, 0). Leaves the layout alone when that cannot be done.
    void moveScreen(const QString& id, Point offset);

    /// One axis of a dragged screen of `length` against the span [lower, upper] of a neighbour.
    static double snapCoordinate(double value, double length, double lower, double upper);

    /// The live Mac displays with a 1024 x 768 placeholder for the iPad right of them, to capture
    /// an arrangement while the iPad is not connected. Its own screen, when it is among the live
    /// ones, is left out first. Nothing when the displays cannot be read or give no valid layout.
    static std::optional<DisplayLayout> estimated(const Displays& displays,
                                                  const QString& sidecarName,
                                                  std::optional<DisplayID> sidecarDisplayID);
    /// `screens` followed by the iPad's placeholder, right of the rightmost screen with the top
    /// edges aligned. Nothing unless that gives a valid layout.
    static std::optional<DisplayLayout> appendingSidecarPlaceholder(std::vector<Screen> screens,
                                                                    const QString& name);

    bool operator==(const DisplayLayout&) const = default;
};

/// A saved, named layout of one paired device.
struct DisplayArrangement {
    QUuid id;
    QString name;
    DisplayLayout layout;

    /// Whether another arrangement of `arrangements` already has this name, trimmed and compared
    /// without regard to case in the user's locale.
    bool hasDuplicateName(std::span<const DisplayArrangement> arrangements) const;

    bool operator==(const DisplayArrangement&) const = default;
};

enum class ArrangementError {
    /// The layout does not fit the connected displays.
    incompatible,
    /// The window system refused the display configuration.
    failed,
};

QString errorDescription(ArrangementError error);

/// The object form inside a paired device's "arrangements".
Json toJson(const DisplayArrangement& arrangement);
/// Nothing when the object is unreadable. Validity is not checked here.
std::optional<DisplayArrangement> arrangementFromJson(const Json& json);

} // namespace velmora
