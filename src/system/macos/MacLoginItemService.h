#pragma once

#include "system/LoginItemService.h"

namespace velmora::macos {

/// The main application's own service of ServiceManagement.
class MacLoginItemService : public LoginItemService {
public:
    Status status() const override;
    std::optional<SystemError> registerItem() override;
    std::optional<SystemError> unregisterItem() override;
    void openSystemSettingsLoginItems() override;
};

} // namespace velmora::macos
