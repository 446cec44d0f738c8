#pragma once

#include "system/LoginSession.h"

namespace velmora::macos {

/// The window server's session dictionary, as CoreGraphics copies it.
class MacLoginSession : public LoginSession {
public:
    Value currentDictionary() const override;
};

} // namespace velmora::macos
