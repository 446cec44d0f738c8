#pragma once

#include "system/simulated/SimulatedDisplays.h"
#include "system/simulated/SimulatedRegistry.h"
#include "system/simulated/SimulatedUserDefaults.h"

#include <QString>

namespace velmora {

/// A Mac in memory, with a folder for its disk. It holds the state of the whole machine, which
/// its parts present through the system interfaces.
class SimulatedMac {
public:
    /// The application whose user defaults the Mac keeps.
    static constexpr auto bundleIdentifier = "app.velmora.Velmora";

    /// Lays out the disk under `root`: `Applications/`, `Volumes/` and the home `Users/me/`.
    explicit SimulatedMac(QString root);

    const QString& root() const { return root_; }
    QString applicationsDirectory() const;
    QString volumesDirectory() const;
    QString homeDirectory() const;

    SimulatedUserDefaults& userDefaults() { return userDefaults_; }
    SimulatedDisplays& displays() { return displays_; }
    SimulatedRegistry& registry() { return registry_; }

private:
    QString root_;
    SimulatedUserDefaults userDefaults_;
    SimulatedDisplays displays_;
    SimulatedRegistry registry_;
};

} // namespace velmora
