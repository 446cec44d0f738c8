/*
 * Draws each icon style through StatusIcon::image and checks the result pixel by pixel, after
 * checking which style an AppStatus and the VPN warning flag select. Helpers read alpha values
 * from a rendered glyph, and inkAlong turns a row or column into a short text, so that an expected
 * edge can be written as a string. Apart from the loop over both pixel ratios, the geometry tests
 * use the default ratio and give coordinates in device pixels of a 40 by 36 image. The tests share
 * no state; each renders its own images.
 */
#include "app/StatusIcon.h"

#include "harness/Testing.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>

#include <set>
#include <string>
#include <vector>

namespace velmora {
namespace {

using StatusIcon::Style;

// The image test and the probe test loop over this list, so a style missing here would go
// unchecked by both.
constexpr Style allStyles[] = {Style::idle, Style::busy, Style::connected, Style::attention,
                               Style::warning};

struct StyleCase {
    AppStatus status;
    bool warning;
    Style style;
};

TEST(StatusIconTest, StyleFollowsTheStatusUnlessTheVPNWarningIsShown) {
    const StyleCase cases[] = {
        {AppStatus::Unsupported{"No Sidecar"}, false, Style::attention},
        {AppStatus::NoPairedDevices{}, false, Style::idle},
        {AppStatus::ChooseIPad{}, false, Style::idle},
        {AppStatus::AutoConnectOff{}, false, Style::idle},
        {AppStatus::WaitingForUSB{}, false, Style::idle},
        {AppStatus::Connecting{"iPad", 2}, false, Style::busy},
        {AppStatus::Retrying{"iPad", "Timed out"}, false, Style::busy},
        {AppStatus::Paused{"iPad", 3}, false, Style::attention},
        {AppStatus::WaitingForSidecar{"iPad"}, false, Style::busy},
        {AppStatus::Connected{"iPad"}, false, Style::connected},
        {AppStatus::Disconnecting{"iPad"}, false, Style::busy},
        {AppStatus::Disconnected{"iPad"}, false, Style::idle},
        {AppStatus::AlreadyActive{"iPad"}, false, Style::connected},
        {AppStatus::Connected{"iPad"}, true, Style::warning},
        {AppStatus::NoPairedDevices{}, true, Style::warning},
        {AppStatus::Paused{"iPad", 3}, true, Style::warning},
    };
    // The last three cases repeat statuses from above with the flag set: connected, idle and
    // attention each give way to the warning.
    for (const auto& [status, warning, style] : cases) {
        EXPECT_EQ(StatusIcon::style(status, warning), style)
            << status.value.index() << (warning ? " with" : " without") << " the warning";
    }
}

TEST(StatusIconTest, ImagesAreTemplatesInBlackExceptTheOrangeWarning) {
    for (const Style style : allStyles) {
        for (const double ratio : {1.0, 2.0}) {
            const StatusImage made = StatusIcon::image("Connected to iPad", style, ratio);
            SCOPED_TRACE(testing::Message() << "style " << int(style) << " at " << ratio << "x");
            // The size is in device pixels: 20 by 18 at ratio 1, 40 by 36 at ratio 2.
            EXPECT_EQ(made.image.size(), QSize(20, 18) * ratio);
            EXPECT_EQ(made.image.devicePixelRatio(), ratio);
            EXPECT_EQ(made.accessibilityDescription, "Connected to iPad");
            const bool isWarning = style == Style::warning;
            EXPECT_EQ(made.isTemplate, !isWarning);
            const QColor ink = isWarning ? StatusIcon::warningColor() : QColor(Qt::black);
            int inked = 0;
            for (int y = 0; y < made.image.height(); ++y) {
                for (int x = 0; x < made.image.width(); ++x) {
                    const QColor pixel = made.image.pixelColor(x, y);
                    // Only fully opaque pixels are compared with the ink. A partly covered edge
                    // pixel is skipped, and its alpha is the business of the geometry tests below.
                    if (pixel.alpha() == 255) {
                        ++inked;
                        ASSERT_EQ(pixel.rgb(), ink.rgb()) << x << ", " << y;
                    }
                }
            }
            // Without this an empty image would pass, because the colour check above would never
            // run.
            EXPECT_GT(inked, 0);
        }
    }
    EXPECT_EQ(StatusIcon::image("", Style::idle).image.devicePixelRatio(),
              StatusIcon::menuBarPixelRatio);
}

int alphaAt(const QImage& image, QPoint pixel) {
    return image.pixelColor(pixel).alpha();
}

QImage glyph(Style style) {
    return StatusIcon::image("", style).image;
}

// Probes in device pixels of the 2x image, each in the middle of a shape of the glyph.
struct Probe {
    const char* where;
    QPoint pixel;
    std::set<Style> inked;
};

TEST(StatusIconTest, EachStyleHasItsMarkWhereTheGeometryPutsIt) {
    const std::set<Style> all(std::begin(allStyles), std::end(allStyles));
    const std::set<Style> outlined{Style::idle, Style::busy, Style::connected, Style::attention};
    const Probe probes[] = {
        {"left outline", {2, 18}, all},
        {"top outline", {20, 4}, all},
        {"inside the screen, off every mark", {8, 18}, {Style::warning}},
        {"the bar", {20, 27}, outlined},
        {"just above the bar", {20, 25}, {Style::warning}},
        {"the exclamation stroke", {20, 12}, {Style::attention}},
        {"the exclamation dot", {20, 22}, {Style::attention}},
        {"between the first two busy dots", {17, 14}, {Style::warning}},
        {"last busy dot", {26, 16}, {Style::busy, Style::warning}},
        {"the check mark's long arm", {22, 15}, {Style::connected, Style::warning}},
        {"the check mark's short arm", {15, 18}, {Style::connected, Style::warning}},
    };
    // The probes ask for exactly 0 or 255, so a probe has to stay clear of antialiased edges. The
    // left outline, for example, covers columns 1 to 3 and is probed at column 2.
    for (const Style style : allStyles) {
        const QImage image = glyph(style);
        for (const auto& [where, pixel, inked] : probes) {
            const int alpha = alphaAt(image, pixel);
            if (inked.contains(style)) {
                EXPECT_EQ(alpha, 255) << where << " of style " << int(style);
            } else {
                EXPECT_EQ(alpha, 0) << where << " of style " << int(style);
            }
        }
    }
}

/// The runs of fully inked pixels along a row or column, as "from-to" with `to` excluded, and a
/// "~N" for every pixel that is partly covered.
std::string inkAlong(const QImage& image, QPoint start, QPoint step, int count) {
    std::string runs;
    // Negative while no run is open, otherwise the index at which the open run began.
    int runStart = -1;
    for (int i = 0; i <= count; ++i) {
        // The loop takes one step past the end and reads it as transparent, which closes a run
        // that reaches the last pixel.
        const int alpha = i < count ? alphaAt(image, start + step * i) : 0;
        if (alpha == 255 && runStart < 0) {
            runStart = i;
        }
        // A partly covered pixel ends a run as a transparent one does, and the run is written
        // before the "~N" of that pixel. Alphas 0, 255, 255, 128, 0 give "1-3 ~3 ".
        if (alpha != 255 && runStart >= 0) {
            runs += std::to_string(runStart) + "-" + std::to_string(i) + " ";
            runStart = -1;
        }
        if (alpha != 0 && alpha != 255) {
            runs += "~" + std::to_string(i) + " ";
        }
    }
    return runs;
}

std::string row(Style style, int y) {
    return inkAlong(glyph(style), {0, y}, {1, 0}, 40);
}

std::string column(Style style, int x) {
    return inkAlong(glyph(style), {x, 0}, {0, 1}, 36);
}

TEST(StatusIconTest, StraightEdgesLieOnWholeDevicePixelsAtTwiceTheResolution) {
    // The 1.5-point outline is three pixels wide; the bar, moved onto the pixel grid, two pixels
    // high with two pixels of screen below it.
    EXPECT_EQ(row(Style::idle, 12), "1-4 36-39 ");
    // From the top: outline 3 to 5, bar 26 and 27, two clear pixels 28 and 29, bottom outline 30
    // to 32. A "~" in the text would mean that an edge had slipped off the pixel grid.
    EXPECT_EQ(column(Style::idle, 20), "3-6 26-28 30-33 ");
    EXPECT_EQ(row(Style::busy, 12), "1-4 36-39 ");
    EXPECT_EQ(row(Style::attention, 12), "1-4 18-22 36-39 ");
    // The warning is a filled screen, so the gap from 18 to 22 is the exclamation stroke that
    // attention draws in the row above.
    EXPECT_EQ(row(Style::warning, 12), "1-18 22-39 ");
    // Column 16 misses the exclamation mark, so the only gap is the bar at 26 and 27.
    EXPECT_EQ(column(Style::warning, 16), "3-26 28-33 ");
}

TEST(StatusIconTest, TheWarningCutsOutExactlyTheMarksThatAttentionFills) {
    const QImage attention = glyph(Style::attention);
    const QImage warning = glyph(Style::warning);
    // Around the marks, clear of the screen's rounded corners.
    for (int y = 6; y < 30; ++y) {
        for (int x = 12; x < 28; ++x) {
            // Where one glyph is inked the other is clear, so the two alphas add up to 255 even on
            // antialiased edges. The tolerance of 2 leaves room for rounding in each image.
            EXPECT_NEAR(alphaAt(attention, {x, y}) + alphaAt(warning, {x, y}), 255, 2)
                << x << ", " << y;
        }
    }
}

} // namespace
} // namespace velmora
