#pragma once

#include "system/Displays.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <utility>
#include <vector>

namespace velmora {

/// A display of the simulated Mac, as the Mac itself keeps it.
struct SimulatedDisplay {
    /// A virtual display is one that a program made; no cable or panel stands behind it.
    enum class Kind { builtin, monitor, ipad, virtualDisplay };

    Kind kind = Kind::builtin;
    /// Together with the kind, what makes the display the same one at every run.
    QString serial;
    DisplayID id = 0;
    /// Derived from the kind and the serial, in the canonical upper-case form.
    QString uuid;
    QString name;
    /// In the global display space; a display that mirrors another has the origin of that one.
    Rect frame;
    bool asleep = false;
    /// The display that this one mirrors; 0 for none.
    DisplayID mirrorOf = 0;
    /// The kind's own, unless the display's maker chose another.
    std::uint32_t modelNumber = 0;

    bool operator==(const SimulatedDisplay&) const = default;
};

/// "builtin", "monitor", "ipad" or "virtual".
QString kindName(SimulatedDisplay::Kind kind);

/// Which steps of display configurations the simulated Mac refuses, from now until it is told
/// otherwise. Zero stands for none.
struct ConfigurationFaults {
    bool refuseBegin = false;
    /// Counted from 1 within each configuration.
    int failOriginCall = 0;
    DisplayID failOriginOf = 0;
    DisplayID failMirrorOf = 0;
    bool failComplete = false;
    /// Every display refuses to mirror another, as some do.
    bool refuseMirroring = false;
};

/// The displays of the simulated Mac and its pointer. It starts with the MacBook's built-in
/// display at (0, 0).
///
/// Besides answering as a Mac does, it lets displays come and go and refuses configuration steps
/// on demand, and it records every display configuration that it was asked for, one line a call:
/// "begin", "setOrigin 2 1512 0", "setMirror 2 1", "cancel", "complete loginSession", a refused
/// call with " failed" after it, and "abandoned" for a configuration dropped before its end.
///
/// Everything may be called from any thread. A configuration must end before the displays do.
class SimulatedDisplays : public Displays {
public:
    SimulatedDisplays();

    std::vector<Screen> screens() const override;
    std::optional<Screen> mainScreen() const override;
    Point pointerLocation() const override;

    std::optional<std::vector<DisplayID>> onlineDisplays(std::uint32_t capacity) const override;
    bool isActive(DisplayID display) const override;
    bool isAsleep(DisplayID display) const override;
    bool isBuiltin(DisplayID display) const override;
    bool isInMirrorSet(DisplayID display) const override;
    bool isMain(DisplayID display) const override;
    DisplayID mirrorsDisplay(DisplayID display) const override;
    std::uint32_t modelNumber(DisplayID display) const override;
    std::optional<QString> uuid(DisplayID display) const override;
    Rect bounds(DisplayID display) const override;
    std::unique_ptr<DisplayConfiguration> beginConfiguration() override;

    /// Connects a display right of the rightmost one, tops aligned, and returns its new ID. 0 when
    /// one of that kind and serial is online already. An empty name stands for the kind's own.
    DisplayID add(SimulatedDisplay::Kind kind, const QString& serial, const QString& name = {});
    /// As `add`, with the size and model number that the display's maker gave it, as a program
    /// does for a virtual display.
    DisplayID add(SimulatedDisplay::Kind kind, const QString& serial, const QString& name,
                  Size size, std::uint32_t modelNumber);
    /// Disconnects it. The displays right of it close the gap, its mirrors stand on their own and,
    /// when it was the main display, the first one left takes its place.
    bool remove(DisplayID display);
    bool setAsleep(DisplayID display, bool asleep);
    /// Puts the pointer in the middle of the display, and the keyboard focus on its screen.
    bool movePointerTo(DisplayID display);

    /// The online displays, the main one first.
    std::vector<SimulatedDisplay> snapshot() const;

    void setConfigurationFaults(const ConfigurationFaults& faults);
    QStringList configurationLog() const;
    /// The log so far, which then starts again empty.
    QStringList takeConfigurationLog();

private:
    class Configuration;

    void record(const QString& call, bool accepted = true);
    /// Applies what a configuration staged, or nothing when any of it cannot be done.
    bool apply(const std::vector<std::pair<DisplayID, Point>>& origins,
               const std::vector<std::pair<DisplayID, DisplayID>>& mirrors);

    mutable std::mutex mutex_;
    std::vector<SimulatedDisplay> displays_;
    DisplayID nextID_ = 1;
    DisplayID pointerDisplay_ = 0;
    /// From the origin of the pointer's display, so that the pointer moves along with it.
    Point pointerOffset_;
    ConfigurationFaults faults_;
    QStringList log_;
};

} // namespace velmora
