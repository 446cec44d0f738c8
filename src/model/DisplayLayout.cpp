#include "model/DisplayLayout.h"

#include "model/UIString.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace velmora {
namespace {

/// How two frames lie to each other: whether they meet at all, and the extent of what they share.
struct Contact {
    bool meet = false;
    double width = 0;
    double height = 0;

    bool overlaps() const { return meet && width > 0 && height > 0; }
    /// A shared edge of some length; a shared corner alone is not enough.
    bool touchesAlongEdge() const { return meet && !overlaps() && (width > 0 || height > 0); }
};

Contact contact(const Rect& a, const Rect& b) {
    const double left = std::max(a.minX(), b.minX());
    const double right = std::min(a.maxX(), b.maxX());
    const double top = std::max(a.minY(), b.minY());
    const double bottom = std::min(a.maxY(), b.maxY());
    if (right < left || bottom < top) {
        return {};
    }
    return {.meet = true, .width = right - left, .height = bottom - top};
}

/// The window system takes display origins as signed 32-bit integers.
bool isWholeInt32(double value) {
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    return value >= lowest && value <= highest && std::trunc(value) == value;
}

bool isAtOrigin(const DisplayLayout::Screen& screen) {
    return screen.frame.x == 0 && screen.frame.y == 0;
}

bool isSidecar(const DisplayLayout::Screen& screen) {
    return screen.id == DisplayLayout::sidecarID;
}

/// Which screens of a layout belong to a group. Layouts hold a handful of screens, so a mask keeps
/// the validity check, which runs for every drag in the editor, free of allocations; only a longer
/// list uses the heap.
class ScreenSet {
public:
    explicit ScreenSet(std::size_t count) {
        if (count > maskBits) {
            overflow_.resize(count);
        }
    }

    bool contains(std::size_t index) const {
        return overflow_.empty() ? ((mask_ >> index) & 1U) != 0 : overflow_[index];
    }

    void insert(std::size_t index) {
        if (overflow_.empty()) {
            mask_ |= std::uint64_t(1) << index;
        } else {
            overflow_[index] = true;
        }
    }

private:
    static constexpr std::size_t maskBits = 64;
    std::uint64_t mask_ = 0;
    std::vector<bool> overflow_;
};

/// Whether the screens form one group joined edge to edge, grown from the first screen.
bool isJoinedEdgeToEdge(const std::vector<DisplayLayout::Screen>& screens) {
    ScreenSet group(screens.size());
    group.insert(0);
    std::size_t members = 1;
    const auto touchesGroup = [&](std::size_t candidate) {
        for (std::size_t member = 0; member < screens.size(); ++member) {
            if (group.contains(member) &&
                contact(screens[candidate].frame, screens[member].frame).touchesAlongEdge()) {
                return true;
            }
        }
        return false;
    };
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t index = 1; index < screens.size(); ++index) {
            if (!group.contains(index) && touchesGroup(index)) {
                group.insert(index);
                ++members;
                grew = true;
            }
        }
    }
    return members == screens.size();
}

bool hasUsableFrame(const DisplayLayout::Screen& screen) {
    const Rect& frame = screen.frame;
    return frame.width > 0 && frame.height > 0 && isWholeInt32(frame.x) && isWholeInt32(frame.y);
}

bool hasDistinctIdsWithoutOverlaps(const std::vector<DisplayLayout::Screen>& screens) {
    for (std::size_t first = 0; first < screens.size(); ++first) {
        for (std::size_t second = first + 1; second < screens.size(); ++second) {
            if (screens[first].id == screens[second].id ||
                contact(screens[first].frame, screens[second].frame).overlaps()) {
                return false;
            }
        }
    }
    return true;
}

enum class Fit { placement, size };

/// Whether every screen of `saved` has a screen of `other` with its id and, depending on `fit`,
/// its frame or only its size, in lists of equal length.
bool fitsScreens(const DisplayLayout& saved, const std::optional<DisplayLayout>& other, Fit fit) {
    if (!other || saved.usesEstimatedSize || saved.screens.size() != other->screens.size()) {
        return false;
    }
    return std::ranges::all_of(saved.screens, [&](const DisplayLayout::Screen& screen) {
        return std::ranges::any_of(other->screens, [&](const DisplayLayout::Screen& counterpart) {
            return counterpart.id == screen.id &&
                   (fit == Fit::placement ? counterpart.frame == screen.frame
                                          : counterpart.frame.size() == screen.frame.size());
        });
    });
}

