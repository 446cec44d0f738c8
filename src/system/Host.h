#pragma once

#include "support/Interface.h"
#include "system/Application.h"
#include "system/System.h"

#include <memory>

namespace velmora {

/// One implementation of the system, as `main` sees it.
class Host : public Interface {
public:
    virtual const System& system() = 0;
    /// Launches `delegate` and runs the event loop until the application has terminated. Returns
    /// the exit status.
    virtual int run(ApplicationDelegate& delegate) = 0;
};

/// Makes the Qt application object and the system around it. Each implementation defines this, and
/// the build links one of them.
std::unique_ptr<Host> makeHost(int& argc, char** argv);

} // namespace velmora
