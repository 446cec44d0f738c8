/*
 * Derives the interface's colours from a QPalette, so that a widget passes its own palette and
 * gets colours that fit it. isDark() judges the window colour and decides between light and dark
 * values; systemColor() reads fixed pairs, while label, separator and group box colours are the
 * text colour at some opacity. standardPalette() goes the other way and builds a palette for an
 * appearance, with the roles that these functions read. Nothing is cached, so a changed palette
 * takes effect at the next call.
 */
#include "ui/Palette.h"

namespace velmora {
namespace {

constexpr int darkWindowLightness = 128;

struct Pair {
    QRgb light;
    QRgb dark;
};

Pair systemPair(SystemColor color) {
    switch (color) {
    case SystemColor::gray:
        return {0x8e8e93, 0x98989d};
    case SystemColor::blue:
        return {0x007aff, 0x0a84ff};
    case SystemColor::indigo:
        return {0x5856d6, 0x5e5ce6};
    case SystemColor::green:
        return {0x34c759, 0x30d158};
    case SystemColor::orange:
        return {0xff9500, 0xff9f0a};
    case SystemColor::red:
        return {0xff3b30, 0xff453a};
    }
    return {0x8e8e93, 0x98989d};
}

QColor pick(const QPalette& palette, QRgb light, QRgb dark) {
    // QColor ignores the alpha byte of a QRgb, so the six-digit constants come out opaque.
    return QColor(isDark(palette) ? dark : light);
}

// Reads the palette's current colour group, so a fainter disabled text carries over: 0.25 in the
// text and 0.85 asked for give about 0.21.
QColor textWithOpacity(const QPalette& palette, double opacity) {
    return withOpacity(palette.color(QPalette::WindowText), opacity);
}

} // namespace

bool isDark(const QPalette& palette) {
    // The windows of standardPalette() have a lightness of 50 and 236, well to either side of the
    // limit; exactly 128 counts as light.
    return palette.color(QPalette::Window).lightness() < darkWindowLightness;
}

Appearance appearance(const QPalette& palette) {
    return isDark(palette) ? Appearance::dark : Appearance::light;
}

QColor withOpacity(QColor color, double opacity) {
    // Scales the alpha that the colour already has: 0.5 applied to a colour at 0.5 gives 0.25.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

QColor systemColor(SystemColor color, const QPalette& palette) {
    const Pair pair = systemPair(color);
    return pick(palette, pair.light, pair.dark);
}

QColor accentColor(const QPalette& palette) {
    // The active group whatever the window's state: standardPalette() makes the inactive highlight
    // grey, and links and focus rings would turn grey with it.
    return palette.color(QPalette::Active, QPalette::Highlight);
}

QColor labelColor(const QPalette& palette) {
    return textWithOpacity(palette, 0.85);
}

QColor secondaryLabelColor(const QPalette& palette) {
    return textWithOpacity(palette, 0.5);
}

QColor tertiaryLabelColor(const QPalette& palette) {
    return textWithOpacity(palette, 0.26);
}

QColor separatorColor(const QPalette& palette) {
    return textWithOpacity(palette, 0.1);
}

QColor windowBackgroundColor(const QPalette& palette) {
    return palette.color(QPalette::Window);
}

QColor sidebarBackgroundColor(const QPalette& palette) {
    // The material lets the desktop through: a shade darker than the window in Light, lighter
    // in Dark.
    const QColor window = windowBackgroundColor(palette);
    return isDark(palette) ? window.lighter(145) : window.darker(106);
}

QColor groupBoxFillColor(const QPalette& palette) {
    return textWithOpacity(palette, isDark(palette) ? 0.05 : 0.03);
}

QColor groupBoxBorderColor(const QPalette& palette) {
    return textWithOpacity(palette, isDark(palette) ? 0.1 : 0.07);
}

QColor quaternaryFillColor(const QPalette& palette) {
    return textWithOpacity(palette, isDark(palette) ? 0.1 : 0.05);
}

QLinearGradient systemGradient(SystemColor color, const QPalette& palette, const QRectF& rect) {
    const QColor base = systemColor(color, palette);
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    // Where brightness is already full, as in the blues, it can't rise, so lighter() takes
    // saturation away instead.
    gradient.setColorAt(0, base.lighter(118));
    gradient.setColorAt(1, base);
    return gradient;
}

QPalette standardPalette(Appearance appearance) {
    const bool dark = appearance == Appearance::dark;
    const QColor window(dark ? 0x323232 : 0xececec);
    const QColor text(dark ? 0xffffff : 0x000000);
    const QColor base(dark ? 0x1e1e1e : 0xffffff);
    const QColor button(dark ? 0x5a5a5a : 0xffffff);
    // The same values as the blue pair in systemPair(); change them together to keep the two blues
    // alike.
    const QColor accent(dark ? 0x0a84ff : 0x007aff);

    QPalette palette(button, window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, dark ? QColor(0x2a2a2a) : QColor(0xf4f5f5));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::ToolTipBase, dark ? QColor(0x3c3c3c) : QColor(0xf6f6f6));
    palette.setColor(QPalette::ToolTipText, text);
    // As strong as secondaryLabelColor(), so labels from makeSecondary() match text painted in
    // that colour.
    palette.setColor(QPalette::PlaceholderText, withOpacity(text, 0.5));
    palette.setColor(QPalette::Light, dark ? QColor(0x6a6a6a) : QColor(0xffffff));
    palette.setColor(QPalette::Midlight, dark ? QColor(0x505050) : QColor(0xe3e3e3));
    palette.setColor(QPalette::Mid, dark ? QColor(0x404040) : QColor(0xc8c8c8));
    palette.setColor(QPalette::Dark, dark ? QColor(0x202020) : QColor(0xa0a0a0));
    palette.setColor(QPalette::Shadow, Qt::black);
    // Colours for a single group come last, since setColor() without a group writes to all of them
    // and would undo these.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, withOpacity(text, 0.25));
    }
    palette.setColor(QPalette::Disabled, QPalette::Highlight, withOpacity(accent, 0.5));
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     dark ? QColor(0x464646) : QColor(0xdcdcdc));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
    return palette;
}

} // namespace velmora
