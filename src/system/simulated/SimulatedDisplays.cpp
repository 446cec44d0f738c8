/*
 * Keeps the displays in one list, in the order in which they came, and answers each question from
 * it. Which display is main is not stored: it is the one at (0, 0) that mirrors nothing, so
 * removals and configurations end by shifting the whole space back to such a display. A
 * configuration merely stages origins and mirrors; on completion they are tried on a copy of the
 * list, which replaces the real one if all of them can be done. One mutex guards the list, the
 * pointer, the faults and the log. The free helpers, `record` and `apply` take no lock and rely on
 * their caller holding it.
 */
#include "system/simulated/SimulatedDisplays.h"

#include "support/Text.h"
#include "system/FourCharCode.h"

#include <QUuid>

#include <algorithm>
#include <cstddef>

namespace velmora {
namespace {

using Kind = SimulatedDisplay::Kind;
using List = std::vector<SimulatedDisplay>;

// What a display gets from its kind when `add` is not told otherwise. The order of the rows below
// must follow the enumerators of `Kind`, because the lookup casts the kind to an index without a
// check.
struct KindTraits {
    const char* name;
    Size size;
    std::uint32_t modelNumber;
    const char* localizedName;
};

// Indexed by kind.
constexpr KindTraits kinds[] = {
    {"builtin", {1512, 982}, 0xA050, "Built-in Retina Display"},
    {"monitor", {1920, 1080}, 0x5B2A, "Monitor"},
    {"ipad", {1366, 1024}, fourCharCode("iPad"), "iPad"},
    {"virtual", {1920, 1080}, fourCharCode("virt"), "Virtual Display"},
};

const KindTraits& traits(Kind kind) {
    return kinds[static_cast<std::size_t>(kind)];
}

// Name-based, so that a display keeps its UUID from one run to the next.
constexpr QUuid uuidSpace(0x5f0c3a8e, 0x91d4, 0x4b7a, 0xa6, 0x2e, 0x0d, 0x73, 0xc1, 0x58, 0xe9,
                          0x44);

// The hashed name is the kind and the serial, such as "monitor 7", so equal serials of different
// kinds give different UUIDs. Changing a kind's name would change the UUIDs of its displays.
QString displayUuid(Kind kind, const QString& serial) {
    return uuidText(QUuid::createUuidV5(uuidSpace, QString("%1 %2").arg(kindName(kind), serial)));
}

QString scopeName(DisplayConfiguration::Scope scope) {
    switch (scope) {
    case DisplayConfiguration::Scope::application:
        return "application";
    case DisplayConfiguration::Scope::loginSession:
        return "loginSession";
    case DisplayConfiguration::Scope::permanent:
        return "permanent";
    }
    // Reached only by a value outside the enumerators, which is then logged as its number.
    return QString::number(static_cast<int>(scope));
}

// The result is const or not as the range is, and null for an unknown ID. Zero finds nothing,
// since IDs are given out from 1, so callers may pass a `mirrorOf` of 0. The pointer points into
// the list and does not outlast an insertion or removal.
template <typename Range>
auto* findDisplay(Range& displays, DisplayID display) {
    const auto found = std::ranges::find(displays, display, &SimulatedDisplay::id);
    return found == displays.end() ? nullptr : &*found;
}

/// The display at (0, 0) that mirrors no other; 0 for none.
DisplayID mainDisplay(const List& displays) {
    for (const SimulatedDisplay& display : displays) {
        // Mirrors share the origin of their set, so without the first test a mirror of the main
        // display could be taken for the main display itself.
        if (display.mirrorOf == 0 && display.frame.origin() == Point{}) {
            return display.id;
        }
    }
    return 0;
}

/// The main display first, the others in the order in which they came.
List mainFirst(const List& displays) {
    List ordered = displays;
    const auto main = std::ranges::find(ordered, mainDisplay(displays), &SimulatedDisplay::id);
    if (main != ordered.end()) {
        // A rotation rather than a swap keeps the others in order: 1, 2, 3 with 3 as the main
        // display becomes 3, 1, 2. With no main display the list stays as it is.
        std::rotate(ordered.begin(), main, main + 1);
    }
    return ordered;
}

/// Where a display goes that joins the others: right of the rightmost, tops aligned.
Point besideTheRightmost(const List& displays, DisplayID joining) {
    const SimulatedDisplay* rightmost = nullptr;
    for (const SimulatedDisplay& display : displays) {
        // `joining` is left out because a display that leaves a mirror set is already in the list
        // with a stale frame. With only a built-in display of 1512 by 982 at (0, 0), the next one
        // goes to (1512, 0); with nothing to stand beside, it goes to (0, 0).
        if (display.id != joining && display.mirrorOf == 0 &&
            (!rightmost || display.frame.maxX() > rightmost->frame.maxX())) {
            rightmost = &display;
        }
    }
    return rightmost ? Point{rightmost->frame.maxX(), rightmost->frame.minY()} : Point{};
}

/// Makes every mirror name the head of its mirror set. False for a set that mirrors itself.
bool flattenMirrorSets(List& displays) {
    for (SimulatedDisplay& display : displays) {
        std::size_t steps = 0;
        while (display.mirrorOf != 0) {
            const SimulatedDisplay* master = findDisplay(displays, display.mirrorOf);
            // A loop that leads back to the display itself is caught by the ID. One that it merely
            // leads into, as when 1 mirrors 2 while 2 and 3 mirror each other, never comes back to
            // 1, and the step count ends it.
            if (!master || master->id == display.id || ++steps > displays.size()) {
                return false;
            }
            if (master->mirrorOf == 0) {
                break;
            }
            // Moves one link up the chain: if 3 mirrors 2 and 2 mirrors 1, then 3 now mirrors 1,
            // and the next round finds that 1 is a head and stops.
            display.mirrorOf = master->mirrorOf;
        }
    }
    return true;
}

/// Shifts the space so that the main display is at (0, 0), as the window server does after every
/// change: the first of `candidates` that stands there, else the set of the previous main display,
/// else the first display left. Mirrors then take the origin of their set.
void normalise(List& displays, const std::vector<DisplayID>& candidates, DisplayID previousMain) {
    const SimulatedDisplay* main = nullptr;
    for (const DisplayID candidate : candidates) {
        const SimulatedDisplay* display = findDisplay(displays, candidate);
        if (display && display->mirrorOf == 0 && display->frame.origin() == Point{}) {
            main = display;
            break;
        }
    }
    if (const SimulatedDisplay* previous = findDisplay(displays, previousMain); !main && previous) {
        // If the previous main display has become a mirror, the head of its set takes over, since
        // a mirror cannot be the main display.
        main = previous->mirrorOf == 0 ? previous : findDisplay(displays, previous->mirrorOf);
    }
    if (!main) {
        const auto first = std::ranges::find(displays, DisplayID(0), &SimulatedDisplay::mirrorOf);
        main = first == displays.end() ? nullptr : &*first;
    }
    if (!main) {
        return;
    }
    // Copied before the loop, because `main` points into the list and its own frame is moved too.
    // If the main display was put at (100, 50) with a monitor at (1512, 0), the main one returns
    // to (0, 0) and the monitor ends at (1412, -50).
    const Point shift = main->frame.origin();
    for (SimulatedDisplay& display : displays) {
        display.frame.x -= shift.x;
        display.frame.y -= shift.y;
    }
    // A second pass, so that mirrors copy origins that have already been shifted. It relies on
    // `mirrorOf` naming a head: a mirror of a mirror might copy an origin that is itself about to
    // change.
    for (SimulatedDisplay& display : displays) {
        if (const SimulatedDisplay* master = findDisplay(displays, display.mirrorOf)) {
            display.frame.x = master->frame.x;
            display.frame.y = master->frame.y;
        }
    }
}

Point offsetOfMiddle(const Rect& frame) {
    return {frame.width / 2, frame.height / 2};
}

Screen screenOf(const SimulatedDisplay& display) {
    return {display.id, display.name};
}

} // namespace

QString kindName(Kind kind) {
    return traits(kind).name;
}

/// Stages its calls and hands them to the displays on completion. It must not outlive them.
class SimulatedDisplays::Configuration : public DisplayConfiguration {
public:
    // Takes no lock, because `beginConfiguration` constructs it while holding the mutex, which is
    // not recursive.
    explicit Configuration(SimulatedDisplays& displays) : displays_(displays) {}

