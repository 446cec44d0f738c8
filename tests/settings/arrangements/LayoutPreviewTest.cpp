#include "settings/arrangements/LayoutPreview.h"

#include "harness/DrawnText.h"
#include "harness/Testing.h"

#include <QImage>
#include <QTest>

#include <utility>
#include <vector>

namespace velmora {
namespace {

using Screen = DisplayLayout::Screen;

/// A Mac display with the iPad right of it, tops aligned, 3000 x 1200 points in all.
DisplayLayout wideLayout() {
    return {{{QStringLiteral("mac"), QStringLiteral("Studio Display"), {0, 0, 1800, 1200}},
             {DisplayLayout::sidecarID, QStringLiteral("iPad"), {1800, 0, 1200, 900}}}};
}

/// The MacBook with the iPad on its right, as the editor shows it.
DisplayLayout macBookLayout() {
    return {{{QStringLiteral("mac"), QStringLiteral("Built-in Retina Display"), {0, 0, 1512, 982}},
             {DisplayLayout::sidecarID, QStringLiteral("iPad"), {1512, 0, 1366, 1024}}}};
}

struct Move {
    QString id;
    Point offset;
};

/// A preview on screen at a fixed size, and the moves it reported.
class LayoutPreviewTest : public testing::Test {
protected:
    void show(const DisplayLayout& layout, bool editable, QSize size = {300, 200}) {
        preview.setDisplayLayout(layout);
        preview.setSidecarName(QStringLiteral("Anna’s iPad"));
        if (editable) {
            preview.setMoveHandler([this](const QString& id, Point offset) {
                moves.push_back({id, offset});
                auto moved = preview.displayLayout();
                moved.moveScreen(id, offset);
                preview.setDisplayLayout(moved);
            });
        }
        preview.setFixedSize(size);
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    }

    QPoint centreOf(const QString& id) const { return preview.placedFrame(id)->center().toPoint(); }

    /// Presses on `from` and moves the pointer by `by` in steps, leaving the button down.
    void dragBy(QPoint from, QPoint by) {
        QTest::mousePress(&preview, Qt::LeftButton, {}, from);
        constexpr int steps = 4;
        for (int step = 1; step <= steps; ++step) {
            QTest::mouseMove(&preview, from + by * step / steps);
        }
    }

    LayoutPreview preview;
    std::vector<Move> moves;
};

TEST_F(LayoutPreviewTest, ScalesTheBoundsIntoItsSpaceAndCentresThem) {
    for (const bool editable : {false, true}) {
        const auto& style = editable ? LayoutPreview::editableStyle : LayoutPreview::plainStyle;
        const double scale = LayoutPreview::scale(wideLayout(), {300, 200}, style);
        EXPECT_DOUBLE_EQ(scale, editable ? 0.074 : 0.1);

        const auto mac = LayoutPreview::placedFrame(wideLayout().screens[0].frame, wideLayout(),
                                                    {300, 200}, scale);
        const auto iPad = LayoutPreview::placedFrame(wideLayout().screens[1].frame, wideLayout(),
                                                     {300, 200}, scale);
        EXPECT_DOUBLE_EQ(mac.width(), 1800 * scale);
        EXPECT_DOUBLE_EQ(iPad.height(), 900 * scale);
        // The left and right margins are equal, and so are the top and bottom ones.
        EXPECT_DOUBLE_EQ(mac.left(), 300 - iPad.right());
        EXPECT_DOUBLE_EQ(mac.top(), 200 - mac.bottom());
        EXPECT_DOUBLE_EQ(mac.right(), iPad.left());
    }
    EXPECT_EQ(LayoutPreview::scale(DisplayLayout{}, {300, 200}, LayoutPreview::plainStyle), 0);
}

TEST_F(LayoutPreviewTest, APlainPreviewIgnoresDrags) {
    show(wideLayout(), false);
    dragBy(centreOf(DisplayLayout::sidecarID), {-40, 30});
    EXPECT_FALSE(preview.draggedScreen());
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, centreOf(DisplayLayout::sidecarID));
    EXPECT_EQ(preview.displayLayout(), wideLayout());
    EXPECT_EQ(preview.focusPolicy(), Qt::NoFocus);

