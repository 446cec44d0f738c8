#include "system/macos/MacWorkspace.h"

#include "system/macos/AutoreleasePool.h"
#include "system/macos/Block.h"
#include "system/macos/FoundationObjects.h"
#include "system/macos/SystemErrors.h"

#include <utility>

namespace velmora::macos {
namespace {

id sharedWorkspace() {
    return send<id()>(classNamed("NSWorkspace"), "sharedWorkspace");
}

} // namespace

std::vector<RunningApplication>
MacWorkspace::runningApplications(const QString& bundleIdentifier) const {
    const AutoreleasePool pool;
    const id applications =
        send<id(id)>(classNamed("NSRunningApplication"),
                     "runningApplicationsWithBundleIdentifier:", nsString(bundleIdentifier).get());
    const auto count = send<unsigned long()>(applications, "count");
    std::vector<RunningApplication> running;
    running.reserve(count);
    for (unsigned long index = 0; index < count; ++index) {
        const id application = send<id(unsigned long)>(applications, "objectAtIndex:", index);
        running.push_back({
            .processID = send<int()>(application, "processIdentifier"),
            .isFinishedLaunching = bool(send<BOOL()>(application, "isFinishedLaunching")),
            .isTerminated = bool(send<BOOL()>(application, "isTerminated")),
        });
    }
    return running;
}

void MacWorkspace::openNewInstance(const QString& path, const QStringList& arguments,
                                   std::function<void(std::optional<SystemError>)> completion) {
    const AutoreleasePool pool;
    const id configuration =
        send<id()>(classNamed("NSWorkspaceOpenConfiguration"), "configuration");
    send<void(BOOL)>(configuration, "setCreatesNewApplicationInstance:", BOOL(true));
    send<void(id)>(configuration, "setArguments:", nsArray(arguments).get());
    // The workspace answers on a queue of its own.
    const Block<void(id, id)> answered(
        [completion = std::move(completion)](id /*application*/, id error) {
            const AutoreleasePool pool;
            completion(error ? std::optional(systemError(error)) : std::nullopt);
        });
    send<void(id, id, id)>(sharedWorkspace(),
                           "openApplicationAtURL:configuration:completionHandler:",
                           fileURL(path, true).get(), configuration, answered.get());
}

void MacWorkspace::revealInFileViewer(const QString& path) {
    const AutoreleasePool pool;
    const ObjcRef url = fileURL(path);
    send<void(id)>(sharedWorkspace(),
                   "activateFileViewerSelectingURLs:", nsArray(std::vector<id>{url.get()}).get());
}

} // namespace velmora::macos
