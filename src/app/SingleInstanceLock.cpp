#include "app/SingleInstanceLock.h"

#include "system/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace velmora {
namespace {

constexpr auto lockFileName = "instance.lock";
constexpr mode_t folderMode = 0700;
constexpr mode_t fileMode = 0600;
// A lock path that has been replaced by a symbolic link must not lead the lock elsewhere, and the
// installed copy that an installer starts must not inherit the descriptor.
constexpr int openFlags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;

/// Makes `path` and the folders above it that are missing, each private to the user. Folders that
/// exist already are accepted as they are.
std::optional<SystemError> makePrivateFolders(const QString& path) {
    const QString folder = QDir::cleanPath(path);
    for (qsizetype end = folder.indexOf('/', 1);; end = folder.indexOf('/', end + 1)) {
        const QString prefix = end < 0 ? folder : folder.left(end);
        if (::mkdir(QFile::encodeName(prefix).constData(), folderMode) != 0 && errno != EEXIST) {
            return SystemError::fromErrno(errno);
        }
        if (end < 0) {
            return std::nullopt;
        }
    }
}

} // namespace

SingleInstanceLock::Descriptor::~Descriptor() {
    if (isOpen()) {
        ::close(descriptor_);
    }
}

QString SingleInstanceLock::lockFilePath(const Files& files, const QString& bundleIdentifier) {
    const QString support = files.applicationSupportDirectory();
    if (support.isEmpty()) {
        qFatal("The system has no Application Support folder for the user");
    }
    return QDir(support).filePath(bundleIdentifier + '/' + lockFileName);
}

Expected<bool, SystemError> SingleInstanceLock::acquire(const QString& lockFilePath) {
    if (file_.isOpen()) {
        return true;
    }
    if (const auto error = makePrivateFolders(QFileInfo(lockFilePath).path())) {
        return *error;
    }
    Descriptor file(::open(QFile::encodeName(lockFilePath).constData(), openFlags, fileMode));
    if (!file.isOpen()) {
        return SystemError::fromErrno(errno);
    }
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        // Saved before the descriptor closes, which may change errno.
        const int code = errno;
        if (code == EWOULDBLOCK) {
            return false;
        }
        return SystemError::fromErrno(code);
    }
    file_ = std::move(file);
    return true;
}

} // namespace velmora
