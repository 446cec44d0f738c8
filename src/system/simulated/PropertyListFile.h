#pragma once

#include "support/Value.h"

#include <QString>

namespace velmora::PropertyListFile {

// The simulated Mac's own files of settings, kept as macOS keeps its own: binary property lists.

/// The dictionary in the file at `path`; an empty one when the file is missing, damaged or holds
/// something else.
Value::Dictionary readDictionary(const QString& path);

/// Replaces the file at `path`, and makes its folder, with `dictionary`. Logs a failure as "Could
/// not write `what` to `path`".
void write(const QString& path, const Value::Dictionary& dictionary, const QString& what);

} // namespace velmora::PropertyListFile
