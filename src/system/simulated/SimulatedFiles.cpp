/*
 * Carries out file operations with the host's own system calls, behind checks that make the disk
 * look like a Mac's. The operations that change the disk first return any failure configured for
 * them, then refuse paths under the volumes folder with EROFS, and only then act. Paths are
 * compared in the form `resolved` gives them. The mutex guards the configured failures, the
 * unwritable paths and the list of folders made, and is not held while an operation changes the
 * disk.
 */
#include "system/simulated/SimulatedFiles.h"

#include "system/simulated/SimulatedMac.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace velmora {
namespace fs = std::filesystem;
namespace {

// mkdtemp requires the six X at the very end and replaces them with a unique suffix; the leading
// dot keeps the folder hidden.
constexpr auto replacementTemplate = ".TemporaryItems.XXXXXX";

fs::path nativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

/// Renames atomically, failing with EEXIST rather than replace what is at `to`. Each system names
/// the call differently; the simulated Mac runs on both.
int renameWithoutReplacing(const QByteArray& from, const QByteArray& to) {
#if defined(__APPLE__)
    // Like its counterpart below, this call never falls back to copying: between two file systems
    // it fails with EXDEV.
    return ::renamex_np(from.constData(), to.constData(), RENAME_EXCL);
#else
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
#endif
}

SystemError systemError(const std::error_code& error) {
    return SystemError::fromErrno(error.value());
}

/// The path with its symbolic links resolved, as far as there is something at it.
QString resolved(const QString& path) {
    const QFileInfo info(path);
    // Empty when nothing is there or a link leads nowhere. The fallback then only tidies the text,
    // so `/a/b/../c` becomes `/a/c`.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

/// Copies `from` to `to`, which does not exist yet, as the Finder would: links stay links, and
/// files and folders keep their permissions.
std::error_code copyTree(const fs::path& from, const fs::path& to) {
    std::error_code error;
    // Looks at the link itself; `status` would follow it, and the target would be copied in its
    // place.
    const fs::file_status status = fs::symlink_status(from, error);
    if (error) {
        return error;
    }
    switch (status.type()) {
    case fs::file_type::symlink:
        fs::copy_symlink(from, to, error);
        return error;
    case fs::file_type::regular:
        // Copies the permissions along with the bytes.
        fs::copy_file(from, to, error);
        return error;
    case fs::file_type::directory:
        break;
    default:
        // Sockets, pipes and devices end the copy, even deep inside a folder.
        return std::make_error_code(std::errc::not_supported);
    }
    // An existing folder makes this return false without an error, so that case is turned into one
    // here rather than merging the two folders.
    if (!fs::create_directory(to, error)) {
        return error ? error : std::make_error_code(std::errc::file_exists);
    }
    // An iterator that fails also becomes the end iterator, so only the check after the loop tells
    // a failure from the last entry.
    for (fs::directory_iterator entry(from, error), end; !error && entry != end;
         entry.increment(error)) {
        if (const std::error_code failed = copyTree(entry->path(), to / entry->path().filename())) {
            return failed;
        }
    }
    if (error) {
        return error;
    }
    // Only now, so that a folder the user may not write to can still be filled.
    fs::permissions(to, status.permissions(), error);
    return error;
}

} // namespace

SimulatedFiles::SimulatedFiles(const SimulatedMac& mac)
    : applications_(mac.applicationsDirectory()),
      home_(mac.homeDirectory()),
      volumes_(mac.volumesDirectory()) {}

QString SimulatedFiles::applicationSupportDirectory() const {
    return home_ + "/Library/Application Support";
}

std::optional<bool> SimulatedFiles::isOnReadOnlyVolume(const QString& path) const {
    // Follows links, so a link that leads nowhere counts as no item.
    if (!QFileInfo::exists(path)) {
        return std::nullopt;
    }
    return isOnVolumes(path);
}

bool SimulatedFiles::isWritable(const QString& path) const {
    if (isOnVolumes(path)) {
        return false;
    }
    {
        const std::lock_guard lock(mutex_);
        if (unwritable_.contains(resolved(path))) {
            return false;
        }
    }
    // The real permissions have the last word: `setWritable(path, true)` only lifts an earlier
    // mark and cannot open up an item that the disk protects.
    return QFileInfo(path).isWritable();
}

Expected<QString, SystemError> SimulatedFiles::makeReplacementDirectory(const QString& directory) {
    if (auto error = failure(Operation::makeReplacementDirectory)) {
        return *error;
    }
    if (isOnVolumes(directory)) {
        return SystemError::fromErrno(EROFS);
    }
    // mkdtemp writes the chosen name into this buffer, so it must be modifiable, and the path
    // returned is decoded from it afterwards.
    QByteArray name = QFile::encodeName(QDir(directory).filePath(replacementTemplate));
    if (::mkdtemp(name.data()) == nullptr) {
        return SystemError::fromErrno(errno);
    }
    const QString made = QFile::decodeName(name);
    const std::lock_guard lock(mutex_);
    replacementDirectories_.push_back(made);
    return made;
}

std::optional<SystemError> SimulatedFiles::copyItem(const QString& source,
                                                    const QString& destination) {
    if (auto error = failure(Operation::copyItem)) {
        return error;
    }
    if (isOnVolumes(destination)) {
        return SystemError::fromErrno(EROFS);
    }
    std::error_code error;
    // Asks about the item itself, so even a link that leads nowhere occupies the destination.
    if (fs::exists(fs::symlink_status(nativePath(destination), error))) {
        return SystemError::fromErrno(EEXIST);
    }
    if (const std::error_code failed = copyTree(nativePath(source), nativePath(destination))) {
        return systemError(failed);
    }
    return std::nullopt;
}

std::optional<SystemError> SimulatedFiles::renameExclusively(const QString& source,
                                                             const QString& destination) {
    if (auto error = failure(Operation::renameExclusively)) {
        return error;
    }
    // A rename also takes the item out of its old folder, so the source counts too; `copyItem`
    // only reads its source and may take it from a volume.
    if (isOnVolumes(source) || isOnVolumes(destination)) {
        return SystemError::fromErrno(EROFS);
    }
    if (renameWithoutReplacing(QFile::encodeName(source), QFile::encodeName(destination)) != 0) {
        return SystemError::fromErrno(errno);
    }
    return std::nullopt;
}

void SimulatedFiles::setFailure(Operation operation, std::optional<SystemError> error) {
    const std::lock_guard lock(mutex_);
    if (error) {
        failures_.insert_or_assign(operation, std::move(*error));
    } else {
        failures_.erase(operation);
    }
}

void SimulatedFiles::setWritable(const QString& path, bool writable) {
    const std::lock_guard lock(mutex_);
    if (writable) {
        unwritable_.erase(resolved(path));
    } else {
        // Stored in the form that `isWritable` looks up, so that marking a link marks its target,
        // whichever path is asked about later.
        unwritable_.insert(resolved(path));
    }
}

std::vector<QString> SimulatedFiles::replacementDirectories() const {
    const std::lock_guard lock(mutex_);
    return replacementDirectories_;
}

bool SimulatedFiles::isOnVolumes(const QString& path) const {
    const QString item = resolved(path);
    const QString volumes = resolved(volumes_);
    // The slash keeps out neighbours whose names merely begin the same: `/m/Volumes/App` is on a
    // volume, `/m/Volumes2` is not.
    return item == volumes || item.startsWith(volumes + '/');
}

std::optional<SystemError> SimulatedFiles::failure(Operation operation) const {
    const std::lock_guard lock(mutex_);
    const auto found = failures_.find(operation);
    return found == failures_.end() ? std::nullopt : std::optional(found->second);
}

} // namespace velmora
