#pragma once

#include "system/Notifications.h"

#include <QString>

#include <cstddef>
#include <memory>

namespace velmora {

class MainLoop;

/// The notification centres of the simulated Mac. The process centre runs its observers on the
/// posting thread; the distributed and workspace centres run theirs later on the main thread.
///
/// An observer that has been dropped is never run again, and dropping waits for a run that is in
/// progress on another thread. Posting may be done from any thread; the centres may go before
/// the subscriptions that they handed out.
class SimulatedNotifications : public Notifications {
public:
    explicit SimulatedNotifications(MainLoop& loop);
    ~SimulatedNotifications() override;

    Subscription observe(Center center, const QString& name,
                         std::function<void()> observer) override;

    /// Tells the observers of `name` on `center`, as a system service or framework would.
    void post(Center center, const QString& name);
    /// How many observers of `name` on `center` are registered now.
    std::size_t observerCount(Center center, const QString& name) const;

private:
    struct Observer;
    struct Registry;

    MainLoop& loop_;
    // Shared with the subscriptions and the deliveries on their way to the main thread.
    std::shared_ptr<Registry> registry_;
};

} // namespace velmora
