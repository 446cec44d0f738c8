#pragma once

#include "support/Interface.h"
#include "system/SystemError.h"

#include <optional>

namespace velmora {

/// The application as its own login item. Main thread.
class LoginItemService : public Interface {
public:
    enum class Status { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

    virtual Status status() const = 0;
    virtual std::optional<SystemError> registerItem() = 0;
    virtual std::optional<SystemError> unregisterItem() = 0;
    virtual void openSystemSettingsLoginItems() = 0;
};

} // namespace velmora
