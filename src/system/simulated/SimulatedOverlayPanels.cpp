/*
 * Models overlay panels as plain state: a frame, a visible flag and an alpha that is worked out
 * from the loop's clock whenever it is read. Each panel enters itself in a list shared with the
 * factory and leaves it when destroyed; panels and dim read that list. No timer steps a fade; one
 * task at its end settles the alpha.
 */
#include "system/simulated/SimulatedOverlayPanels.h"

#include "support/MainLoop.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace velmora {
namespace {

/// The shape of the system's ease-in-ease-out curve, near enough to draw.
double easeInEaseOut(double progress) {
    // Maps 0 to 0, 0.5 to 0.5 and 1 to 1, slower near both ends: 0.25 gives 0.0625 * 2.5 =
    // 0.15625.
    return progress * progress * (3 - 2 * progress);
}

Point middle(const Rect& frame) {
    return {frame.x + frame.width / 2, frame.y + frame.height / 2};
}

} // namespace

/// Shared with the panels, which may be dropped after the factory.
struct SimulatedOverlayPanels::Windows {
    // Plain pointers, not owned: the constructor and destructor of Window keep the list in step
    // with the panels that exist.
    std::vector<const Window*> live;
};

class SimulatedOverlayPanels::Window : public OverlayPanel {
public:
    Window(MainLoop& loop, std::shared_ptr<Windows> windows, const Rect& frame)
        : loop_(loop), windows_(std::move(windows)), frame_(frame) {
        windows_->live.push_back(this);
    }

    ~Window() override { std::erase(windows_->live, this); }

    bool isVisible() const override { return visible_; }
    void orderFront() override { visible_ = true; }
    void orderOut() override { visible_ = false; }

    double alpha() const override {
        if (!fade_) {
            return alpha_;
        }
        // A fade of no length counts as finished, which also avoids dividing by zero. The clamp
        // holds the end value if the end task runs late.
        const double progress =
            fade_->duration > 0ms
                ? std::clamp(toSeconds(loop_.now() - fade_->start) / toSeconds(fade_->duration),
                             0.0, 1.0)
                : 1.0;
        return alpha_ + (fade_->to - alpha_) * easeInEaseOut(progress);
    }

    void animateAlpha(double alpha, Duration duration, std::function<void()> completion) override {
        // The fade that this one replaces stops where it has got to.
        alpha_ = this->alpha();
        // Starts from the alpha fixed above. Halfway through a fade from 0 to 0.8 that is 0.4, so
        // a new fade to 0 sets out from 0.4 without a jump.
        fade_ = Fade{.to = alpha, .start = loop_.now(), .duration = duration};
        fadeEnd_ = loop_.after(duration, [this, completion = std::move(completion)] {
            alpha_ = fade_->to;
            // Cleared before the completion runs, so that it finds the final alpha and no fade
            // under way.
            fade_.reset();
            if (completion) {
                completion();
            }
        });
    }

    Panel state() const {
        return {.frame = frame_,
                .visible = visible_,
                .alpha = alpha(),
                .fadingTo = fade_ ? std::optional(fade_->to) : std::nullopt,
                .fadeDuration = fade_ ? fade_->duration : Duration{}};
    }

private:
    struct Fade {
        double to = 0;
        Duration start{};
        Duration duration{};
    };

    MainLoop& loop_;
    const std::shared_ptr<Windows> windows_;
    const Rect frame_;
    bool visible_ = false;
    /// Where the fade under way began, or the alpha when none is.
    double alpha_ = 0;
    std::optional<Fade> fade_;
    Task fadeEnd_;
};

SimulatedOverlayPanels::SimulatedOverlayPanels(MainLoop& loop, const Displays& displays)
    : loop_(loop), displays_(displays), windows_(std::make_shared<Windows>()) {}

SimulatedOverlayPanels::~SimulatedOverlayPanels() = default;

std::unique_ptr<OverlayPanel> SimulatedOverlayPanels::makePanel(const Rect& frame) {
    return std::make_unique<Window>(loop_, windows_, frame);
}

std::vector<SimulatedOverlayPanels::Panel> SimulatedOverlayPanels::panels() const {
    std::vector<Panel> panels;
    for (const Window* window : windows_->live) {
        panels.push_back(window->state());
    }
    return panels;
}

double SimulatedOverlayPanels::dim(DisplayID display) const {
    const Rect bounds = displays_.bounds(display);
    double dim = 0;
    for (const Panel& panel : panels()) {
        if (panel.visible && bounds.contains(middle(panel.frame))) {
            // A fading panel counts with its target: one going from 0 to 0.6 gives 0.6 from the
            // first moment. With several panels on the display the strongest wins.
            dim = std::max(dim, panel.fadingTo.value_or(panel.alpha));
        }
    }
    return dim;
}

} // namespace velmora
