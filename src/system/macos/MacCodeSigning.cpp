#include "system/macos/MacCodeSigning.h"

#include "system/macos/CFRef.h"
#include "system/macos/CFValue.h"
#include "system/macos/SystemErrors.h"
#include "system/macos/api/Foundation.h"
#include "system/macos/api/Security.h"

#include <utility>

namespace velmora::macos {
namespace {

/// A call that answered success but gave no object.
SystemError missingObject() {
    return cocoaError(NSFileReadCorruptFileError);
}

/// Takes the object that a Copy or Create call gave, or the error that stands in its place.
template <typename Ref>
Expected<CFRef<Ref>, SystemError> adopted(OSStatus status, Ref object) {
    auto owned = CFRef<Ref>::adopt(object);
    if (status != errSecSuccess) {
        return statusError(status);
    }
    if (!owned) {
        return missingObject();
    }
    return owned;
}

class MacCodeRequirement : public CodeRequirement {
public:
    explicit MacCodeRequirement(CFRef<SecRequirementRef> requirement)
        : requirement_(std::move(requirement)) {}

    std::optional<SystemError> checkValidity(const QString& path) const override {
        const CFRef<CFStringRef> text = toCFString(path);
        const auto url = CFRef<CFURLRef>::adopt(
            CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text.get(), kCFURLPOSIXPathStyle,
                                          /*isDirectory=*/1));
        SecStaticCodeRef code = nullptr;
        const OSStatus created = SecStaticCodeCreateWithPath(url.get(), kSecCSDefaultFlags, &code);
        const auto staticCode = adopted(created, code);
        if (!staticCode) {
            return staticCode.error();
        }
        const OSStatus status = SecStaticCodeCheckValidity(
            staticCode->get(), kSecCSCheckAllArchitectures, requirement_.get());
        return status == errSecSuccess ? std::nullopt : std::optional(statusError(status));
    }

private:
    const CFRef<SecRequirementRef> requirement_;
};

} // namespace

Expected<std::unique_ptr<CodeRequirement>, SystemError> MacCodeSigning::ownRequirement() {
    // Each object is read only once the call that fills it has returned.
    SecCodeRef running = nullptr;
    const OSStatus copiedSelf = SecCodeCopySelf(kSecCSDefaultFlags, &running);
    const auto self = adopted(copiedSelf, running);
    if (!self) {
        return self.error();
    }
    SecStaticCodeRef onDisk = nullptr;
    const OSStatus copiedStatic = SecCodeCopyStaticCode(self->get(), kSecCSDefaultFlags, &onDisk);
    const auto staticCode = adopted(copiedStatic, onDisk);
    if (!staticCode) {
        return staticCode.error();
    }
    SecRequirementRef designated = nullptr;
    const OSStatus copiedRequirement =
        SecCodeCopyDesignatedRequirement(staticCode->get(), kSecCSDefaultFlags, &designated);
    auto requirement = adopted(copiedRequirement, designated);
    if (!requirement) {
        return requirement.error();
    }
    return std::unique_ptr<CodeRequirement>(
        std::make_unique<MacCodeRequirement>(std::move(*requirement)));
}

} // namespace velmora::macos
