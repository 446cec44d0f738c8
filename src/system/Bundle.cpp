/*
 * Reads Info.plist once, at construction, so later lookups answer from memory and miss changes on
 * disk.
 */
#include "system/Bundle.h"

#include "support/PropertyList.h"
#include "support/Text.h"

#include <QCoreApplication>
#include <QDir>

namespace velmora {

// `path_` must stay declared before `info_`, whose initializer reads it.
Bundle::Bundle(QString path)
    : path_(std::move(path)),
      info_(PropertyList::parse(readFile(path_ + "/Contents/Info.plist").value_or(QByteArray()))) {}

Bundle Bundle::main() {
    // From /Applications/A.app/Contents/MacOS, going up two folders gives /Applications/A.app.
    return Bundle(QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../.."));
}

QString Bundle::identifier() const {
    return info("CFBundleIdentifier").asString().value_or(QString());
}

QString Bundle::resourcePath(const QString& name) const {
    return path_ + "/Contents/Resources/" + name;
}

} // namespace velmora
