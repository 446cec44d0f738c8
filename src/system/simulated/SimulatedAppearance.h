#pragma once

#include <QPalette>
#include <QString>

#include <optional>

namespace velmora {

/// The Mac's Light and Dark appearance, as the application palette that the toolkit draws with.
/// A Mac switches it while programs run, so it can be switched at any time here too.
class SimulatedAppearance {
public:
    enum class Mode { light, dark };

    /// The mode named `light` or `dark`; nothing for any other word.
    static std::optional<Mode> named(const QString& word);
    /// The colours of the system's windows, controls and texts in that appearance.
    static QPalette palette(Mode mode);

    /// Makes `mode` the palette of the whole application; every window redraws in it.
    void apply(Mode mode);
    Mode mode() const { return mode_; }

private:
    Mode mode_ = Mode::light;
};

} // namespace velmora
