#pragma once

#include "system/Bundle.h"
#include "system/System.h"
#include "system/simulated/SimulatedCodeSigning.h"
#include "system/simulated/SimulatedFiles.h"
#include "system/simulated/SimulatedLoginItemService.h"
#include "system/simulated/SimulatedStatusBar.h"
#include "system/simulated/SimulatedUpdater.h"
#include "system/simulated/SimulatedWorkspace.h"

namespace velmora {

class Application;
class MainLoop;
class ObjectRuntime;
class SimulatedMac;

/// The services of the simulated Mac that belong to the user's session and to the program's own
/// bundle rather than to the machine: the files as the program sees them, its code signature, the
/// workspace, the login items, the update framework and the menu bar.
struct SimulatedDesktop {
    SimulatedDesktop(MainLoop& loop, SimulatedMac& mac, Bundle bundle);

    /// All that a program running as `process`, with `runtime` as its object runtime, reaches of
    /// this Mac.
    System systemFor(Application& process, ObjectRuntime& runtime);

    MainLoop& loop;
    SimulatedMac& mac;
    const Bundle bundle;
    SimulatedFiles files;
    SimulatedCodeSigning codeSigning;
    SimulatedWorkspace workspace;
    SimulatedLoginItemService loginItems;
    SimulatedUpdater updater;
    SimulatedStatusBar statusBar;
};

} // namespace velmora
