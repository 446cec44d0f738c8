/*
 * Assembles the machine from its simulated parts and gives it a disk under the root folder. The
 * constructor wires the parts that share displays, registry, runtime or main loop, then makes the
 * folders, sets the registry's fault and fills in the device tree.
 */
#include "system/simulated/SimulatedMac.h"

#include "support/Logger.h"

#include <QDir>

namespace velmora {
namespace {

const Logger logger("SimulatedMac");

QString defaultsPath(const QString& root) {
    return QString("%1/Users/me/Library/Preferences/%2.plist")
        .arg(root, SimulatedMac::bundleIdentifier);
}

/// A Mac mini has no display of its own; its first display is whatever is plugged in.
SimulatedDisplays& withoutBuiltInDisplay(SimulatedDisplays& displays, MacModel model) {
    // This runs while sidecar_ is being initialised, so the displays are gone before Sidecar and
    // the later parts receive displays_.
    if (model == MacModel::macMini) {
        for (const SimulatedDisplay& display : displays.snapshot()) {
            displays.remove(display.id);
        }
    }
    return displays;
}

} // namespace

// Members initialise in the header's order: root_ must precede userDefaults_, whose path is built
// from the cleaned root.
SimulatedMac::SimulatedMac(MainLoop& loop, QString root, SimulatedMacSetup setup)
    : setup_(setup),
      root_(QDir::cleanPath(root)),
      userDefaults_(defaultsPath(root_)),
      notifications_(loop),
      networkStore_(loop),
      usb_(registry_, setup.model),
      power_(loop, registry_, setup.model),
      hid_(loop, registry_, setup.model),
      sidecar_(loop, runtime_, withoutBuiltInDisplay(displays_, setup.model), notifications_,
               setup.sidecar),
      virtualDisplays_(runtime_, displays_, setup.architecture),
      overlayPanels_(loop, displays_),
      windowTraits_(loop) {
    // A folder that can't be made is only logged; construction goes on.
    for (const QString& folder : {applicationsDirectory(), volumesDirectory(), homeDirectory()}) {
        if (!QDir().mkpath(folder)) {
            logger.error("Could not make the folder %1", folder);
        }
    }
    if (!setup.usbNotifications) {
        registry_.setFaults({.refusePort = true});
    }
    addDeviceTree(registry_, setup.model == MacModel::macMini ? SimulatedMacIdentity::macMini()
                                                              : SimulatedMacIdentity::macBook());
}

QString SimulatedMac::applicationsDirectory() const {
    return root_ + "/Applications";
}

QString SimulatedMac::volumesDirectory() const {
    return root_ + "/Volumes";
}

QString SimulatedMac::homeDirectory() const {
    return root_ + "/Users/me";
}

} // namespace velmora