/// Where a frame lies on one axis.
struct Span {
    double start;
    double length;

    double end() const { return start + length; }
};

/// Where the refitted iPad of `length` starts along the shared edge: aligned with the neighbour at
/// the start or at the end as the estimate was, else about the estimate's centre.
double alongEdge(Span estimate, Span neighbour, double length) {
    if (estimate.start == neighbour.start) {
        return neighbour.start;
    }
    if (estimate.end() == neighbour.end()) {
        return neighbour.end() - length;
    }
    return std::round(estimate.start + (estimate.length - length) * 0.5);
}

/// Where the iPad of `size` goes beside `neighbour` so that it keeps the side and the alignment
/// that its estimated frame had there. Nothing unless the estimate shares an edge with it.
std::optional<Point> refittedPosition(const Rect& estimate, const Rect& neighbour, Size size) {
    const Contact shared = contact(estimate, neighbour);
    if (!shared.meet) {
        return std::nullopt;
    }
    const Span estimateX{estimate.x, estimate.width};
    const Span estimateY{estimate.y, estimate.height};
    const Span neighbourX{neighbour.x, neighbour.width};
    const Span neighbourY{neighbour.y, neighbour.height};
    if (shared.height > 0) {
        const double x =
            estimate.maxX() == neighbour.minX() ? neighbour.minX() - size.width : neighbour.maxX();
        return Point{x, alongEdge(estimateY, neighbourY, size.height)};
    }
    if (shared.width > 0) {
        const double y =
            estimate.maxY() == neighbour.minY() ? neighbour.minY() - size.height : neighbour.maxY();
        return Point{alongEdge(estimateX, neighbourX, size.width), y};
    }
    return std::nullopt;
}

// Whole numbers, which display coordinates nearly always are, are written without a fraction.
constexpr double largestExactInteger = 9007199254740992.0; // 2^53

Json numberJson(double value) {
    if (std::trunc(value) == value && std::abs(value) <= largestExactInteger) {
        return static_cast<std::int64_t>(value);
    }
    return value;
}

Json toJson(const DisplayLayout::Screen& screen) {
    const Rect& frame = screen.frame;
    Json json = Json::object();
    json["id"] = json::fromString(screen.id);
    json["name"] = json::fromString(screen.name);
    json["frame"] = Json::array({Json::array({numberJson(frame.x), numberJson(frame.y)}),
                                 Json::array({numberJson(frame.width), numberJson(frame.height)})});
    return json;
}

Json toJson(const DisplayLayout& layout) {
    Json screens = Json::array();
    for (const auto& screen : layout.screens) {
        screens.push_back(toJson(screen));
    }
    Json json = Json::object();
    json["screens"] = std::move(screens);
    json["usesEstimatedSize"] = layout.usesEstimatedSize;
    return json;
}

/// Two numbers in a two-element array.
std::optional<std::array<double, 2>> numberPair(const Json& json) {
    if (!json.is_array() || json.size() != 2) {
        return std::nullopt;
    }
    const auto first = json::number(json[0]);
    const auto second = json::number(json[1]);
    if (!first || !second) {
        return std::nullopt;
    }
    return std::array{*first, *second};
}

/// [[x, y], [width, height]]
std::optional<Rect> frameFromJson(const Json& json) {
    if (!json.is_array() || json.size() != 2) {
        return std::nullopt;
    }
    const auto origin = numberPair(json[0]);
    const auto size = numberPair(json[1]);
    if (!origin || !size) {
        return std::nullopt;
    }
    return Rect{(*origin)[0], (*origin)[1], (*size)[0], (*size)[1]};
}

/// A required member read by `reader`; nothing when it is missing or unreadable.
template <typename Reader>
auto requiredMember(const Json& object, const char* key, Reader reader)
    -> decltype(reader(object)) {
    const Json* member = json::member(object, key);
    return member ? reader(*member) : std::nullopt;
}

std::optional<DisplayLayout::Screen> screenFromJson(const Json& json) {
    auto id = requiredMember(json, "id", json::string);
    auto name = requiredMember(json, "name", json::string);
    const auto frame = requiredMember(json, "frame", frameFromJson);
    if (!id || !name || !frame) {
        return std::nullopt;
    }
    return DisplayLayout::Screen{std::move(*id), std::move(*name), *frame};
}

