#pragma once

#include "support/Interface.h"
#include "system/SystemError.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {

struct RunningApplication {
    std::int32_t processID = 0;
    bool isFinishedLaunching = false;
    bool isTerminated = false;
};

/// Other applications, the Finder and the user's display preferences. Main thread.
class Workspace : public Interface {
public:
    virtual std::vector<RunningApplication>
    runningApplications(const QString& bundleIdentifier) const = 0;
    /// Starts a new instance of the bundle at `path`. `completion` may run on any thread.
    virtual void openNewInstance(const QString& path, const QStringList& arguments,
                                 std::function<void(std::optional<SystemError>)> completion) = 0;
    virtual void revealInFileViewer(const QString& path) = 0;
};

} // namespace velmora
