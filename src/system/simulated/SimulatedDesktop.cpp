/*
 * Builds the session-level services around one bundle and gathers them, together with the
 * machine-level ones of `mac`, into the `System` that a program is given.
 */
#include "system/simulated/SimulatedDesktop.h"

#include "system/simulated/SimulatedMac.h"

#include <utility>

namespace velmora {

// `bundle` the parameter has been moved from by the time the services are built, so they read
// `this->bundle`. That works because the header declares the member ahead of `codeSigning` and
// `loginItems`, and members are initialised in declaration order.
SimulatedDesktop::SimulatedDesktop(MainLoop& loop, SimulatedMac& mac, Bundle bundle)
    : loop(loop),
      mac(mac),
      bundle(std::move(bundle)),
      files(mac),
      codeSigning(this->bundle.path()),
      loginItems(mac.homeDirectory(), this->bundle.identifier()) {}

System SimulatedDesktop::systemFor(Application& process, ObjectRuntime& runtime) {
    return System{
        .loop = loop,
        .bundle = bundle,
        .userDefaults = mac.userDefaults(),
        .displays = mac.displays(),
        .registry = mac.registry(),
        .hid = mac.hid(),
        .power = mac.power(),
        .networkStore = mac.networkStore(),
        .runtime = runtime,
        .notifications = mac.notifications(),
        .session = mac.session(),
        .application = process,
        .workspace = workspace,
        .files = files,
        .codeSigning = codeSigning,
        .loginItem = loginItems,
        .updater = updater,
        .statusBar = statusBar,
        .overlayPanels = mac.overlayPanels(),
        .windowTraits = mac.windowTraits(),
    };
}

} // namespace velmora
