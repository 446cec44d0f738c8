#include "system/macos/MacOverlayPanels.h"

#include "support/MainLoop.h"
#include "system/macos/AutoreleasePool.h"
#include "system/macos/Block.h"
#include "system/macos/FoundationObjects.h"
#include "system/macos/ScreenSpace.h"
#include "system/macos/api/AppKit.h"
#include "system/macos/api/CoreGraphics.h"
#include "system/macos/api/QuartzCore.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace velmora::macos {
namespace {

constexpr unsigned long overlayCollectionBehavior =
    NSWindowCollectionBehaviorCanJoinAllSpaces | NSWindowCollectionBehaviorStationary |
    NSWindowCollectionBehaviorIgnoresCycle | NSWindowCollectionBehaviorFullScreenAuxiliary;

ObjcRef makeOverlay(const CGRect& frame) {
    const id allocated = send<id()>(classNamed("NSPanel"), "alloc");
    ObjcRef panel = ObjcRef::adopt(send<id(CGRect, unsigned long, unsigned long, BOOL)>(
        allocated, "initWithContentRect:styleMask:backing:defer:", frame,
        NSWindowStyleMaskNonactivatingPanel, NSBackingStoreBuffered, BOOL(false)));
    const id window = panel.get();
    // The reference above is the only one; closing must not release it behind its back.
    send<void(BOOL)>(window, "setReleasedWhenClosed:", BOOL(false));
    send<void(long)>(window, "setAnimationBehavior:", NSWindowAnimationBehaviorNone);
    send<void(double)>(window, "setAlphaValue:", 0.0);
    send<void(BOOL)>(window, "setOpaque:", BOOL(true));
    send<void(id)>(window, "setBackgroundColor:", send<id()>(classNamed("NSColor"), "blackColor"));
    send<void(BOOL)>(window, "setHasShadow:", BOOL(false));
    send<void(BOOL)>(window, "setIgnoresMouseEvents:", BOOL(true));
    send<void(BOOL)>(window, "setHidesOnDeactivate:", BOOL(false));
    send<void(long)>(window, "setLevel:", NSScreenSaverWindowLevel);
    send<void(unsigned long)>(window, "setCollectionBehavior:", overlayCollectionBehavior);
    send<void(CGRect, BOOL)>(window, "setFrame:display:", frame, BOOL(true));
    return panel;
}

class MacOverlayPanel : public OverlayPanel {
public:
    MacOverlayPanel(MainLoop& loop, const Rect& frame)
        : loop_(loop), fades_(std::make_shared<std::atomic<std::uint64_t>>(0)) {
        const AutoreleasePool pool;
        panel_ = makeOverlay(toScreenCoordinates(frame, menuBarScreenHeight()));
    }

    ~MacOverlayPanel() override {
        // A fade that ends after this finds a newer count, or none.
        fades_->fetch_add(1);
        orderOut();
    }

    bool isVisible() const override { return send<BOOL()>(panel_.get(), "isVisible"); }

    void orderFront() override { send<void()>(panel_.get(), "orderFrontRegardless"); }

    void orderOut() override { send<void(id)>(panel_.get(), "orderOut:", nullptr); }

    double alpha() const override { return send<double()>(panel_.get(), "alphaValue"); }

    void animateAlpha(double alpha, Duration duration, std::function<void()> completion) override {
        const AutoreleasePool pool;
        const std::uint64_t fade = fades_->fetch_add(1) + 1;
        const Block<void(id)> changes([panel = panel_.get(), alpha, duration](id context) {
            send<void(double)>(context, "setDuration:", toSeconds(duration));
            const id timing =
                send<id(id)>(classNamed("CAMediaTimingFunction"),
                             "functionWithName:", kCAMediaTimingFunctionEaseInEaseOut);
            send<void(id)>(context, "setTimingFunction:", timing);
            send<void(double)>(send<id()>(panel, "animator"), "setAlphaValue:", alpha);
        });
        const Block<void()> ended([&loop = loop_, fades = std::weak_ptr(fades_), fade,
                                   completion = std::move(completion)] {
            // Back on the main loop, unless the panel has gone or been told a newer fade since.
            const auto current = fades.lock();
            if (!current || current->load() != fade || !completion) {
                return;
            }
            loop.post([fades, fade, completion] {
                const auto stillCurrent = fades.lock();
                if (stillCurrent && stillCurrent->load() == fade) {
                    completion();
                }
            });
        });
        send<void(id, id)>(classNamed("NSAnimationContext"),
                           "runAnimationGroup:completionHandler:", changes.get(), ended.get());
    }

private:
    MainLoop& loop_;
    ObjcRef panel_;
    /// How many fades have begun; shared with their completions, which may outlive the panel.
    std::shared_ptr<std::atomic<std::uint64_t>> fades_;
};

} // namespace

std::unique_ptr<OverlayPanel> MacOverlayPanels::makePanel(const Rect& frame) {
    return std::make_unique<MacOverlayPanel>(loop_, frame);
}

} // namespace velmora::macos
