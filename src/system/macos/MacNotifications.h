#pragma once

#include "system/Notifications.h"

namespace velmora::macos {

/// The default notification centre, the distributed one and the shared workspace's. Distributed
/// notifications are asked for with immediate delivery: AppKit holds them back while the
/// application is inactive, which an accessory application nearly always is.
class MacNotifications : public Notifications {
public:
    Subscription observe(Center center, const QString& name,
                         std::function<void()> observer) override;
};

} // namespace velmora::macos
