#include "system/macos/MacFiles.h"

#include "system/macos/AutoreleasePool.h"
#include "system/macos/CFRef.h"
#include "system/macos/CFValue.h"
#include "system/macos/FoundationObjects.h"
#include "system/macos/SystemErrors.h"
#include "system/macos/api/Foundation.h"
#include "system/macos/api/LibSystem.h"

#include <QFile>

#include <cerrno>

namespace velmora::macos {
namespace {

id fileManager() {
    return send<id()>(classNamed("NSFileManager"), "defaultManager");
}

/// The first folder of `directory` in `domain`; empty when the system has none.
QString firstDirectory(unsigned long directory, unsigned long domain) {
    const AutoreleasePool pool;
    const id urls = send<id(unsigned long, unsigned long)>(
        fileManager(), "URLsForDirectory:inDomains:", directory, domain);
    return pathOf(send<id()>(urls, "firstObject"));
}

/// The error that a file manager call left.
SystemError errorOf(id error) {
    return error ? systemError(error) : unreportedError();
}

} // namespace

QString MacFiles::applicationsDirectory() const {
    return firstDirectory(NSApplicationDirectory, NSLocalDomainMask);
}

QString MacFiles::homeDirectory() const {
    const AutoreleasePool pool;
    return pathOf(send<id()>(fileManager(), "homeDirectoryForCurrentUser"));
}

QString MacFiles::applicationSupportDirectory() const {
    return firstDirectory(NSApplicationSupportDirectory, NSUserDomainMask);
}

std::optional<bool> MacFiles::isOnReadOnlyVolume(const QString& path) const {
    const AutoreleasePool pool;
    const ObjcRef url = fileURL(path);
    CFTypeRef value = nullptr;
    if (!CFURLCopyResourcePropertyForKey(bridged<CFURLRef>(url.get()), kCFURLVolumeIsReadOnlyKey,
                                         &value, nullptr)) {
        return std::nullopt;
    }
    const auto owned = CFRef<CFTypeRef>::adopt(value);
    return toValue(owned.get()).asBool();
}

bool MacFiles::isWritable(const QString& path) const {
    const AutoreleasePool pool;
    return send<BOOL(id)>(fileManager(), "isWritableFileAtPath:", nsString(path).get());
}

Expected<QString, SystemError> MacFiles::makeReplacementDirectory(const QString& directory) {
    const AutoreleasePool pool;
    id error = nullptr;
    const id made = send<id(unsigned long, unsigned long, id, BOOL, id*)>(
        fileManager(),
        "URLForDirectory:inDomain:appropriateForURL:create:error:", NSItemReplacementDirectory,
        NSUserDomainMask, fileURL(directory, true).get(), BOOL(true), &error);
    if (!made) {
        return errorOf(error);
    }
    return pathOf(made);
}

std::optional<SystemError> MacFiles::copyItem(const QString& source, const QString& destination) {
    const AutoreleasePool pool;
    id error = nullptr;
    if (send<BOOL(id, id, id*)>(fileManager(), "copyItemAtPath:toPath:error:",
                                nsString(source).get(), nsString(destination).get(), &error)) {
        return std::nullopt;
    }
    return errorOf(error);
}

std::optional<SystemError> MacFiles::renameExclusively(const QString& source,
                                                       const QString& destination) {
    if (renamex_np(QFile::encodeName(source).constData(),
                   QFile::encodeName(destination).constData(), renameExclusive) == 0) {
        return std::nullopt;
    }
    return SystemError::fromErrno(errno);
}

} // namespace velmora::macos
