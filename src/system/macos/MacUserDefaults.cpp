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
    // Setting a value only changes the copy in memory, which the system writes out when it
    // chooses: a change made just before a crash, a forced quit or a power loss would be lost.
    // Every change is one whole value, so one synchronization a write keeps each on disk.
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
}

} // namespace velmora::macos