    ~Configuration() override {
        const std::lock_guard lock(displays_.mutex_);
        if (!ended_) {
            displays_.record("abandoned");
        }
    }

    bool setOrigin(DisplayID display, std::int32_t x, std::int32_t y) override {
        const std::lock_guard lock(displays_.mutex_);
        const ConfigurationFaults& faults = displays_.faults_;
        // Refused calls count as well, and counting comes before the comparison, so the first call
        // is number 1 and a `failOriginCall` of 0 matches none.
        ++originCalls_;
        const bool accepted = !ended_ && findDisplay(displays_.displays_, display) &&
                              faults.failOriginCall != originCalls_ &&
                              faults.failOriginOf != display;
        displays_.record(QString("setOrigin %1 %2 %3").arg(display).arg(x).arg(y), accepted);
        if (accepted) {
            // Only staged: the display stays where it is until `complete`, and questions asked
            // meanwhile get the old arrangement.
            origins_.emplace_back(display, Point{double(x), double(y)});
        }
        return accepted;
    }

    bool setMirror(DisplayID display, DisplayID master) override {
        const std::lock_guard lock(displays_.mutex_);
        const List& displays = displays_.displays_;
        // A master of 0 takes the display out of its mirror set. `refuseMirroring` does not stop
        // that, whereas `failMirrorOf` refuses both directions for its display.
        const bool accepted = !ended_ && findDisplay(displays, display) &&
                              (master == 0 || findDisplay(displays, master)) && display != master &&
                              displays_.faults_.failMirrorOf != display &&
                              !(master != 0 && displays_.faults_.refuseMirroring);
        displays_.record(QString("setMirror %1 %2").arg(display).arg(master), accepted);
        if (accepted) {
            mirrors_.emplace_back(display, master);
        }
        return accepted;
    }

