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

} // namespace

SimulatedMac::SimulatedMac(QString root)
    : root_(QDir::cleanPath(root)), userDefaults_(defaultsPath(root_)) {
    for (const QString& folder : {applicationsDirectory(), volumesDirectory(), homeDirectory()}) {
        if (!QDir().mkpath(folder)) {
            logger.error("Could not make the folder %1", folder);
        }
    }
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
