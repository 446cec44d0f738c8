#pragma once

#include "system/simulated/MacModel.h"
#include "system/simulated/SimulatedDisplays.h"
#include "system/simulated/SimulatedHid.h"
#include "system/simulated/SimulatedLoginSession.h"
#include "system/simulated/SimulatedNetworkStore.h"
#include "system/simulated/SimulatedNotifications.h"
#include "system/simulated/SimulatedOverlayPanels.h"
#include "system/simulated/SimulatedPower.h"
#include "system/simulated/SimulatedRegistry.h"
#include "system/simulated/SimulatedRuntime.h"
#include "system/simulated/SimulatedSidecar.h"
#include "system/simulated/SimulatedUSB.h"
#include "system/simulated/SimulatedUserDefaults.h"
#include "system/simulated/SimulatedVirtualDisplays.h"
#include "system/simulated/SimulatedWindowTraits.h"

#include <QString>

namespace velmora {

class MainLoop;

/// What is fixed about the simulated Mac before it starts.
struct SimulatedMacSetup {
    MacModel model = MacModel::macBook;
    SidecarInstallation sidecar;
    /// Whether the I/O registry can report USB devices as they come and go: without, no
    /// notification port can be made.
    bool usbNotifications = true;
    SimulatedVirtualDisplays::Architecture architecture =
        SimulatedVirtualDisplays::Architecture::appleSilicon;
};

/// A Mac in memory, with a folder for its disk. It holds the state of the whole machine, which
/// its parts present through the system interfaces. The parts are declared so that each outlives
/// those that use it.
class SimulatedMac {
public:
    /// The application whose user defaults the Mac keeps.
    static constexpr auto bundleIdentifier = "app.velmora.Velmora";

    /// Lays out the disk under `root`: `Applications/`, `Volumes/` and the home `Users/me/`.
    SimulatedMac(MainLoop& loop, QString root, SimulatedMacSetup setup = {});

    const SimulatedMacSetup& setup() const { return setup_; }
    const QString& root() const { return root_; }
    QString applicationsDirectory() const;
    QString volumesDirectory() const;
    QString homeDirectory() const;

    SimulatedUserDefaults& userDefaults() { return userDefaults_; }
    SimulatedDisplays& displays() { return displays_; }
    SimulatedRegistry& registry() { return registry_; }
    SimulatedRuntime& runtime() { return runtime_; }
    SimulatedNotifications& notifications() { return notifications_; }
    SimulatedLoginSession& session() { return session_; }
    SimulatedNetworkStore& networkStore() { return networkStore_; }
    SimulatedUSB& usb() { return usb_; }
    SimulatedPower& power() { return power_; }
    SimulatedHid& hid() { return hid_; }
    SimulatedSidecar& sidecar() { return sidecar_; }
    SimulatedVirtualDisplays& virtualDisplays() { return virtualDisplays_; }
    SimulatedOverlayPanels& overlayPanels() { return overlayPanels_; }
    SimulatedWindowTraits& windowTraits() { return windowTraits_; }

private:
    const SimulatedMacSetup setup_;
    const QString root_;
    SimulatedUserDefaults userDefaults_;
    SimulatedDisplays displays_;
    SimulatedRegistry registry_;
    SimulatedRuntime runtime_;
    SimulatedNotifications notifications_;
    SimulatedLoginSession session_;
    SimulatedNetworkStore networkStore_;
    SimulatedUSB usb_;
    SimulatedPower power_;
    SimulatedHid hid_;
    SimulatedSidecar sidecar_;
    SimulatedVirtualDisplays virtualDisplays_;
    SimulatedOverlayPanels overlayPanels_;
    SimulatedWindowTraits windowTraits_;
};

} // namespace velmora