    // Nor does it label the displays.
    const QImage drawn = preview.grab().toImage();
    auto renamed = wideLayout();
    renamed.screens[0].name = QStringLiteral("Another Display");
    preview.setDisplayLayout(renamed);
    preview.setSidecarName(QStringLiteral("Another iPad"));
    EXPECT_EQ(preview.grab().toImage(), drawn);
}

TEST_F(LayoutPreviewTest, ADragReportsItsTranslationInLayoutPointsOnceItEnds) {
    show(macBookLayout(), true, {406, 196});
    const double scale = preview.scale();
    const QRectF macBefore = *preview.placedFrame(QStringLiteral("mac"));
    const QPoint start = centreOf(DisplayLayout::sidecarID);

    dragBy(start, {-60, 90});
    EXPECT_EQ(preview.draggedScreen(), DisplayLayout::sidecarID);
    EXPECT_TRUE(moves.empty());
    // The others stay where they are while the dragged one follows the pointer.
    EXPECT_EQ(*preview.placedFrame(QStringLiteral("mac")), macBefore);
    const QImage during = preview.grab().toImage();
    const QColor accent = preview.palette().color(QPalette::Highlight);
    const QColor underPointer = during.pixelColor(start + QPoint(-60, 90));
    EXPECT_LT(std::abs(underPointer.hue() - accent.hue()), 12);

    QTest::mouseRelease(&preview, Qt::LeftButton, {}, start + QPoint(-60, 90));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].id, DisplayLayout::sidecarID);
    EXPECT_NEAR(moves[0].offset.x, -60 / scale, 1e-9);
    EXPECT_NEAR(moves[0].offset.y, 90 / scale, 1e-9);
    EXPECT_FALSE(preview.draggedScreen());
    // Dragged down and to the left, the iPad snapped below the Mac.
    EXPECT_EQ(preview.displayLayout().screens[1].frame.y, 982);
}

TEST_F(LayoutPreviewTest, AMovementShorterThanThreePointsIsNoDrag) {
    show(macBookLayout(), true, {406, 196});
    const QPoint start = centreOf(DisplayLayout::sidecarID);
    dragBy(start, {2, 2});
    EXPECT_FALSE(preview.draggedScreen());
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, start + QPoint(2, 2));
    EXPECT_TRUE(moves.empty());

    // A press beside every display starts nothing either.
    dragBy({2, 2}, {80, 80});
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, {82, 82});
    EXPECT_TRUE(moves.empty());
}

TEST_F(LayoutPreviewTest, EscapeCancelsADragUnderWay) {
    show(macBookLayout(), true, {406, 196});
    const QPoint start = centreOf(DisplayLayout::sidecarID);
    preview.setFocus();
    dragBy(start, {-60, 90});
    QTest::keyClick(&preview, Qt::Key_Escape);
    EXPECT_FALSE(preview.draggedScreen());
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, start + QPoint(-60, 90));
    EXPECT_TRUE(moves.empty());
}

TEST_F(LayoutPreviewTest, ArrowKeysCarryTheIPadAlongAndRoundTheDisplays) {
    show(macBookLayout(), true, {406, 196});
    preview.setFocus();
    const auto iPad = [this] { return preview.displayLayout().screens[1].frame; };
    QTest::keyClick(&preview, Qt::Key_Down);
    EXPECT_EQ(iPad().x, 1512);
    EXPECT_GT(iPad().y, 0);
    // Down the right edge, then round the corner below the Mac and on to its left side.
    for (int press = 0; press < 20 && iPad().y < 982; ++press) {
        QTest::keyClick(&preview, Qt::Key_Down);
    }
    EXPECT_EQ(iPad().y, 982);
    for (int press = 0; press < 40 && iPad().x > -1366; ++press) {
        QTest::keyClick(&preview, Qt::Key_Left);
    }
    EXPECT_EQ(iPad().x, -1366);
    EXPECT_TRUE(preview.displayLayout().isValid());
}

