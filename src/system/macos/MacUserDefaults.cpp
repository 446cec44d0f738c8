#include "system/macos/MacUserDefaults.h"

#include "system/macos/CFValue.h"

namespace velmora::macos {

Value MacUserDefaults::object(const QString& key) const {
    const auto value = CFRef<CFTypeRef>::adopt(
        CFPreferencesCopyAppValue(toCFString(key).get(), kCFPreferencesCurrentApplication));
    return toValue(value.get());
}

void MacUserDefaults::set(const Value& value, const QString& key) {
    const CFRef<CFTypeRef> object = toPropertyList(value);
    if (!object && !value.isAbsent()) {
        return;
    }
    // Null removes the key.
    CFPreferencesSetAppValue(toCFString(key).get(), object.get(), kCFPreferencesCurrentApplication);
}

} // namespace velmora::macos
