#pragma once

#include "support/Value.h"

#include <QString>

#include <optional>

namespace velmora::PropertyListFile {

// The simulated Mac's own files of settings, kept as macOS keeps its own: binary property lists.

/// The dictionary in the file at `path`: an empty one when there is no file, nothing when there
/// is one that cannot be read or holds something else.
std::optional<Value::Dictionary> read(const QString& path);

/// The dictionary in the file at `path`; an empty one when the file is missing, damaged or holds
/// something else.
Value::Dictionary readDictionary(const QString& path);

/// Replaces the file at `path`, and makes its folder, with `dictionary`. Logs a failure as "Could
/// not write `what` to `path`".
void write(const QString& path, const Value::Dictionary& dictionary, const QString& what);

/// Moves the file at `path`, as it is, to a name of its own beside it, so that a write may replace
/// it without losing it. Whether nothing is left at `path`; logs a failure as "Could not keep
/// `what` at ...".
bool keepAside(const QString& path, const QString& what);

} // namespace velmora::PropertyListFile
