#pragma once

#include "system/Workspace.h"

namespace velmora::macos {

/// The shared workspace and the running applications that it lists.
class MacWorkspace : public Workspace {
public:
    std::vector<RunningApplication>
    runningApplications(const QString& bundleIdentifier) const override;
    /// With an open configuration that asks for a new instance and carries `arguments`.
    void openNewInstance(const QString& path, const QStringList& arguments,
                         std::function<void(std::optional<SystemError>)> completion) override;
    void revealInFileViewer(const QString& path) override;
};

} // namespace velmora::macos
