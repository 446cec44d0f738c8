/*
 * Turns one of two appearance modes into a full set of Qt colours and installs it for the whole
 * application. A word becomes a mode in `named`, a mode becomes a palette in `palette`, and
 * `apply` records the mode and hands the palette to QApplication. Only `apply` touches state, so a
 * palette can be built and inspected without changing what is on the screen.
 */
#include "system/simulated/SimulatedAppearance.h"

#include <QApplication>
#include <QColor>

namespace velmora {

// The comparison is exact, so "Dark" or "dark " names no mode and the caller has to handle the
// empty result.
std::optional<SimulatedAppearance::Mode> SimulatedAppearance::named(const QString& word) {
    if (word == "light") {
        return Mode::light;
    }
    if (word == "dark") {
        return Mode::dark;
    }
    return std::nullopt;
}

QPalette SimulatedAppearance::palette(Mode mode) {
    // The values of the system's own colours for windows, controls, labels and the accent.
    struct Colours {
        // The order of these members is the order of the two initialiser lists below. All have the
        // same type, so a member added or moved here without the same change in both lists shifts
        // the colours silently.
        QColor window, base, alternateBase, text, secondaryText, disabledText, button, highlight,
            highlightedText, separator, link, tooltip, tooltipText;
    };
    const Colours colours =
        mode == Mode::dark
            ? Colours{{30, 30, 30},         {40, 40, 40},         {46, 46, 46},
                      {255, 255, 255, 217}, {255, 255, 255, 140}, {255, 255, 255, 64},
                      {60, 60, 60},         {10, 132, 255},       {255, 255, 255},
                      {84, 84, 84},         {65, 156, 255},       {50, 50, 50},
                      {255, 255, 255, 217}}
            : Colours{{236, 236, 236}, {255, 255, 255}, {244, 245, 245}, {0, 0, 0, 217},
                      {0, 0, 0, 128},  {0, 0, 0, 64},   {255, 255, 255}, {0, 122, 255},
                      {255, 255, 255}, {198, 198, 198}, {0, 104, 218},   {246, 246, 246},
                      {0, 0, 0, 217}};

    // Translucent label colours are flattened onto the window, as the toolkit paints text opaque.
    const auto onWindow = [&](const QColor& colour) {
        // Ordinary alpha blending with the window as the backdrop. Dark text is white at alpha
        // 217, about 0.851, over 30, so each channel becomes 0.851 * 255 + 0.149 * 30, about 221.
        // An opaque colour comes out unchanged.
        const double alpha = colour.alphaF();
        return QColor::fromRgbF(colour.redF() * alpha + colours.window.redF() * (1 - alpha),
                                colour.greenF() * alpha + colours.window.greenF() * (1 - alpha),
                                colour.blueF() * alpha + colours.window.blueF() * (1 - alpha));
    };
    QPalette palette;
    // Both groups start out the same; the inactive selection colours are replaced after the loop,
    // and would be overwritten if they were set before it.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, colours.window);
        palette.setColor(group, QPalette::WindowText, onWindow(colours.text));
        palette.setColor(group, QPalette::Base, colours.base);
        palette.setColor(group, QPalette::AlternateBase, colours.alternateBase);
        palette.setColor(group, QPalette::Text, onWindow(colours.text));
        palette.setColor(group, QPalette::PlaceholderText, onWindow(colours.secondaryText));
        palette.setColor(group, QPalette::Button, colours.button);
        palette.setColor(group, QPalette::ButtonText, onWindow(colours.text));
        palette.setColor(group, QPalette::BrightText, colours.highlightedText);
        palette.setColor(group, QPalette::Highlight, colours.highlight);
        palette.setColor(group, QPalette::HighlightedText, colours.highlightedText);
        palette.setColor(group, QPalette::Link, colours.link);
        palette.setColor(group, QPalette::ToolTipBase, colours.tooltip);
        palette.setColor(group, QPalette::ToolTipText, onWindow(colours.tooltipText));
        palette.setColor(group, QPalette::Mid, colours.separator);
        // `darker(130)` divides the brightness by 1.3 and `lighter(115)` multiplies it by 1.15: in
        // dark mode the separator goes from 84 to about 64 and the button from 60 to 69.
        palette.setColor(group, QPalette::Dark, colours.separator.darker(130));
        palette.setColor(group, QPalette::Light, colours.button.lighter(115));
        palette.setColor(group, QPalette::Midlight, colours.button);
        palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0, mode == Mode::dark ? 160 : 60));
    }
    // A selection in a window without focus turns grey, and its text goes back to the normal text
    // colour, since white would hardly show on the light grey 220.
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     mode == Mode::dark ? QColor(70, 70, 70) : QColor(220, 220, 220));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, onWindow(colours.text));
    palette.setColor(QPalette::Disabled, QPalette::Window, colours.window);
    palette.setColor(QPalette::Disabled, QPalette::Base, colours.base);
    palette.setColor(QPalette::Disabled, QPalette::Button, colours.button);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText}) {
        palette.setColor(QPalette::Disabled, role, onWindow(colours.disabledText));
    }
    palette.setColor(QPalette::Disabled, QPalette::Highlight, colours.separator);
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, onWindow(colours.disabledText));
    return palette;
}

// The mode is stored first, so code that reacts to the palette change already reads the new one
// from `mode()`. Before the first call `mode()` says light, though no palette has been installed
// from here.
void SimulatedAppearance::apply(Mode mode) {
    mode_ = mode;
    QApplication::setPalette(palette(mode));
}

} // namespace velmora