    void cancel() override {
        const std::lock_guard lock(displays_.mutex_);
        displays_.record("cancel", !ended_);
        ended_ = true;
    }

    bool complete(Scope scope) override {
        const std::lock_guard lock(displays_.mutex_);
        // The order matters: `apply` changes the displays, so it must run only when the
        // configuration is still open and no fault is set.
        const bool accepted =
            !ended_ && !displays_.faults_.failComplete && displays_.apply(origins_, mirrors_);
        displays_.record("complete " + scopeName(scope), accepted);
        // Ended even when refused, so a failed completion cannot be tried again, and the
        // destructor does not log it as abandoned as well.
        ended_ = true;
        return accepted;
    }

private:
    SimulatedDisplays& displays_;
    std::vector<std::pair<DisplayID, Point>> origins_;
    std::vector<std::pair<DisplayID, DisplayID>> mirrors_;
    int originCalls_ = 0;
    bool ended_ = false;
};

SimulatedDisplays::SimulatedDisplays() {
    add(Kind::builtin, "1");
}

std::vector<Screen> SimulatedDisplays::screens() const {
    const std::lock_guard lock(mutex_);
    std::vector<Screen> screens;
    for (const SimulatedDisplay& display : mainFirst(displays_)) {
        // A mirror set counts as one screen, that of its head, while `onlineDisplays` lists its
        // mirrors too.
        if (display.mirrorOf == 0) {
            screens.push_back(screenOf(display));
        }
    }
    return screens;
}

// Follows the pointer's display, which stands for the keyboard focus, and not the display at (0,
// 0) that `isMain` reports.
std::optional<Screen> SimulatedDisplays::mainScreen() const {
    const std::lock_guard lock(mutex_);
    const SimulatedDisplay* focused = findDisplay(displays_, pointerDisplay_);
    if (!focused) {
        return std::nullopt;
    }
    const SimulatedDisplay* head =
        focused->mirrorOf == 0 ? focused : findDisplay(displays_, focused->mirrorOf);
    // `head` is not null here: `apply` rejects a mirror whose master is absent, and `remove` frees
    // the mirrors of a display that goes.
    return screenOf(*head);
}

Point SimulatedDisplays::pointerLocation() const {
    const std::lock_guard lock(mutex_);
    const SimulatedDisplay* display = findDisplay(displays_, pointerDisplay_);
    return display ? Point{display->frame.x + pointerOffset_.x, display->frame.y + pointerOffset_.y}
                   : Point{};
}

std::optional<std::vector<DisplayID>>
SimulatedDisplays::onlineDisplays(std::uint32_t capacity) const {
    const std::lock_guard lock(mutex_);
    std::vector<DisplayID> online;
    for (const SimulatedDisplay& display : mainFirst(displays_)) {
        // Cuts the list at `capacity`. As the main display comes first, it is the last to be
        // dropped; a capacity of 0 gives an empty list, not `nullopt`.
        if (online.size() == capacity) {
            break;
        }
        online.push_back(display.id);
    }
    return online;
}

bool SimulatedDisplays::isActive(DisplayID display) const {
    const std::lock_guard lock(mutex_);
    const SimulatedDisplay* found = findDisplay(displays_, display);
    return found && !found->asleep;
}

bool SimulatedDisplays::isAsleep(DisplayID display) const {
    const std::lock_guard lock(mutex_);
    const SimulatedDisplay* found = findDisplay(displays_, display);
    return found && found->asleep;
}

bool SimulatedDisplays::isBuiltin(DisplayID display) const {
    const std::lock_guard lock(mutex_);
    const SimulatedDisplay* found = findDisplay(displays_, display);
    return found && found->kind == Kind::builtin;
}

bool SimulatedDisplays::isInMirrorSet(DisplayID display) const {
    const std::lock_guard lock(mutex_);
    const SimulatedDisplay* found = findDisplay(displays_, display);
    return found &&
           (found->mirrorOf != 0 ||
            std::ranges::find(displays_, display, &SimulatedDisplay::mirrorOf) != displays_.end());
}

bool SimulatedDisplays::isMain(DisplayID display) const {
    const std::lock_guard lock(mutex_);
    // `mainDisplay` returns 0 when there is none, so without the first test display 0 would count
    // as main on a Mac with no displays.
    return display != 0 && mainDisplay(displays_) == display;
}

DisplayID SimulatedDisplays::mirrorsDisplay(DisplayID display) const {
    const std::lock_guard lock(mutex_);
    const SimulatedDisplay* found = findDisplay(displays_, display);
    return found ? found->mirrorOf : 0;
}

std::uint32_t SimulatedDisplays::modelNumber(DisplayID display) const {
    const std::lock_guard lock(mutex_);
    const SimulatedDisplay* found = findDisplay(displays_, display);
    return found ? found->modelNumber : 0;
}

std::optional<QString> SimulatedDisplays::uuid(DisplayID display) const {
    const std::lock_guard lock(mutex_);
    const SimulatedDisplay* found = findDisplay(displays_, display);
    return found ? std::optional(found->uuid) : std::nullopt;
}

Rect SimulatedDisplays::bounds(DisplayID display) const {
    const std::lock_guard lock(mutex_);
    const SimulatedDisplay* found = findDisplay(displays_, display);
    return found ? found->frame : Rect{};
}

std::unique_ptr<DisplayConfiguration> SimulatedDisplays::beginConfiguration() {
    const std::lock_guard lock(mutex_);
    record("begin", !faults_.refuseBegin);
    return faults_.refuseBegin ? nullptr : std::make_unique<Configuration>(*this);
}

// Leaves the locking to the overload that it calls; locking here as well would deadlock.
DisplayID SimulatedDisplays::add(Kind kind, const QString& serial, const QString& name) {
    const KindTraits& kindTraits = traits(kind);
    return add(kind, serial, name, kindTraits.size, kindTraits.modelNumber);
}

DisplayID SimulatedDisplays::add(Kind kind, const QString& serial, const QString& name, Size size,
                                 std::uint32_t modelNumber) {
    const std::lock_guard lock(mutex_);
    const QString uuid = displayUuid(kind, serial);
    // The UUID stands for the pair of kind and serial, so comparing it finds a duplicate. This
    // comes before `nextID_` is raised, so a refused display uses up no ID.
    if (std::ranges::find(displays_, uuid, &SimulatedDisplay::uuid) != displays_.end()) {
        return 0;
    }
    const Point origin = besideTheRightmost(displays_, 0);
    displays_.push_back({
        .kind = kind,
        .serial = serial,
        .id = nextID_++,
        .uuid = uuid,
        .name = name.isEmpty() ? QString(traits(kind).localizedName) : name,
        .frame = {origin.x, origin.y, size.width, size.height},
        .modelNumber = modelNumber,
    });
    // The first display, or the first after all had gone, gets the pointer in its middle.
    if (pointerDisplay_ == 0) {
        pointerDisplay_ = displays_.back().id;
        pointerOffset_ = offsetOfMiddle(displays_.back().frame);
    }
    return displays_.back().id;
}

bool SimulatedDisplays::remove(DisplayID display) {
    const std::lock_guard lock(mutex_);
    const auto found = std::ranges::find(displays_, display, &SimulatedDisplay::id);
    if (found == displays_.end()) {
        return false;
    }
    // Both this and the copy below must be taken before the erase, which invalidates `found` and
    // may take away the main display.
    const DisplayID previousMain = mainDisplay(displays_);
    const SimulatedDisplay gone = *found;
    displays_.erase(found);

    // A mirror takes no room of its own, so that only a display that stood alone leaves a gap.
    if (gone.mirrorOf == 0) {
        for (SimulatedDisplay& other : displays_) {
            // With displays at 0, 1512 and 3432, removing the middle one, 1920 wide, moves the
            // last from 3432 to 1512. Displays that start left of the removed one's right edge
            // stay put.
            if (other.mirrorOf == 0 && other.frame.minX() >= gone.frame.maxX()) {
                other.frame.x -= gone.frame.width;
            }
        }
    }
    // Runs after the gap is closed, so that freed mirrors line up with the final positions. Each
    // is placed in turn, so a second one goes right of the first.
    for (SimulatedDisplay& other : displays_) {
        if (other.mirrorOf == gone.id) {
            other.mirrorOf = 0;
            const Point origin = besideTheRightmost(displays_, other.id);
            other.frame.x = origin.x;
            other.frame.y = origin.y;
        }
    }
    // There are no candidates here. If the main display itself has gone, its ID finds nothing and
    // the first display that is no mirror becomes the main one.
    normalise(displays_, {}, previousMain);

    // Comes after `normalise`, because the pointer moves to the new main display, which is only
    // known now.
    if (pointerDisplay_ == display) {
        const SimulatedDisplay* main = findDisplay(displays_, mainDisplay(displays_));
        pointerDisplay_ = main ? main->id : 0;
        pointerOffset_ = main ? offsetOfMiddle(main->frame) : Point{};
    }
    return true;
}

bool SimulatedDisplays::setAsleep(DisplayID display, bool asleep) {
    const std::lock_guard lock(mutex_);
    SimulatedDisplay* found = findDisplay(displays_, display);
    if (found) {
        found->asleep = asleep;
    }
    return found;
}

bool SimulatedDisplays::movePointerTo(DisplayID display) {
    const std::lock_guard lock(mutex_);
    const SimulatedDisplay* found = findDisplay(displays_, display);
    if (found) {
        pointerDisplay_ = display;
        pointerOffset_ = offsetOfMiddle(found->frame);
    }
    return found;
}

std::vector<SimulatedDisplay> SimulatedDisplays::snapshot() const {
    const std::lock_guard lock(mutex_);
    return mainFirst(displays_);
}

// Applies to configurations already begun too, since they read the faults at each call.
void SimulatedDisplays::setConfigurationFaults(const ConfigurationFaults& faults) {
    const std::lock_guard lock(mutex_);
    faults_ = faults;
}

QStringList SimulatedDisplays::configurationLog() const {
    const std::lock_guard lock(mutex_);
    return log_;
}

QStringList SimulatedDisplays::takeConfigurationLog() {
    const std::lock_guard lock(mutex_);
    // Reads and empties the log under one lock, so that no call recorded by another thread is lost
    // in between.
    return std::exchange(log_, {});
}

void SimulatedDisplays::record(const QString& call, bool accepted) {
    log_.push_back(accepted ? call : call + " failed");
}

bool SimulatedDisplays::apply(const std::vector<std::pair<DisplayID, Point>>& origins,
                              const std::vector<std::pair<DisplayID, DisplayID>>& mirrors) {
    // Worked out on a copy, so that a configuration that cannot be done changes nothing. The
    // displays may have gone since the calls were staged.
    List next = displays_;
    // Mirrors come before origins, whatever the order of the calls, so that an origin staged for a
    // display leaving its set overrides the default place given here.
    for (const auto& [display, master] : mirrors) {
        SimulatedDisplay* mirror = findDisplay(next, display);
        if (!mirror || (master != 0 && !findDisplay(next, master))) {
            return false;
        }
        const bool wasMirror = mirror->mirrorOf != 0;
        mirror->mirrorOf = master;
        // Clearing the mirror of a display that was none leaves it where it stands.
        if (master == 0 && wasMirror) {
            const Point origin = besideTheRightmost(next, display);
            mirror->frame.x = origin.x;
            mirror->frame.y = origin.y;
        }
    }
    std::vector<DisplayID> atZero;
    for (const auto& [display, origin] : origins) {
        SimulatedDisplay* moved = findDisplay(next, display);
        if (!moved) {
            return false;
        }
        moved->frame.x = origin.x;
        moved->frame.y = origin.y;
        if (origin == Point{}) {
            // Kept in the order of the calls: if several displays are put at (0, 0), `normalise`
            // tries the first one first and passes over those that are mirrors.
            atZero.push_back(display);
        }
    }
    // Checked once all mirrors are set, since a chain or loop may arise from several calls
    // together. `normalise` needs the flattened sets.
    if (!flattenMirrorSets(next)) {
        return false;
    }
    // The window server makes the display placed at (0, 0) the main one.
    normalise(next, atZero, mainDisplay(displays_));
    displays_ = std::move(next);
    return true;
}

} // namespace velmora
