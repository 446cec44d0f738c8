#include "system/macos/FoundationObjects.h"

#include "system/macos/CFValue.h"

namespace velmora::macos {

id classNamed(const char* name) {
    return asObject(objc_getClass(name));
}

id sharedApplication() {
    return send<id()>(classNamed("NSApplication"), "sharedApplication");
}

ObjcRef nsString(const QString& string) {
    return ObjcRef::adopt(bridged(toCFString(string).take()));
}

QString qString(id string) {
    return string ? toQString(bridged<CFStringRef>(string)) : QString();
}

ObjcRef fileURL(const QString& path, bool isDirectory) {
    const CFRef<CFStringRef> text = toCFString(path);
    return ObjcRef::adopt(bridged(CFURLCreateWithFileSystemPath(
        kCFAllocatorDefault, text.get(), kCFURLPOSIXPathStyle, isDirectory ? 1 : 0)));
}

QString pathOf(id fileURL) {
    if (!fileURL) {
        return {};
    }
    const auto path = CFRef<CFStringRef>::adopt(
        CFURLCopyFileSystemPath(bridged<CFURLRef>(fileURL), kCFURLPOSIXPathStyle));
    return path ? toQString(path.get()) : QString();
}

ObjcRef nsArray(const std::vector<id>& objects) {
    std::vector<const void*> values(objects.begin(), objects.end());
    return ObjcRef::adopt(
        bridged(CFArrayCreate(kCFAllocatorDefault, values.data(),
                              static_cast<CFIndex>(values.size()), &kCFTypeArrayCallBacks)));
}

ObjcRef nsArray(const QStringList& strings) {
    return ObjcRef::adopt(bridged(toCFArray(strings).take()));
}

} // namespace velmora::macos
