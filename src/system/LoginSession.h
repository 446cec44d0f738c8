#pragma once

#include "support/Interface.h"
#include "support/Value.h"

namespace velmora {

/// The window server's login session. Main thread.
class LoginSession : public Interface {
public:
    /// The session dictionary; absent when there is none.
    virtual Value currentDictionary() const = 0;
};

} // namespace velmora
