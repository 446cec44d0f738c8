#pragma once

#include "support/Expected.h"
#include "support/Interface.h"
#include "system/SystemError.h"

#include <QString>

#include <optional>

namespace velmora {

/// The places and file operations that are particular to the system. Paths are real paths, so all
/// else is done with Qt's own file classes. From any thread.
class Files : public Interface {
public:
    virtual QString applicationsDirectory() const = 0;
    virtual QString homeDirectory() const = 0;
    /// The user's own.
    virtual QString applicationSupportDirectory() const = 0;
    /// Nothing when the system cannot tell.
    virtual std::optional<bool> isOnReadOnlyVolume(const QString& path) const = 0;
    /// Whether this process may write to the item at `path`; false when there is none.
    virtual bool isWritable(const QString& path) const = 0;

    /// A new, empty folder on the same volume as `directory`. The caller removes it.
    virtual Expected<QString, SystemError> makeReplacementDirectory(const QString& directory) = 0;
    /// Copies a file or a whole folder, with its links and permissions.
    virtual std::optional<SystemError> copyItem(const QString& source,
                                                const QString& destination) = 0;
    /// Fails rather than replace something at `destination`.
    virtual std::optional<SystemError> renameExclusively(const QString& source,
                                                         const QString& destination) = 0;
};

} // namespace velmora
