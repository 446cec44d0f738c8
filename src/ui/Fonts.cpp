/*
 * Builds fonts sized in pixels from a single family, and measures text set in them. font() turns a
 * text style into a size and weight and hands them to systemFont(), which asks systemFamily() for
 * the family. That family is looked up once and shared by later calls, so the application object
 * must exist before the first one.
 */
#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QTextLayout>

#include <cmath>

namespace velmora {
namespace {

/// Room enough for any line.
constexpr qreal unboundedLine = 1e6;

/// Debian's fonts-inter: the closest free match to the Mac's system font.
constexpr auto portableFamily = "Inter";

QString systemFamily() {
    // A static local runs its initialiser once, on the first call; a font installed later goes
    // unnoticed until the next start.
    static const QString family = [] {
        // The Mac's platform font is its system font already.
        if (QGuiApplication::platformName() == QLatin1String("cocoa")) {
            return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        }
        if (QFontDatabase::families().contains(QLatin1String(portableFamily))) {
            return QString::fromLatin1(portableFamily);
        }
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

} // namespace

QFont systemFont(int size, QFont::Weight weight) {
    QFont font(systemFamily());
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

QFont withWeight(QFont base, QFont::Weight weight) {
    base.setWeight(weight);
    return base;
}

QFont font(TextStyle style) {
    switch (style) {
    case TextStyle::body:
        return systemFont(systemFontSize);
    case TextStyle::callout:
        return systemFont(12);
    case TextStyle::headline:
        return systemFont(systemFontSize, QFont::Bold);
    case TextStyle::subheadline:
        return systemFont(11);
    case TextStyle::footnote:
    case TextStyle::caption:
        return systemFont(10);
    case TextStyle::title:
        return systemFont(22, QFont::Bold);
    case TextStyle::title2:
        return systemFont(17);
    case TextStyle::title3:
        return systemFont(15);
    }
    return systemFont(systemFontSize);
}

int oneLineWidth(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        // endLayout() has to follow beginLayout() on this way out too.
        layout.endLayout();
        return 0;
    }
    line.setLineWidth(unboundedLine);
    layout.endLayout();
    // Rounds up: a natural width of 40.2 gives 41, where 40 would make the text wrap or elide.
    return static_cast<int>(std::ceil(line.naturalTextWidth()));
}

} // namespace velmora
