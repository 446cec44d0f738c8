#pragma once

#include "system/Files.h"

namespace velmora::macos {

/// The file manager's places and operations, CoreFoundation's volume properties, and the exclusive
/// rename of the Mac's C library.
class MacFiles : public Files {
public:
    QString applicationsDirectory() const override;
    QString homeDirectory() const override;
    /// Empty when the system reports none.
    QString applicationSupportDirectory() const override;
    std::optional<bool> isOnReadOnlyVolume(const QString& path) const override;
    bool isWritable(const QString& path) const override;

    Expected<QString, SystemError> makeReplacementDirectory(const QString& directory) override;
    std::optional<SystemError> copyItem(const QString& source, const QString& destination) override;
    std::optional<SystemError> renameExclusively(const QString& source,
                                                 const QString& destination) override;
};

} // namespace velmora::macos