TEST_F(LayoutPreviewTest, TheIPadIsLabelledWithTheDeviceNameWhateverTheLayoutSays) {
    auto renamed = macBookLayout();
    renamed.screens[1].name = QStringLiteral("Sidecar Display");
    auto named = macBookLayout();
    named.screens[1].name = QStringLiteral("Anna’s iPad");
    show(renamed, true, {406, 196});
    const QImage withOtherName = preview.grab().toImage();
    preview.setDisplayLayout(named);
    EXPECT_EQ(preview.grab().toImage(), withOtherName);
    // The Mac's own display is labelled with its name.
    auto otherMac = named;
    otherMac.screens[0].name = QStringLiteral("Studio Display");
    preview.setDisplayLayout(otherMac);
    EXPECT_NE(preview.grab().toImage(), withOtherName);
}

TEST_F(LayoutPreviewTest, ALabelTooLongForItsDisplayShowsTheNamesOwnCharactersCutAtItsEnd) {
    auto unnamedMac = macBookLayout();
    unnamedMac.screens[0].name.clear();
    show(unnamedMac, true, {406, 196});
    for (const QString& name :
         {QStringLiteral("On the desk extraordinarily long-namedarrangementofthedisplays"),
          QStringLiteral(
              "机の右側に置いたiPadの配置と机の左側のSidecarDisplayArrangementの配置")}) {
        // Each breaks where no blank is: after a hyphen, before a word too long for the rest of
        // the line, between ideographs.
        SCOPED_TRACE(name.toStdString());
        preview.setSidecarName(name);
        const QStringList lines = drawnLines(preview);
        ASSERT_EQ(lines.size(), 2);
        const auto kept = keptParts(lines[1]);
        ASSERT_TRUE(kept) << "cut";
        // Line by line, the name itself: only the blank at the break is left out.
        qsizetype at = 0;
        for (const QString& piece : {visibleText(lines[0]), kept->first}) {
            while (at < name.size() && name[at].isSpace()) {
                ++at;
            }
            EXPECT_EQ(name.mid(at, piece.size()), piece);
            at += piece.size();
        }
    }
}

TEST_F(LayoutPreviewTest, OnlyAScreenAtTheOriginGetsTheMainDisplayBar) {
    // Moving every screen by the same amount draws them in the same places, so the drawings
    // differ by the bar alone.
    const auto shifted = [](DisplayLayout layout, double by) {
        for (auto& screen : layout.screens) {
            screen.frame.x += by;
        }
        return layout;
    };
    const auto drawing = [this](const DisplayLayout& layout) {
        preview.setDisplayLayout(layout);
        return preview.grab().toImage();
    };
    show(wideLayout(), false);
    EXPECT_NE(drawing(wideLayout()), drawing(shifted(wideLayout(), 10)));
    EXPECT_EQ(drawing(shifted(wideLayout(), 10)), drawing(shifted(wideLayout(), 20)));

    auto iPadIsMain = wideLayout();
    iPadIsMain.screens[0].frame.x = -1800;
    iPadIsMain.screens[1].frame = {0, 0, 1200, 900};
    EXPECT_NE(drawing(iPadIsMain), drawing(shifted(iPadIsMain, 10)));
}

TEST_F(LayoutPreviewTest, ALayoutWithoutScreensDrawsNothing) {
    show(DisplayLayout{}, true);
    const QImage image = preview.grab().toImage();
    QImage blank(image.size(), image.format());
    blank.fill(preview.palette().color(QPalette::Window));
    EXPECT_EQ(image, blank);
    dragBy({150, 100}, {30, 30});
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, {180, 130});
    EXPECT_TRUE(moves.empty());
}

} // namespace
} // namespace velmora
