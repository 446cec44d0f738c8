#pragma once

#include "system/macos/Object.h"
#include "system/macos/api/CoreFoundation.h"
#include "system/macos/api/ObjcRuntime.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace velmora::macos {

// The Foundation objects that the AppKit side hands to messages and reads back. Strings, URLs,
// arrays and errors are toll-free bridged to their CoreFoundation types, so they are made and read
// with CoreFoundation's functions, on any thread and without an autorelease pool.

/// The class called `name` as the receiver of a class message; nil when the runtime has none.
id classNamed(const char* name);
/// The application object, which exists once AppKit has been asked for it.
id sharedApplication();

ObjcRef nsString(const QString& string);
/// Empty for nil; the object must be a string otherwise.
QString qString(id string);
/// A file URL; `isDirectory` spares the system a look at the disk.
ObjcRef fileURL(const QString& path, bool isDirectory = false);
/// The path of a file URL; empty for nil.
QString pathOf(id fileURL);
ObjcRef nsArray(const std::vector<id>& objects);
ObjcRef nsArray(const QStringList& strings);

/// A borrowed object seen as the CoreFoundation object that it is bridged to.
template <typename Ref>
Ref bridged(id object) {
    return reinterpret_cast<Ref>(object);
}

/// A CoreFoundation object seen as the Foundation object that it is bridged to.
template <typename Ref>
id bridged(Ref ref) {
    return reinterpret_cast<id>(const_cast<void*>(static_cast<const void*>(ref)));
}

} // namespace velmora::macos
