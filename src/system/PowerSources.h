#pragma once

#include "support/Interface.h"
#include "support/Subscription.h"
#include "support/Value.h"

#include <QString>

#include <functional>
#include <optional>

namespace velmora {

/// What the system tells about the power that the Mac runs on. Main thread.
class PowerSources : public Interface {
public:
    /// The system's name for the kind of source, such as "AC Power".
    virtual std::optional<QString> providingSourceType() const = 0;
    virtual Value externalAdapterDetails() const = 0;
    virtual Subscription observe(std::function<void()> onChange) = 0;
};

} // namespace velmora
