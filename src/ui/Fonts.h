#pragma once

#include <QFont>

namespace velmora {

// The Mac's text styles. Sizes are in points as the Mac counts them, one point to a device-
// independent pixel on every system, so that layouts measured on the Mac hold everywhere.

/// The Mac's standard system font size.
inline constexpr int systemFontSize = 13;

enum class TextStyle {
    /// 13 regular: what controls and most labels use.
    body,
    /// 12 regular: notes under a setting.
    callout,
    /// 13 bold: headings of blocks.
    headline,
    /// 11 regular.
    subheadline,
    /// 10 regular.
    footnote,
    /// 10 regular: the smallest labels.
    caption,
    /// 22 bold: the header of a pane.
    title,
    /// 17 regular.
    title2,
    /// 15 regular.
    title3,
};

/// The system font: on the Mac the platform's own, elsewhere Inter when it is installed, else the
/// toolkit's default family.
QFont systemFont(int size, QFont::Weight weight = QFont::Normal);
QFont font(TextStyle style);
/// `base` in another weight.
QFont withWeight(QFont base, QFont::Weight weight);

/// The width of `text` on one line as a layout that wraps or elides it measures it, rounded up:
/// the font's own rounded advance can fall short of it by a fraction of a point, and then a text
/// that fits is wrapped or cut.
int oneLineWidth(const QString& text, const QFont& font);

} // namespace velmora
