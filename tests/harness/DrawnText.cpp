/*
 * Finds out what text a widget really draws, by rendering it on a paint device that records text
 * runs and discards everything else. The runs carry positions in device coordinates, from which
 * drawnLines() puts together whole lines. The remaining functions examine text that was shortened
 * with an ellipsis: what was kept on either side, and how far the ellipsis stands from the last
 * character kept. That distance comes from a text layout of its own, not from the recorded runs.
 */
#include "harness/DrawnText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextItem>
#include <QTextLayout>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace velmora {
namespace {

constexpr QChar ellipsis(0x2026);
constexpr QChar joiner(0x200D);

/// Keeps the text that is drawn on it and nothing else.
class TextRecorder : public QPaintEngine {
public:
    // Claims every feature, so that QPainter does not emulate missing ones and passes text and
    // transforms on as they are.
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override {
        // A state update says which parts changed, so the transform is kept for the text items
        // that follow. It starts as the identity.
        if (state.state() & QPaintEngine::DirtyTransform) {
            transform_ = state.transform();
        }
    }

    void drawTextItem(const QPointF& origin, const QTextItem& item) override {
        // The origin is mapped to device coordinates, which makes runs from different child
        // widgets comparable. The width is stored as the item gives it.
        runs.push_back({transform_.map(origin), item.width(), item.text()});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}

    std::vector<DrawnRun> runs;

private:
    QTransform transform_;
};

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size) : size_(size) {}

    QPaintEngine* paintEngine() const override { return &recorder; }

    // Mutable because paintEngine() is const but has to hand out an engine that can be changed.
    mutable TextRecorder recorder;

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            // At 72 dots per inch one point is one pixel, so font sizes in points do not depend on
            // the screen.
            return 72;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this metric multiplied by its fixed scale, so the scale alone means a
            // ratio of 1.
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize size_;
};

} // namespace

std::vector<DrawnRun> drawnRuns(QWidget& widget) {
    RecordingDevice device(widget.size());
    widget.render(&device);
    return device.recorder.runs;
}

QStringList drawnLines(QWidget& widget) {
    // Runs whose baselines round to the same pixel form one line: 19.6 and 20.4 both go to 20. The
    // map is ordered by baseline, so lines come out from top to bottom.
    std::map<long, std::vector<DrawnRun>> baselines;
    for (const DrawnRun& run : drawnRuns(widget)) {
        baselines[std::lround(run.origin.y())].push_back(run);
    }
    QStringList lines;
    for (auto& [baseline, runs] : baselines) {
        // Sorted by position, so right-to-left text is joined in the order seen from the left, not
        // in reading order. Nothing is inserted between runs.
        std::ranges::sort(runs, {}, [](const DrawnRun& run) { return run.origin.x(); });
        QString line;
        for (const DrawnRun& run : runs) {
            line += run.text;
        }
        lines.push_back(line);
    }
    return lines;
}

QString visibleText(const QString& text) {
    QString visible = text;
    // The left-to-right and right-to-left marks steer the direction of text and are not seen
    // themselves.
    visible.remove(QChar(0x200E));
    visible.remove(QChar(0x200F));
    return visible;
}

std::optional<std::pair<QString, QString>> keptParts(const QString& shown) {
    const QString visible = visibleText(shown);
    // The last ellipsis counts as the cut, so "a…b…c" gives "a…b" and "c". Text without one yields
    // no parts.
    const qsizetype cut = visible.lastIndexOf(ellipsis);
    if (cut < 0) {
        return std::nullopt;
    }
    QString before = visible.left(cut);
    QString after = visible.mid(cut + 1);
    // One joiner next to the cut is dropped on either side, since it shapes the neighbouring
    // letter and is not part of the text kept.
    if (before.endsWith(joiner)) {
        before.chop(1);
    }
    if (after.startsWith(joiner)) {
        after.remove(0, 1);
    }
    return std::pair{before, after};
}

double ellipsisGap(const QString& shown, const QFont& font, Qt::LayoutDirection direction) {
    const int cut = int(shown.lastIndexOf(ellipsis));
    if (cut < 1) {
        // No ellipsis, or nothing before it, gives an infinite gap, so a check against an upper
        // limit fails instead of passing by accident.
        return INFINITY;
    }
    // The last character kept, the blanks before the ellipsis and a joiner that the eliding adds
    // after the letter aside.
    int kept = cut;
    while (kept > 0 && (shown[kept - 1].isSpace() ||
                        QChar::category(shown[kept - 1].unicode()) == QChar::Other_Format)) {
        --kept;
    }
    // With "ab  …" the cut is 4 and kept is 2, so this is the width of the two spaces. It is taken
    // off the measured distance at the end.
    const double blanks = QFontMetricsF(font).horizontalAdvance(shown.mid(kept, cut - kept));
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, shown);
    characters.setPosition(kept);
    // Steps back by a whole visible character, which may be several code units: a letter with a
    // separate accent takes two, and both must be measured.
    const int last = int(characters.toPreviousBoundary());

    QTextLayout layout(shown, font);
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    // Wide enough that the text stays on one line and all positions share one axis.
    layout.createLine().setLineWidth(1e6);
    layout.endLayout();
    // Where the glyphs of some characters lie along the line.
    const auto extent = [&layout](int from, int length) {
        // Starts inside out, so that the first glyph sets both ends.
        std::pair<double, double> span{INFINITY, -INFINITY};
        for (const QGlyphRun& run : layout.glyphRuns(from, length)) {
            const QList<QPointF> positions = run.positions();
            const QList<QPointF> advances =
                run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
            for (qsizetype glyph = 0; glyph < positions.size(); ++glyph) {
                span.first = std::min(span.first, positions[glyph].x());
                span.second = std::max(span.second, positions[glyph].x() + advances[glyph].x());
            }
        }
        return span;
    };
    const auto [ellipsisStart, ellipsisEnd] = extent(cut, 1);
    const auto [keptStart, keptEnd] = extent(last, kept - last);
    // The ellipsis follows on the right in left-to-right text and on the left in right-to-left
    // text, so the nearer pair of edges is the one that adjoins. With the character at 10 to 18
    // and the ellipsis at 21 to 30, the distances are 3 and 20, and 3 counts. Blanks 3 wide then
    // leave a gap of 0.
    const double apart =
        std::min(std::abs(ellipsisStart - keptEnd), std::abs(keptStart - ellipsisEnd));
    // Blanks may measure slightly wider alone than in the layout, which must not give a negative
    // gap.
    return std::max(apart - blanks, 0.0);
}

} // namespace velmora
