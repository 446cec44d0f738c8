#pragma once

#include "system/WindowTraits.h"

#include <QPointer>
#include <QSet>

#include <memory>

class QWindow;

namespace velmora {

class MainLoop;

/// The window server of the simulated Mac. A window can be seen while it is shown and not
/// miniaturised, unless a test or the console has it covered by other windows. Changes of that
/// state reach the observers from the main loop, as the system's notification does.
class SimulatedWindowTraits : public WindowTraits {
public:
    explicit SimulatedWindowTraits(MainLoop& loop);
    ~SimulatedWindowTraits() override;

    bool isOcclusionVisible(const QWindow& window) const override;
    Subscription observeOcclusion(const QWindow& window, std::function<void()> onChange) override;
    bool reducesMotion() const override { return reducesMotion_; }

    /// Other windows hide all of `window`, or no longer do.
    void setCovered(const QWindow& window, bool covered);
    void setReducesMotion(bool reduces) { reducesMotion_ = reduces; }

private:
    class Watcher;

    MainLoop& loop_;
    QSet<const QWindow*> covered_;
    /// Shared with the watchers, which outlive nothing but may outlive this object.
    std::shared_ptr<QSet<Watcher*>> watchers_;
    bool reducesMotion_ = false;
};

} // namespace velmora
