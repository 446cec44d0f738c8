/*
 * Builds the simulated system, the stored settings and the coordinators that the settings tests
 * share. `services()` gives the part that can be withdrawn or replaced, and `context()` the part
 * that a window keeps for its whole life. Both hand out pointers or references to members, so the
 * fixture must outlive the views and controllers made from it. Time passes only when a test
 * advances or settles `loop`.
 */
#pragma once

#include "coordinator/AutoConnectCoordinator.h"
#include "harness/MemorySettings.h"
#include "harness/Testing.h"
#include "model/ConfigurationStore.h"
#include "model/MenuBarSettings.h"
#include "model/PairedDevice.h"
#include "model/PowerSettings.h"
#include "platform/LoginItemController.h"
#include "platform/SidecarClient.h"
#include "platform/USBNames.h"
#include "settings/SettingsView.h"
#include "support/MainLoop.h"
#include "system/Bundle.h"
#include "system/simulated/SimulatedApplication.h"
#include "system/simulated/SimulatedLoginItemService.h"
#include "system/simulated/SimulatedMac.h"
#include "system/simulated/SimulatedUpdater.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace velmora {

/// What the settings window works with, on a simulated Mac on the manual clock: the system's
/// services, and a coordinator with the two settings objects that make up the panes' services.
/// The settings and the window's frame are kept in memory, so that a test sees every write.
struct SettingsFixture {
    // Runs after the member initialisers, so the null default of `coordinator` does not overwrite
    // the result.
    SettingsFixture() { coordinator = makeCoordinator(); }

    ~SettingsFixture() {
        // Every coordinator is stopped and the loop settled while all members still exist, so that
        // work already queued does not run against destroyed ones.
        for (const auto& made : coordinators) {
            made->stop();
        }
        loop.settle();
    }

    /// A coordinator of its own, over the same Mac, knowing `paired`.
    AutoConnectCoordinator* makeCoordinator(const std::vector<PairedDevice>& paired = {}) {
        // The store is shared, so this replaces the paired devices for the earlier coordinators'
        // store too; the default argument empties the list.
        store.setPairedDevices(paired);
        coordinators.push_back(
            std::make_unique<AutoConnectCoordinator>(AutoConnectCoordinator::Collaborators{
                .loop = loop,
                .sidecar = sidecar,
                .store = store,
                .displays = mac.displays(),
                .readSessionLock = [] { return false; },
            }));
        return coordinators.back().get();
    }

    // Null picks the fixture's first coordinator; the two settings objects are the same whichever
    // coordinator is given.
    SettingsServices services(AutoConnectCoordinator* of = nullptr) {
        return {.coordinator = of ? of : coordinator,
                .powerSettings = &powerSettings,
                .menuBarSettings = &menuBarSettings};
    }

    SettingsView::Context context() {
        return {.loop = loop,
                .application = process,
                .notifications = mac.notifications(),
                .windowTraits = mac.windowTraits(),
                .userDefaults = defaults,
                .updater = updater,
                .bundle = bundle,
                .loginItemController = loginItem,
                .usbNames = usbNames};
    }

    // `device("A", 1)` gives "fingerprint-A", "sidecar-A" and the name "iPad A" with pairing order
    // 1, so distinct serials give distinct identities.
    static PairedDevice device(const QString& serial, std::int64_t order) {
        return {.usbFingerprint = "fingerprint-" + serial,
                .sidecarIdentifier = "sidecar-" + serial,
                .displayName = "iPad " + serial,
                .pairingOrder = order};
    }

    // The order of the members matters: later ones are built from earlier ones, such as `mac` from
    // `loop` and `root`, and are destroyed before them.
    QTemporaryDir root;
    MainLoop loop{MainLoop::Clock::manual};
    SimulatedMac mac{loop, root.path()};
    SimulatedApplication process{"Velmora"};
    SimulatedUpdater updater;
    SimulatedLoginItemService loginItems;
    const Bundle bundle{VELMORA_BUNDLE};
    const USBNames usbNames{bundle};
    // One store in memory lies behind the login item, the configuration and both settings objects,
    // so a value written through one of them is visible to the rest.
    MemorySettings defaults;
    LoginItemController loginItem{loginItems, defaults};
    ConfigurationStore store{defaults, "pairedDevices.v1", "connectionAttemptLimit"};
    SidecarClient sidecar{loop, mac.runtime()};
    PowerSettings powerSettings{defaults};
    MenuBarSettings menuBarSettings{defaults};
    // Held by pointer, so that the raw pointers handed out stay valid when the vector grows.
    std::vector<std::unique_ptr<AutoConnectCoordinator>> coordinators;
    AutoConnectCoordinator* coordinator = nullptr;
};

} // namespace velmora
