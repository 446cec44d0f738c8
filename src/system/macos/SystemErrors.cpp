/*
 * Turns CoreFoundation errors into SystemError values; a bare code is first wrapped in a temporary
 * CFError, so every path ends in the CFErrorRef overload.
 */
#include "system/macos/SystemErrors.h"

#include "system/macos/CFRef.h"
#include "system/macos/CFValue.h"
#include "system/macos/FoundationObjects.h"

namespace velmora::macos {
namespace {

SystemError madeError(CFStringRef domain, CFIndex code) {
    // With no user info, the description can only come from the domain and code.
    const auto error =
        CFRef<CFErrorRef>::adopt(CFErrorCreate(kCFAllocatorDefault, domain, code, nullptr));
    return systemError(error.get());
}

} // namespace

SystemError systemError(CFErrorRef error) {
    // The copied description is owned and must be released, unlike the domain below, which is
    // borrowed from the error.
    const auto description = CFRef<CFStringRef>::adopt(CFErrorCopyDescription(error));
    return {.domain = toQString(CFErrorGetDomain(error)),
            .code = CFErrorGetCode(error),
            .description = description ? toQString(description.get()) : QString()};
}

SystemError systemError(id error) {
    return systemError(bridged<CFErrorRef>(error));
}

SystemError statusError(std::int32_t status) {
    return madeError(kCFErrorDomainOSStatus, status);
}

SystemError cocoaError(long code) {
    return madeError(kCFErrorDomainCocoa, code);
}

SystemError unreportedError() {
    return cocoaError(0);
}

} // namespace velmora::macos
