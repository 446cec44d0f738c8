#include "system/macos/MacLoginSession.h"

#include "system/macos/CFValue.h"
#include "system/macos/api/CoreGraphics.h"

namespace velmora::macos {

Value MacLoginSession::currentDictionary() const {
    return toValue(CFRef<CFDictionaryRef>::adopt(CGSessionCopyCurrentDictionary()).get());
}

} // namespace velmora::macos
