#pragma once

#include "system/Files.h"

#include <QString>

#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace velmora {

class SimulatedMac;

/// The simulated Mac's places and file operations, on the real files of its disk folder. The
/// folder `Volumes/` and all in it count as a read-only volume. Each operation can be made to fail.
class SimulatedFiles : public Files {
public:
    enum class Operation { makeReplacementDirectory, copyItem, renameExclusively };

    explicit SimulatedFiles(const SimulatedMac& mac);

    QString applicationsDirectory() const override { return applications_; }
    QString homeDirectory() const override { return home_; }
    QString applicationSupportDirectory() const override;
    /// Nothing for a path where there is no item.
    std::optional<bool> isOnReadOnlyVolume(const QString& path) const override;
    bool isWritable(const QString& path) const override;

    /// A hidden folder in `directory` itself, which is certainly on its volume.
    Expected<QString, SystemError> makeReplacementDirectory(const QString& directory) override;
    /// Refuses to replace or merge into an item at `destination`.
    std::optional<SystemError> copyItem(const QString& source, const QString& destination) override;
    std::optional<SystemError> renameExclusively(const QString& source,
                                                 const QString& destination) override;

    /// From now on `operation` fails with `error` before it changes anything, until it is given
    /// nothing.
    void setFailure(Operation operation, std::optional<SystemError> error);
    /// Makes the item at `path` count as one the user may not write to, or may again.
    void setWritable(const QString& path, bool writable);
    /// Every folder that `makeReplacementDirectory` made, in order.
    std::vector<QString> replacementDirectories() const;

private:
    bool isOnVolumes(const QString& path) const;
    std::optional<SystemError> failure(Operation operation) const;

    const QString applications_;
    const QString home_;
    const QString volumes_;

    mutable std::mutex mutex_;
    std::map<Operation, SystemError> failures_;
    std::set<QString> unwritable_;
    std::vector<QString> replacementDirectories_;
};

} // namespace velmora