std::optional<DisplayLayout> layoutFromJson(const Json& json) {
    const Json* screensJson = json::member(json, "screens");
    if (!screensJson || !screensJson->is_array()) {
        return std::nullopt;
    }
    DisplayLayout layout;
    for (const Json& element : *screensJson) {
        auto screen = screenFromJson(element);
        if (!screen) {
            return std::nullopt;
        }
        layout.screens.push_back(std::move(*screen));
    }
    // Layouts written before the estimate existed have no flag, and were all measured.
    if (const Json* flag = json::member(json, "usesEstimatedSize")) {
        const auto estimated = json::boolean(*flag);
        if (!estimated) {
            return std::nullopt;
        }
        layout.usesEstimatedSize = *estimated;
    }
    return layout;
}

} // namespace

bool DisplayLayout::isValid() const {
    return screens.size() >= 2 && std::ranges::any_of(screens, isSidecar) &&
           std::ranges::any_of(screens, isAtOrigin) &&
           std::ranges::all_of(screens, hasUsableFrame) && hasDistinctIdsWithoutOverlaps(screens) &&
           isJoinedEdgeToEdge(screens);
}

bool DisplayLayout::matches(const std::optional<DisplayLayout>& other) const {
    return fitsScreens(*this, other, Fit::placement);
}

bool DisplayLayout::isCompatible(const std::optional<DisplayLayout>& other) const {
    return fitsScreens(*this, other, Fit::size);
}

