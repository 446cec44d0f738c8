#pragma once

#include "support/Value.h"

#include <QString>

namespace velmora {

/// An application bundle on disk. That is plain files, so one implementation serves every system.
class Bundle {
public:
    explicit Bundle(QString path);

    /// The bundle that holds the running program.
    static Bundle main();

    const QString& path() const { return path_; }
    /// Empty when the bundle has none.
    QString identifier() const;
    /// An entry of Info.plist.
    const Value& info(const QString& key) const { return info_[key]; }
    /// Where the resource `name`, which may include folders, is or would be.
    QString resourcePath(const QString& name) const;

private:
    QString path_;
    Value info_;
};

} // namespace velmora
