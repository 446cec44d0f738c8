#pragma once

#include "system/PowerSources.h"

namespace velmora::macos {

/// IOKit's power-source information, with change notifications on the main run loop.
class MacPowerSources : public PowerSources {
public:
    std::optional<QString> providingSourceType() const override;
    Value externalAdapterDetails() const override;
    Subscription observe(std::function<void()> onChange) override;
};

} // namespace velmora::macos
