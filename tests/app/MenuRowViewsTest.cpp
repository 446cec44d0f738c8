/*
 * Exercises the custom rows of the menu: clickable headings, switch and radio rows, the connection
 * status row, and the functions that prepare names and sentences for display. The fixture pops up
 * a real QMenu and sends it mouse and key events, then looks at the signals, the check states and
 * whether the menu is still open. The other tests build rows on their own and compare their size
 * hints, geometry and accessible texts with the shared metrics and the strings put in.
 */
#include "app/MenuRowViews.h"

#include "harness/Testing.h"
#include "ui/Labels.h"

#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace velmora {
namespace {

using namespace MenuRowMetrics;

/// A popped-up menu holding one heading and one switch row, and the clicks that reach them.
class MenuRowViews : public testing::Test {
protected:
    MenuRowViews() {
        heading = makeHeadingItem(UIString::powerMode, UIString::editDimming, &menu);
        switchControl = new MenuSwitch;
        switchRow = new MenuControlRow(QStringLiteral("Connect automatically"), switchControl,
                                       deviceRowMinimumWidth);
        switchItem = makeRowItem(QStringLiteral("Connect automatically"), switchRow, &menu);
        radioRow = MenuControlRow::makeRadioRow(QStringLiteral("Left"), deviceRowMinimumWidth);
        radioItem = makeRowItem(QStringLiteral("Left"), radioRow, &menu);
        menu.addAction(heading);
        menu.addAction(switchItem);
        menu.addAction(radioItem);
        menu.addAction(QStringLiteral("Quit"));
        // Away from the menu, so that no row is highlighted by the pointer of an earlier test.
        QCursor::setPos(2000, 2000);
        // The rows are added before the menu pops up, and the wait ensures that its window is on
        // screen before a test sends clicks or moves the focus.
        menu.popup({0, 0});
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&menu));
    }

    // The cast is unchecked and relies on makeHeadingItem giving the item a MenuSettingsHeading as
    // its default widget.
    MenuSettingsHeading& headingView() const {
        return *static_cast<MenuSettingsHeading*>(heading->defaultWidget());
    }

    QMenu menu;
    QWidgetAction* heading;
    MenuSwitch* switchControl;
    MenuControlRow* switchRow;
    QWidgetAction* switchItem;
    MenuControlRow* radioRow;
    QWidgetAction* radioItem;
};

