#pragma once

#include "support/Expected.h"
#include "system/Application.h"
#include "system/simulated/SimulatedMac.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velmora {

/// How the simulated Mac is set up before the program launches, from the environment: the Mac and
/// how the program was opened, fixed for the run, and the commands to carry out before the launch.
struct SimulatedLaunchSetup {
    SimulatedMacSetup mac;
    /// `launch interactive` opens the application as the user does; `launch login` as a login item.
    std::optional<LaunchEvent> launch;
    /// The commands that are not setup only, each split into its words.
    std::vector<QStringList> commands;

    /// "VELMORA_SIM_SETUP": commands separated by ";". The error names the command at fault.
    static Expected<SimulatedLaunchSetup, QString> parse(const QString& text);
};

} // namespace velmora
