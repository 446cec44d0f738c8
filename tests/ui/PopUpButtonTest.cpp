// A pop-up button's choice and open list with names too long for them, in every direction of
// writing.

#include "ui/PopUpButton.h"

#include "harness/DrawnText.h"
#include "harness/Testing.h"
#include "ui/ControlStyle.h"
#include "ui/Labels.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include <string>

namespace velmora {
namespace {

/// A window as wide as the screen with a pop-up button at its right edge, styled as the settings
/// are.
class PopUpButtonTest : public testing::Test {
protected:
    // The stretch takes the spare width and so pushes the button to the right edge. Adding the
    // button to the window's layout makes the window its parent, which then deletes it.
    PopUpButtonTest() {
        applyControlStyle(window);
        auto* layout = new QHBoxLayout(&window);
        layout->addStretch();
        layout->addWidget(popUp);
        window.setGeometry(screen().availableGeometry().adjusted(0, 100, 0, -100));
    }

    static QScreen& screen() { return *QGuiApplication::primaryScreen(); }

    /// The tooltip that hovering `point` of `widget` shows; empty when it shows none.
    static QString hover(QWidget& widget, QPoint point) {
        // The event carries the point both in the widget's own coordinates and in the screen's. It
        // is sent directly, so the tooltip can be read as soon as sendEvent returns, without
        // waiting for a real hover.
        QHelpEvent event(QEvent::ToolTip, point, widget.mapToGlobal(point));
        QApplication::sendEvent(&widget, &event);
        // A widget without a tooltip leaves the event to its parent.
        const QString tip =
            event.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return tip;
    }

    QWidget window;
    PopUpButton* popUp = new PopUpButton(QStringLiteral("Arrangement"));
};

TEST_F(PopUpButtonTest, TheOpenListStaysOnTheScreenAndCutsANameTooLongForItInItsMiddle) {
    // The words before the run of W are 16 characters with their blank, and those after it 14. The
    // size checks below use these numbers: more than 16 and more than 14 kept means that both ends
    // are whole and the cut falls among the W.
    const QString longName = QStringLiteral("Left of the Mac ") + QString(150, QLatin1Char('W')) +
                             QStringLiteral(" by the window");
    popUp->addItems({QStringLiteral("Automatic"), longName});
    popUp->setFixedWidth(160);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    popUp->showPopup();
    QAbstractItemView& list = *popUp->view();
    // The open list has a window of its own, apart from the button's, so it needs its own wait
    // before its place and its drawing are looked at.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.window()));

    const QRect room = screen().availableGeometry();
    // The button is only 160 wide and sits at the right edge, so a list widened for the long name
    // has to reach to the left, but not past the screen's edge.
    EXPECT_LE(list.window()->width(), room.width());
    EXPECT_GE(list.window()->x(), room.left());

    const QStringList drawn = drawnLines(*list.viewport());
    // Both lines are indexed below, so a different count must stop the test.
    ASSERT_EQ(drawn.size(), 2);
    EXPECT_EQ(drawn[0], QStringLiteral("Automatic"));
    const auto kept = keptParts(drawn[1]);
    ASSERT_TRUE(kept) << drawn[1].toStdString();
    // A name already cut that is cut again while drawing would show two ellipses.
    EXPECT_EQ(drawn[1].count(QChar(0x2026)), 1) << "cut once";
    EXPECT_TRUE(longName.startsWith(kept->first) && kept->first.size() > 16);
    EXPECT_TRUE(longName.endsWith(kept->second) && kept->second.size() > 14);
    for (const DrawnRun& run : drawnRuns(*list.viewport())) {
        EXPECT_LE(run.origin.x() + run.width, list.viewport()->width()) << "within the list";
    }
    // visualRect answers in the viewport's coordinates, which is why the viewport, not the list,
    // is hovered.
    const auto rowCentre = [&](int row) {
        return list.visualRect(popUp->model()->index(row, 0)).center();
    };
    // Only the row that was cut offers its name in a tooltip.
    EXPECT_EQ(hover(*list.viewport(), rowCentre(1)), plainToolTip(longName));
    EXPECT_EQ(hover(*list.viewport(), rowCentre(0)), QString()) << "shown whole";
    popUp->hidePopup();
}

TEST_F(PopUpButtonTest, AListAsWideAsItsLongestNameShowsEveryNameWhole) {
    // The button gets no fixed width here, unlike in the test above. Comparing the whole list of
    // drawn lines also checks their order and that no name has gained an ellipsis.
    const QStringList names{QStringLiteral("Automatic"),
                            QStringLiteral("Beside the Mac on the right-hand side of the desk"),
                            QStringLiteral("机の右側に置いたiPadの配置")};
    popUp->addItems(names);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    popUp->showPopup();
    QAbstractItemView& list = *popUp->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.window()));
    EXPECT_EQ(drawnLines(*list.viewport()), names);
    popUp->hidePopup();
}

TEST_F(PopUpButtonTest, ACutChoiceEndsInAnEllipsisAtItsCutInEitherDirection) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    popUp->setFixedWidth(120);
    for (const QString& name :
         {QStringLiteral("Beside the Mac on the right-hand side of the desk"),
          QStringLiteral("الآيباد على يمين الماك فوق المكتب الكبير في غرفة العمل"),
          QStringLiteral("האייפד מימין למק על השולחן הגדול בחדר העבודה")}) {
        // Emptying the list first makes the added name the only item, and so the choice that
        // shownText gives.
        popUp->clear();
        popUp->addItem(name);
        // The layout's direction is set apart from the name's script, so each name is also tried
        // in a line that runs against its own writing.
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(name.toStdString() +
                         (direction == Qt::LeftToRight ? ", left to right" : ", right to left"));
            popUp->setLayoutDirection(direction);
            const QString shown = popUp->shownText();
            const auto kept = keptParts(shown);
            ASSERT_TRUE(kept);
            EXPECT_TRUE(name.startsWith(kept->first));
            EXPECT_LT(ellipsisGap(shown, popUp->font(), direction), 2) << "kerning aside";
        }
    }
}

} // namespace
} // namespace velmora