TEST_F(MenuRowViews, AHeadingClickClosesTheMenuAndTriggersItsItem) {
    QSignalSpy triggered(heading, &QAction::triggered);
    QTest::mouseClick(&headingView(), Qt::LeftButton);
    EXPECT_EQ(triggered.size(), 1);
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(MenuRowViews, AHeadingOfADisabledOrHiddenItemIgnoresClicks) {
    QSignalSpy triggered(heading, &QAction::triggered);
    // Each state is tried alone: the item is enabled again before it is hidden, so a heading that
    // looked at only one of the two would fail. Calling openSettings directly also reaches the
    // heading while it cannot be clicked.
    heading->setEnabled(false);
    headingView().openSettings();
    heading->setEnabled(true);
    heading->setVisible(false);
    headingView().openSettings();
    EXPECT_EQ(triggered.size(), 0);
    EXPECT_TRUE(menu.isVisible());
}

TEST_F(MenuRowViews, AHeadingPressThatIsReleasedOutsideDoesNothing) {
    QSignalSpy triggered(heading, &QAction::triggered);
    // The press lands inside the heading and the release at y 400, far below it, so together they
    // do not make a click.
    QTest::mousePress(&headingView(), Qt::LeftButton, {}, {4, 4});
    QTest::mouseRelease(&headingView(), Qt::LeftButton, {}, {4, 400});
    EXPECT_EQ(triggered.size(), 0);
    EXPECT_TRUE(menu.isVisible());
}

TEST_F(MenuRowViews, AHeadingShowsItsDetailOnceAndKeepsTheFirstHelpForTheSameText) {
    EXPECT_TRUE(headingView().detail().isHidden());
    // The accessible name comes from the second string given to makeHeadingItem, editDimming, not
    // from powerMode.
    EXPECT_EQ(headingView().accessibleName(), localized(UIString::editDimming));
    headingView().setDetail(QStringLiteral("1 min"), QStringLiteral("Dims after 1 min"));
    // The detail "1 min" is unchanged, so the new help is dropped and the description stays "Dims
    // after 1 min". A caller cannot change the help alone.
    headingView().setDetail(QStringLiteral("1 min"), QStringLiteral("other help"));
    EXPECT_FALSE(headingView().detail().isHidden());
    EXPECT_EQ(headingView().accessibleDescription(), QStringLiteral("Dims after 1 min"));
    EXPECT_GE(headingView().sizeHint().height(), MenuSettingsHeading::minimumHeight);
}

TEST_F(MenuRowViews, ClickingTheLabelOrTheSwitchTogglesItAndTheMenuStaysOpen) {
    QSignalSpy clicked(switchControl, &QAbstractButton::clicked);
    // The first argument is the checked state and the second the enabled state, so the switch
    // starts off and can be clicked. The click on the label turns it on and the click on the
    // switch turns it off. Both count as clicked signals of the switch, so whoever listens to it
    // need not know which part was hit.
    switchRow->update(false, true);
    QTest::mouseClick(switchRow, Qt::LeftButton, {}, switchRow->label()->geometry().center());
    EXPECT_TRUE(switchControl->isChecked());
    QTest::mouseClick(switchControl, Qt::LeftButton);
    EXPECT_FALSE(switchControl->isChecked());
    EXPECT_EQ(clicked.size(), 2);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(switchControl->accessibleName(), QStringLiteral("Connect automatically"));
}

TEST_F(MenuRowViews, TheKeyboardReachesTheRowsAndSpaceOperatesThemWithoutClosing) {
    QSignalSpy clicked(&radioRow->control(), &QAbstractButton::clicked);
    menu.setFocus();
    for (QAction* expected : {static_cast<QAction*>(heading), static_cast<QAction*>(switchItem),
                              static_cast<QAction*>(radioItem)}) {
        // The key goes to whichever widget has the focus: the menu at first, then each row in
        // turn. This tests that a focused row passes Down on, so that the menu can move to the
        // next one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        ASSERT_EQ(menu.activeAction(), expected);
    }
    ASSERT_EQ(QApplication::focusWidget(), radioRow);
    // In some styles QMenu takes Space as choosing the active item, which closes the menu, so the
    // focused row has to handle the key itself.
    QTest::keyClick(radioRow, Qt::Key_Space);
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_TRUE(radioRow->control().isChecked());
    EXPECT_TRUE(menu.isVisible());
}

TEST_F(MenuRowViews, ARadioRowIsSetByAClickAndADisabledOneIgnoresClicks) {
    QSignalSpy clicked(&radioRow->control(), &QAbstractButton::clicked);
    // The row is already chosen here, so the click must still emit clicked but must not uncheck
    // the button.
    radioRow->update(true, true);
    QTest::mouseClick(radioRow, Qt::LeftButton);
    EXPECT_TRUE(radioRow->control().isChecked()) << "choosing it again keeps it chosen";

    radioRow->update(false, false);
    // Updating the row also disables its menu item, so the row and the action agree on whether it
    // can be chosen.
    EXPECT_FALSE(radioItem->isEnabled());
    QTest::mouseClick(radioRow, Qt::LeftButton);
    // The one signal is from the click on the enabled row; the click on the disabled row added
    // none.
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_FALSE(radioRow->control().isChecked());
}

TEST(MenuRadioRow, IsAtLeastItsMinimumWideAndGrowsToShowItsWholeTitle) {
    const auto* narrow = MenuControlRow::makeRadioRow(QStringLiteral("Wall"), powerRowMinimumWidth);
    EXPECT_EQ(narrow->sizeHint(), QSize(powerRowMinimumWidth, controlRowHeight));
    // The button fills the row between the two edge insets, and it is already laid out although
    // the row has never been shown.
    EXPECT_EQ(narrow->control().geometry(),
              QRect(edgeInset, radioButtonInset, powerRowMinimumWidth - 2 * edgeInset,
                    radioButtonHeight));

    auto* longer = MenuControlRow::makeRadioRow(QStringLiteral("Automatic"), deviceRowMinimumWidth);
    longer->setRadioTitle(QStringLiteral("Automatic (Beside the Mac on the right-hand side)"));
    EXPECT_GT(longer->sizeHint().width(), deviceRowMinimumWidth);
    // A menu does not cut its rows: only a name inside a title is capped, by whoever made it.
    const QString wide = QString(60, QLatin1Char('W'));
    longer->setRadioTitle(wide, QStringLiteral("spoken"));
    // The row must hold the whole title, an inset at either edge, the gap and the mark. Leaving
    // one of these out of the size hint would cut the text.
    EXPECT_GE(longer->sizeHint().width(), oneLineWidth(wide, menuRowFont()) + 2 * edgeInset +
                                              controlGap + MenuRadioButton::markSize);
    // A separate spoken text replaces the title for both the row and its button, so either one
    // reads the same when it has the focus.
    EXPECT_EQ(longer->accessibleName(), QStringLiteral("spoken"));
    EXPECT_EQ(longer->control().accessibleName(), QStringLiteral("spoken"));
    // These rows were never given a parent, so the test has to delete them itself.
    delete narrow;
    delete longer;
}

TEST(MenuRadioRow, ItsMarkFollowsTheMenuToItsTrailingEdge) {
    // A menu widens its rows to its widest one; the mark must go along, level with the switches.
    QWidget menu;
    // A hidden widget gets its resize event only when it is shown. The parent and the row are
    // therefore both visible before the resize whose effect on the button is checked.
    menu.show();
    MenuControlRow* row =
        MenuControlRow::makeRadioRow(QStringLiteral("Wall"), powerRowMinimumWidth);
    // From here the parent owns the row and deletes it at the end of the test.
    row->setParent(&menu);
    row->show();
    row->resize(400, controlRowHeight);
    EXPECT_EQ(row->control().geometry(),
              QRect(edgeInset, radioButtonInset, 400 - 2 * edgeInset, radioButtonHeight));
}

TEST(ConnectionStatusRowTest, ShowsItsWholeTitleAndWrapsALongDetailAtTheWidestRow) {
    ConnectionStatusRow row;
    row.update(QStringLiteral("Connected"), std::nullopt, StatusIcon::Style::connected);
    EXPECT_EQ(row.sizeHint().height(), ConnectionStatusRow::baseHeight);
    EXPECT_TRUE(row.detail().isHidden());

    const QString title = QString(60, QLatin1Char('x'));
    row.update(title, QStringLiteral("Second line"), StatusIcon::Style::busy,
               QStringLiteral("spoken title"));
    row.resize(row.sizeHint());
    EXPECT_GE(row.label().width(), oneLineWidth(title, row.label().font()));
    EXPECT_EQ(row.label().text(), title);
    // The spoken title takes the place of the visible one, and the detail follows after a line
    // break, so both lines are read out.
    EXPECT_EQ(row.accessibleName(), QStringLiteral("spoken title\nSecond line"));

    // The 168 characters do not fit on one line: the row stops at maximumDetailWidth and grows
    // taller than a single detail line would need.
    const QString detail = QStringLiteral("A second line of many words ").repeated(6);
    row.update(QStringLiteral("Connected"), detail, StatusIcon::Style::busy);
    EXPECT_EQ(row.sizeHint().width(), maximumDetailWidth);
    EXPECT_GT(row.sizeHint().height(),
              ConnectionStatusRow::baseHeight + row.detail().fontMetrics().height());
}

TEST(ConnectionStatusRowTest, ADetailThatFitsTakesOneLine) {
    // Measured a fraction short, as a last glyph that overhangs its advance makes it, the detail
    // would wrap inside the row made for it and leave an empty line below it.
    ConnectionStatusRow row;
    for (const QString& detail : {localized(UIString::unlockToPair), QStringLiteral("iPad"),
                                  QStringLiteral("Waiting for the iPad to unlock")}) {
        SCOPED_TRACE(detail.toStdString());
        row.update(QStringLiteral("No iPad paired"), detail, StatusIcon::Style::idle);
        EXPECT_EQ(row.sizeHint().height(),
                  ConnectionStatusRow::baseHeight + row.detail().fontMetrics().height());
    }
}

TEST(ConnectionStatusRowTest, AnotherStyleAloneOnlyRecoloursTheDot) {
    ConnectionStatusRow row;
    row.update(QStringLiteral("Connecting"), std::nullopt, StatusIcon::Style::busy);
    const QSize size = row.sizeHint();
    const QColor busy = row.dotColor();
    // The title and the missing detail are the same as before, and a row that skips unchanged
    // texts must still take the new style.
    row.update(QStringLiteral("Connecting"), std::nullopt, StatusIcon::Style::attention);
    EXPECT_NE(row.dotColor(), busy);
    EXPECT_EQ(row.dotColor(), StatusIcon::warningColor());
    EXPECT_EQ(row.sizeHint(), size);
}

TEST(ConnectionStatusRowTest, RightToLeftPutsTheTextColumnSixteenPointsFromTheLeft) {
    ConnectionStatusRow row;
    row.update(QStringLiteral("Connected"), QStringLiteral("detail"), StatusIcon::Style::idle);
    row.resize(row.sizeHint());
    // From left to right the text starts at textInset; mirrored, it starts at the smaller
    // edgeInset, as the inset for the dot is then on the other side.
    EXPECT_EQ(row.label().x(), ConnectionStatusRow::textInset);
    // No resize follows, so the change of direction must itself move the labels.
    row.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(row.label().x(), edgeInset);
    EXPECT_EQ(row.detail().x(), edgeInset);
}

TEST(MenuTexts, NamesFromOutsideShowLiterally) {
    const QString name = QStringLiteral("<b>A&B</b>");
    ConnectionStatusRow row;
    row.update(name, name, StatusIcon::Style::idle);
    // A QLabel left at its default format would detect the tags in this name and show it in bold
    // instead of as typed.
    EXPECT_EQ(row.label().textFormat(), Qt::PlainText);
    EXPECT_EQ(row.detail().textFormat(), Qt::PlainText);
    EXPECT_EQ(row.label().text(), name);

    auto* radio = MenuControlRow::makeRadioRow(name, deviceRowMinimumWidth);
    EXPECT_EQ(qobject_cast<MenuRadioButton*>(&radio->control())->title(), name);
    EXPECT_EQ(radio->control().accessibleName(), name);
    delete radio;
    // A single ampersand in a menu item marks a mnemonic and is not drawn; two of them show as
    // one.
    EXPECT_EQ(menuItemText(name), QStringLiteral("<b>A&&B</b>"));
    // QMenu puts whatever follows a tab into the shortcut column, so the tab has to become a
    // space.
    EXPECT_EQ(menuItemText(QStringLiteral("a\tb")), QStringLiteral("a b"));
}

TEST(MenuTexts, OnlyANameIsCutShortAndInItsMiddle) {
    const QString name = QStringLiteral("iPad ") + QString(80, QLatin1Char('B')) + " end";
    const QString capped = menuName(name);
    EXPECT_LE(QFontMetrics(menuFont()).horizontalAdvance(capped), maximumNameWidth);
    // Both ends survive, "iPad B" and "B end", with the ellipsis U+2026 in place of some of the 80
    // letters between them.
    EXPECT_TRUE(capped.startsWith("iPad B") && capped.endsWith("B end")) << capped.toStdString();
    EXPECT_TRUE(capped.contains(QChar(0x2026)));
    // This name is short enough to stay uncut, and its line break still becomes a space, which
    // keeps it on one line.
    EXPECT_EQ(menuName(QStringLiteral("two\nlines")), QStringLiteral("two lines"));

    const QString sentence = QStringLiteral("Words of our own that run long. ").repeated(8);
    EXPECT_EQ(menuItemText(sentence), sentence) << "a menu shows its rows whole";
}

TEST(MenuTexts, AnAmpersandInATitleFromOutsideRegistersNoShortcut) {
    // A mnemonic would make Alt+B choose the row from anywhere in the menu.
    auto* radio = MenuControlRow::makeRadioRow(QStringLiteral("Home"), deviceRowMinimumWidth);
    for (const QString& name : {QStringLiteral("A&B"), QStringLiteral("&Home")}) {
        SCOPED_TRACE(name.toStdString());
        radio->setRadioTitle(name);
        EXPECT_TRUE(radio->control().shortcut().isEmpty());
        // QAbstractButton derives a shortcut from an ampersand in its text. So text() holds the
        // form made by buttonTitle, while the accessible names keep the name as it was given.
        EXPECT_EQ(radio->control().text(), buttonTitle(name));
        EXPECT_EQ(radio->control().accessibleName(), name);
        EXPECT_EQ(radio->accessibleName(), name);
    }
    delete radio;

    // A title given to the constructor must be treated like one set later: no shortcut, and
    // title() returns it unescaped.
    MenuRadioButton made(QStringLiteral("A&B"));
    EXPECT_TRUE(made.shortcut().isEmpty());
    EXPECT_EQ(made.title(), QStringLiteral("A&B"));
}

} // namespace
} // namespace velmora
