/*
 * Answers from what it has been told: a list of running applications for each bundle identifier
 * and an optional failure for opening. Opening a new instance starts nothing; it records the
 * request and calls the completion once, before returning.
 */
#include "system/simulated/SimulatedWorkspace.h"

#include <QFileInfo>

namespace velmora {
namespace {

constexpr std::int64_t noSuchFileError = 4;

} // namespace

std::vector<RunningApplication>
SimulatedWorkspace::runningApplications(const QString& bundleIdentifier) const {
    const auto found = running_.find(bundleIdentifier);
    // An identifier never set reads the same as one set to an empty list.
    return found == running_.end() ? std::vector<RunningApplication>() : found->second;
}

void SimulatedWorkspace::openNewInstance(
    const QString& path, const QStringList& arguments,
    std::function<void(std::optional<SystemError>)> completion) {
    openRequests_.push_back({path, arguments});
    // The set failure comes before the look at the path, so it is reported even for a missing
    // item.
    if (openFailure_) {
        completion(openFailure_);
        return;
    }
    if (!QFileInfo::exists(path)) {
        // The message names the last part of the path only: "/Applications/Example.app" gives
        // "Example.app".
        completion(SystemError{"NSCocoaErrorDomain", noSuchFileError,
                               QString("The file “%1” couldn’t be opened because there is no such "
                                       "file.")
                                   .arg(QFileInfo(path).fileName())});
        return;
    }
    completion(std::nullopt);
}

void SimulatedWorkspace::revealInFileViewer(const QString& path) {
    revealedPaths_.append(path);
}

void SimulatedWorkspace::setRunningApplications(const QString& bundleIdentifier,
                                                std::vector<RunningApplication> applications) {
    // Replaces the whole list for the identifier rather than adding to it.
    running_.insert_or_assign(bundleIdentifier, std::move(applications));
}

void SimulatedWorkspace::setOpenFailure(std::optional<SystemError> error) {
    openFailure_ = std::move(error);
}

} // namespace velmora