std::optional<DisplayLayout> DisplayLayout::adapted(const DisplayLayout& live) const {
    if (!usesEstimatedSize) {
        return std::nullopt;
    }
    const auto estimate = std::ranges::find_if(screens, isSidecar);
    const auto measured = std::ranges::find_if(live.screens, isSidecar);
    if (estimate == screens.end() || measured == live.screens.end()) {
        return std::nullopt;
    }
    const auto sidecarIndex = static_cast<std::size_t>(estimate - screens.begin());
    const Size size = measured->frame.size();
    for (const Screen& neighbour : screens) {
        if (isSidecar(neighbour)) {
            continue;
        }
        const auto position = refittedPosition(estimate->frame, neighbour.frame, size);
        if (!position) {
            continue;
        }
        DisplayLayout candidate = *this;
        candidate.screens[sidecarIndex].frame = {position->x, position->y, size.width, size.height};
        candidate.usesEstimatedSize = false;
        if (candidate.isValid() && candidate.isCompatible(live)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<QString> DisplayLayout::suggestedName() const {
    const auto sidecar = std::ranges::find_if(screens, isSidecar);
    if (sidecar == screens.end()) {
        return std::nullopt;
    }
    const Rect& ipad = sidecar->frame;
    double longestEdge = 0;
    std::optional<UIString> side;
    for (const Screen& screen : screens) {
        const Contact shared = contact(ipad, screen.frame);
        if (isSidecar(screen) || !shared.meet || shared.overlaps()) {
            continue;
        }
        if (shared.height > longestEdge) {
            side = ipad.maxX() == screen.frame.minX() ? UIString::arrangementLeft
                                                      : UIString::arrangementRight;
            longestEdge = shared.height;
        } else if (shared.width > longestEdge) {
            side = ipad.maxY() == screen.frame.minY() ? UIString::arrangementAbove
                                                      : UIString::arrangementBelow;
            longestEdge = shared.width;
        }
    }
    return side ? std::optional(localized(*side)) : std::nullopt;
}

void DisplayLayout::moveScreen(const QString& id, Point offset) {
    const auto moved = std::ranges::find(screens, id, &Screen::id);
    const auto main = std::ranges::find_if(screens, isAtOrigin);
    if (moved == screens.end() || main == screens.end()) {
        return;
    }
    const auto movedIndex = static_cast<std::size_t>(moved - screens.begin());
    const auto mainIndex = static_cast<std::size_t>(main - screens.begin());
    const Rect dragged{moved->frame.x + offset.x, moved->frame.y + offset.y, moved->frame.width,
                       moved->frame.height};

    std::vector<Screen> best = screens;
    std::vector<Screen> candidate;
    double bestDistance = std::numeric_limits<double>::infinity();
    const auto tryOrigin = [&](Point origin) {
        const double distance = std::hypot(origin.x - dragged.x, origin.y - dragged.y);
        if (!(distance < bestDistance)) {
            return;
        }
        candidate = screens;
        candidate[movedIndex].frame.x = origin.x;
        candidate[movedIndex].frame.y = origin.y;
        // The main display stays at (0, 0); when it is the one dragged, the others move instead.
        const Point shift = candidate[mainIndex].frame.origin();
        for (Screen& screen : candidate) {
            screen.frame.x -= shift.x;
            screen.frame.y -= shift.y;
        }
        if (DisplayLayout{candidate, usesEstimatedSize}.isValid()) {
            std::swap(best, candidate);
            bestDistance = distance;
        }
    };
    for (std::size_t index = 0; index < screens.size(); ++index) {
        if (index == movedIndex) {
            continue;
        }
        const Rect target = screens[index].frame;
        const double x = snapCoordinate(dragged.x, dragged.width, target.minX(), target.maxX());
        const double y = snapCoordinate(dragged.y, dragged.height, target.minY(), target.maxY());
        tryOrigin({target.minX() - dragged.width, y});
        tryOrigin({target.maxX(), y});
        tryOrigin({x, target.minY() - dragged.height});
        tryOrigin({x, target.maxY()});
    }
    screens = std::move(best);
}

double DisplayLayout::snapCoordinate(double value, double length, double lower, double upper) {
    const std::array aligned{lower, (lower + upper - length) * 0.5, upper - length};
    double nearest = aligned[0];
    for (const double position : aligned) {
        if (std::abs(position - value) < std::abs(nearest - value)) {
            nearest = position;
        }
    }
    // Within 8 % of the shorter span the screen snaps into line; further away it goes where it is
    // dragged, but never so far that the two spans stop overlapping by that much.
    const double threshold = 0.08 * std::min(upper - lower, length);
    if (std::abs(nearest - value) <= threshold) {
        return std::round(nearest);
    }
    return std::round(std::min(std::max(value, lower - length + threshold), upper - threshold));
}

std::optional<DisplayLayout> DisplayLayout::appendingSidecarPlaceholder(std::vector<Screen> screens,
                                                                        const QString& name) {
    if (screens.empty()) {
        return std::nullopt;
    }
    // max_element keeps the first of equal elements.
    const Rect rightmost = std::ranges::max_element(screens, {}, [](const Screen& screen) {
                               return screen.frame.maxX();
                           })->frame;
    constexpr Size placeholderSize{1024, 768};
    screens.push_back(
        {sidecarID,
         name,
         {rightmost.maxX(), rightmost.minY(), placeholderSize.width, placeholderSize.height}});
    DisplayLayout layout{std::move(screens), true};
    return layout.isValid() ? std::optional(std::move(layout)) : std::nullopt;
}

bool DisplayArrangement::hasDuplicateName(std::span<const DisplayArrangement> arrangements) const {
    // Only letter case is ignored, as the user's language writes it (a Turkish "DIŞ" is "dış").
    // A collator would also equate full-width letters, compatibility forms such as "²" and
    // invisible characters, and so refuse names that the user sees as different.
    const QLocale locale;
    const QString folded = locale.toLower(name.trimmed());
    return std::ranges::any_of(arrangements, [&](const DisplayArrangement& other) {
        return other.id != id && locale.toLower(other.name) == folded;
    });
}

QString errorDescription(ArrangementError error) {
    switch (error) {
    case ArrangementError::incompatible:
        return localized(UIString::arrangementIncompatible);
    case ArrangementError::failed:
        return localized(UIString::arrangementFailed);
    }
    return {};
}

Json toJson(const DisplayArrangement& arrangement) {
    Json json = Json::object();
    json["id"] = json::fromUuid(arrangement.id);
    json["name"] = json::fromString(arrangement.name);
    json["layout"] = toJson(arrangement.layout);
    return json;
}

std::optional<DisplayArrangement> arrangementFromJson(const Json& json) {
    const auto id = requiredMember(json, "id", json::uuid);
    auto name = requiredMember(json, "name", json::string);
    auto layout = requiredMember(json, "layout", layoutFromJson);
    if (!id || !name || !layout) {
        return std::nullopt;
    }
    return DisplayArrangement{*id, std::move(*name), std::move(*layout)};
}

} // namespace velmora
