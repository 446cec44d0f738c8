#pragma once

#include "system/Workspace.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace velmora {

/// The simulated Mac's other applications and Finder. It runs the applications it is told about,
/// and records what it was asked to open and reveal.
class SimulatedWorkspace : public Workspace {
public:
    struct OpenRequest {
        QString path;
        QStringList arguments;

        bool operator==(const OpenRequest&) const = default;
    };

    std::vector<RunningApplication>
    runningApplications(const QString& bundleIdentifier) const override;
    /// Answers at once; fails when there is no item at `path`.
    void openNewInstance(const QString& path, const QStringList& arguments,
                         std::function<void(std::optional<SystemError>)> completion) override;
    void revealInFileViewer(const QString& path) override;

    /// The applications with `bundleIdentifier` that run from now on, in the order the system
    /// lists them.
    void setRunningApplications(const QString& bundleIdentifier,
                                std::vector<RunningApplication> applications);
    /// From now on every new instance fails to start with `error`, until it is given nothing.
    void setOpenFailure(std::optional<SystemError> error);

    /// Every request to open a new instance, failed ones included, in order.
    const std::vector<OpenRequest>& openRequests() const { return openRequests_; }
    const QStringList& revealedPaths() const { return revealedPaths_; }

private:
    std::map<QString, std::vector<RunningApplication>> running_;
    std::optional<SystemError> openFailure_;
    std::vector<OpenRequest> openRequests_;
    QStringList revealedPaths_;
};

} // namespace velmora
