#pragma once

#include "support/Duration.h"
#include "system/simulated/SimulatedDisplays.h"

#include <vector>

namespace velmora {

class MainLoop;
class SimulatedMac;

/// The window server's part in the program's work: when the displays have changed, the program
/// hears of it through the screen-parameters notification once it is idle again. Main thread.
class SimulatedWindowServer {
public:
    SimulatedWindowServer(MainLoop& loop, SimulatedMac& mac);

    /// Runs what is due and reports each change of the displays, until nothing changes any more.
    /// The program's answer to a change may change them again, as when a temporary display goes;
    /// but not for ever.
    void settle();
    /// Lets `duration` pass on the manual clock in short steps, settling after each, so that the
    /// program hears of a change of the displays on the way when a Mac would tell it.
    void advance(Duration duration);

private:
    MainLoop& loop_;
    SimulatedMac& mac_;
    std::vector<SimulatedDisplay> known_;
};

} // namespace velmora
