// The Mac's shapes of the controls: what the style sheet draws must still show what a control
// says.

#include "ui/ControlStyle.h"

#include "harness/DrawnText.h"
#include "harness/Pixels.h"
#include "harness/Testing.h"
#include "ui/Alerts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PopUpButton.h"
#include "ui/PopUpList.h"
#include "ui/Switch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace velmora {
namespace {

/// In one appearance. A widget with a style sheet takes the application's palette, not its
/// parent's, as on a Mac every window takes the system's.
class ControlStyleTest : public testing::TestWithParam<Appearance> {
protected:
    // The palette is in place before the window is styled and shown, so the first drawing is
    // already in the appearance under test.
    ControlStyleTest() {
        QApplication::setPalette(standardPalette(GetParam()));
        applyControlStyle(window);
        window.resize(300, 200);
        window.show();
    }
    // The application's palette outlives the test, so it is put back for whatever runs next in the
    // same process.
    ~ControlStyleTest() override { QApplication::setPalette(systemPalette); }

    // Initialised before the constructor's body changes the palette, so it holds the one to
    // restore. Setting it in the body after that change would keep the wrong one.
    const QPalette systemPalette = QApplication::palette();
    QWidget window;
};

TEST_P(ControlStyleTest, ADestructiveButtonHasARedTitle) {
    const std::unique_ptr<QMessageBox> alert(
        makeAlert(&window, {.title = "Forget?",
                            .buttons = {{"Forget", AlertButton::Role::destructive, {}},
                                        {"Cancel", AlertButton::Role::cancel, {}}}}));
    alert->show();
    QPushButton* forget = nullptr;
    QPushButton* cancel = nullptr;
    // The conditional picks which pointer is assigned: the button named "Forget" goes to one and
    // any other to the other. Both must be found before they are used below.
    for (QAbstractButton* button : alert->buttons()) {
        (button->accessibleName() == "Forget" ? forget : cancel) =
            qobject_cast<QPushButton*>(button);
    }
    ASSERT_TRUE(forget && cancel);
    // Taken from the window's palette, so the red looked for is the one for the appearance under
    // test.
    const QColor red = systemColor(SystemColor::red, window.palette());
    // Only the strokes of the title are red, so a small number of pixels is enough. The Cancel
    // button must have none, which shows that the colour comes from the role.
    EXPECT_GT(pixelsNear(forget->grab().toImage(), forget->rect(), red), 10);
    EXPECT_EQ(pixelsNear(cancel->grab().toImage(), cancel->rect(), red), 0);
}

TEST_P(ControlStyleTest, TheDividerOfAPopUpMenuShows) {
    auto* popUp = new PopUpButton("Choice");
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(popUp);
    popUp->addItems({"One", "Two"});
    // The separator takes row 1 and pushes "Two" to row 2, so index (1, 0) below is the separator.
    popUp->insertSeparator(1);
    popUp->showPopup();
    QAbstractItemView& list = *popUp->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.window()));
    // visualRect() gives viewport coordinates, so the viewport is what is grabbed. An image of the
    // whole popup would be offset by its frame.
    const QImage image = list.viewport()->grab().toImage();
    const QRect separator = list.visualRect(popUp->model()->index(1, 0));
    ASSERT_FALSE(separator.isEmpty());
    // One pixel from the top left of the separator's row stands for the background, so the line
    // must not pass through that point.
    const QColor background = image.pixelColor(separator.left() + 1, separator.top());
    int lined = 0;
    for (int y = separator.top(); y <= separator.bottom(); ++y) {
        const QColor pixel = image.pixelColor(separator.center().x(), y);
        // Scans down the middle of the row and counts the pixels whose lightness, from 0 to 255,
        // is more than 20 away from the background. The difference is absolute, so a line lighter
        // or darker than the menu counts in both appearances.
        if (std::abs(pixel.lightness() - background.lightness()) > 20) {
            ++lined;
        }
    }
    EXPECT_GE(lined, 1) << "a line across the separator row";
    popUp->hidePopup();
}

/// The first and last columns of `rect` in `image` that hold a pixel close to `color`.
std::optional<std::pair<int, int>> inkColumns(const QImage& image, const QRect& rect,
                                              const QColor& color) {
    // Stays empty when no column has the colour, so callers can tell missing ink from ink in
    // column 0.
    std::optional<std::pair<int, int>> columns;
    for (int x = rect.left(); x <= rect.right(); ++x) {
        if (pixelsNear(image, QRect(x, rect.top(), 1, rect.height()), color) > 0) {
            // The first column is kept from the first hit on, and the last moves with each hit.
            // Ink in columns 12, 13 and 20 gives (12, 12), (12, 13) and then (12, 20), so gaps
            // between letters do not matter.
            columns = {columns ? columns->first : x, x};
        }
    }
    return columns;
}

/// How wide the ink of `text` is, drawn on its own in `font` and `color` on `background`: light
/// text on a dark face comes out a shade bolder than dark text on a light one.
int inkWidth(const QString& text, const QFont& font, const QColor& color,
             const QColor& background) {
    const QFontMetrics metrics(font);
    // Leaves 10 pixels on each side and 2 above and below, so that a glyph reaching past its
    // advance is not cut and the measured width is that of the full ink.
    QImage image(metrics.horizontalAdvance(text) + 20, metrics.height() + 4, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(color);
    // With a point, drawText() places the baseline, so the ascent is added to bring the tops of
    // the letters below the upper margin.
    painter.drawText(QPoint(10, metrics.ascent() + 2), text);
    // Drawing is finished before the pixels are read.
    painter.end();
    const auto ink = inkColumns(image, image.rect(), color);
    // Both columns are inclusive, hence the 1: ink from 12 to 20 is 9 wide. Without ink the width
    // is 0.
    return ink ? ink->second - ink->first + 1 : 0;
}

TEST_P(ControlStyleTest, APopUpShowsItsChoiceWholeOrCutAtALetterWithAnEllipsis) {
    const QString longName = QStringLiteral("Beside the Mac on the right-hand side of the desk");
    const struct {
        // 0 means that no width is imposed, and the button then keeps the size it asks for.
        int width;
        QString text;
        bool whole;
    } cases[]{
        // The delay pickers' width, with the longest delays they show.
        {114, QStringLiteral("1 min 30 s"), true},
        {114, QStringLiteral("59 min 59 s"), true},
        // The port and stand pickers' width.
        {190, longName, false},
        // At its own width.
        {0, longName, true},
    };
    auto* layout = new QVBoxLayout(&window);
    for (const auto& [width, text, whole] : cases) {
        SCOPED_TRACE(text.toStdString() + " at " + std::to_string(width));
        auto* popUp = new PopUpButton(QStringLiteral("Choice"));
        // Aligned left so that the layout leaves the button at its own width. Stretched across the
        // window, the case without a fixed width would not test that width.
        layout->addWidget(popUp, 0, Qt::AlignLeft);
        popUp->addItem(text);
        if (width > 0) {
            popUp->setFixedWidth(width);
        }
        window.resize(400, 300);
        QApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        const QString shown = popUp->shownText();
        if (whole) {
            EXPECT_EQ(shown, text);
        } else {
            EXPECT_TRUE(visibleText(shown).endsWith(QChar(0x2026))) << shown.toStdString();
            // Without the ellipsis, the rest must be a beginning of the full text. "Beside the…"
            // passes as "Beside the", whereas a text shortened in the middle would fail.
            EXPECT_TRUE(text.startsWith(visibleText(shown).chopped(1)));
        }
        QStyleOptionComboBox option;
        option.initFrom(popUp);
        // The part of the button where the style puts the text. Searching only there keeps the
        // arrow and the outline from being taken for letters.
        const QRect field = popUp->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, popUp);
        const QImage image = popUp->grab().toImage();
        const QColor textColor = popUp->palette().color(QPalette::ButtonText);
        const auto ink = inkColumns(image, field, textColor);
        ASSERT_TRUE(ink);
        // The last column of the field has to stay free. Ink in it could be a letter that goes on
        // beyond the edge.
        EXPECT_LT(ink->second, field.right()) << "no letter runs into the edge and is cut";
        // The same string is drawn alone, with the same font and colours, and its ink is measured
        // in the same way. If the button cut part of a letter, its ink would be narrower by more
        // than the one pixel allowed.
        EXPECT_NEAR(
            ink->second - ink->first + 1,
            inkWidth(shown, popUp->font(), textColor, popUp->palette().color(QPalette::Button)), 1)
            << "all of it drawn";
        // A hidden widget takes no room in a layout, so the next case has the window to itself.
        // The window still owns the button.
        popUp->hide();
    }
}

TEST_P(ControlStyleTest, ACutChoiceIsGivenWholeByTheTooltipBeforeTheButtonsOwnHelp) {
    auto* popUp = new PopUpButton(QStringLiteral("Choice"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(popUp, 0, Qt::AlignLeft);
    // The tags check that the name reaches the tooltip as plain text and not as markup.
    const QString longName = QStringLiteral("<b>Beside</b> the Mac on the right-hand side");
    popUp->addItem(longName);
    // Too narrow for the name, since only a cut choice is expected to be repeated in the tooltip.
    popUp->setFixedWidth(120);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Sends the help event directly, so no hover delay has to pass. An empty string means that no
    // tooltip came up, which makes the comparisons below fail instead of reading an old text.
    const auto hover = [popUp] {
        QHelpEvent event(QEvent::ToolTip, {10, 10}, popUp->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(popUp, &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(hover(), plainToolTip(longName));
    QToolTip::hideText();
    setHelp(*popUp, QStringLiteral("Help"));
    // The full choice comes first and the button's own help follows on the next line, both in one
    // tooltip.
    EXPECT_EQ(hover(), plainToolTip(longName + QStringLiteral("\nHelp")));
    QToolTip::hideText();
}

/// How many pixels of `rect` in `image` have the accent's hue: blue well above red, which no grey
/// of either appearance has.
int accentPixels(const QImage& image, const QRect& rect) {
    int count = 0;
    // The loops are clipped to the image, because a rectangle may reach over its edge and
    // pixelColor() needs a position inside. A rectangle wholly outside gives 0.
    for (int y = std::max(rect.top(), 0); y <= std::min(rect.bottom(), image.height() - 1); ++y) {
        for (int x = std::max(rect.left(), 0); x <= std::min(rect.right(), image.width() - 1);
             ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.blue() - pixel.red() > 60) {
                ++count;
            }
        }
    }
    return count;
}

TEST_P(ControlStyleTest, TheOpenListHighlightsTheItemOfThePointerOrKeyboardAndChecksTheChoice) {
    const struct {
        const char* by;
        int row;
        // Moves the highlight without choosing anything. The list opens on row 0, so one press of
        // Down leads to row 1, and the pointer goes straight to row 2. Neither is the chosen row,
        // so highlight and checkmark can be told apart.
        std::function<void(QAbstractItemView&)> move;
    } cases[]{
        {"keyboard", 1, [](QAbstractItemView& list) { QTest::keyClick(&list, Qt::Key_Down); }},
        {"pointer", 2,
         [](QAbstractItemView& list) {
             const QPoint point = list.visualRect(list.model()->index(2, 0)).center();
             // The event goes to the viewport, where an item view receives its mouse events, and
             // therefore the position is in viewport coordinates. No button is held, so it is a
             // hover and not a drag.
             QMouseEvent move(QEvent::MouseMove, point, list.viewport()->mapToGlobal(point),
                              Qt::NoButton, Qt::NoButton, Qt::NoModifier);
             QApplication::sendEvent(list.viewport(), &move);
         }},
    };
    auto* layout = new QVBoxLayout(&window);
    auto* popUp = new PopUpButton(QStringLiteral("Choice"));
    layout->addWidget(popUp);
    popUp->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    for (const auto& [by, row, move] : cases) {
        SCOPED_TRACE(by);
        popUp->showPopup();
        QAbstractItemView& list = *popUp->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.window()));
        move(list);
        ASSERT_EQ(list.currentIndex().row(), row);
        // The whole window of the list: the list itself lets it show through.
        QWidget& listWindow = *list.window();
        const QImage image = listWindow.grab().toImage();
        // Item rectangles are relative to the viewport but the image is of the whole window, so
        // each one is shifted by the viewport's place in it.
        const QPoint offset = list.viewport()->mapTo(&listWindow, QPoint(0, 0));
        const QColor white = list.palette().color(QPalette::Active, QPalette::HighlightedText);
        for (int item = 0; item < popUp->count(); ++item) {
            SCOPED_TRACE(item);
            const QRect rect = list.visualRect(popUp->model()->index(item, 0)).translated(offset);
            const int filled = accentPixels(image, rect);
            if (item == row) {
                // The highlight has rounded ends and text on it, so more than half of the row is
                // asked for, not all of it.
                EXPECT_GT(filled, rect.width() * rect.height() / 2) << "on the accent colour";
                EXPECT_GT(pixelsNear(image, rect, white), 10) << "in white";
            } else {
                EXPECT_EQ(filled, 0);
            }
            // Only the current choice has a mark before its text.
            const QRect column(rect.left() + 7, rect.top(), PopUpItemDelegate::textInset - 9,
                               rect.height());
            // The mark is drawn in the colour of its row's text, which is white on the highlight.
            // The strip searched starts 7 pixels into the row and ends 2 before the text inset, so
            // the letters stay outside it.
            const QColor ink = item == row ? white : list.palette().color(QPalette::Text);
            // Compares two booleans and so works both ways: row 0 must have more than 4 pixels of
            // ink in the strip, and the others must not.
            EXPECT_EQ(pixelsNear(image, column, ink) > 4, item == 0) << "checkmark";
        }
        // Closes the list without a choice, so the next case opens the same button with row 0
        // still chosen.
        popUp->hidePopup();
    }
}

TEST_P(ControlStyleTest, TheOpenListHasRoundedCornersAndNoSquareFrame) {
    auto* popUp = new PopUpButton(QStringLiteral("Choice"));
    (new QVBoxLayout(&window))->addWidget(popUp);
    popUp->addItems({QStringLiteral("One"), QStringLiteral("Two")});
    popUp->showPopup();
    // The mask belongs to the popup's top-level window, not to the view inside it.
    QWidget& list = *popUp->view()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const QRegion shape = list.mask();
    const QRect bounds = list.rect();
    for (const QPoint corner :
         {bounds.topLeft(), bounds.topRight(), bounds.bottomLeft(), bounds.bottomRight()}) {
        EXPECT_FALSE(shape.contains(corner)) << corner.x() << "," << corner.y();
    }
    // A window without a mask returns an empty region, which contains no corner either. The
    // middles of the edges must be inside, which proves that there is a mask and that only the
    // corners are cut away.
    for (const QPoint edge : {QPoint(bounds.center().x(), 0), QPoint(0, bounds.center().y()),
                              QPoint(bounds.right(), bounds.center().y()),
                              QPoint(bounds.center().x(), bounds.bottom())}) {
        EXPECT_TRUE(shape.contains(edge)) << edge.x() << "," << edge.y();
    }
    popUp->hidePopup();
}

TEST_P(ControlStyleTest, AControlShowsTheFocusRingAroundItsShapeWhenTheKeyboardReachesIt) {
    const struct {
        const char* kind;
        // A factory, because each round builds its own window, which owns the control and deletes
        // it at the end of the round.
        std::function<QWidget*()> make;
        bool ringedOnAClick;
    } cases[]{
        {"pop-up",
         [] {
             auto* popUp = new PopUpButton(QStringLiteral("Choice"));
             popUp->addItem(QStringLiteral("Always"));
             return popUp;
         },
         false},
        {"push button", [] { return pushButton(QStringLiteral("Check for Updates…")); }, false},
        {"text field", [] { return new QLineEdit(QStringLiteral("60")); }, true},
        {"switch", [] { return new Switch(QStringLiteral("Launch at login")); }, false},
    };
    for (const auto& [kind, make, ringedOnAClick] : cases) {
        SCOPED_TRACE(kind);
        QWidget host;
        applyControlStyle(host);
        auto* column = new QVBoxLayout(&host);
        // The ring is drawn outside the control, so the margin leaves it room within the window.
        column->setContentsMargins(20, 20, 20, 20);
        // Comes before the control in the tab order. It holds the focus at first, and one Tab from
        // it reaches the control.
        QPushButton* before = pushButton(QStringLiteral("Before"));
        column->addWidget(before);
        // A row that ends where the control ends, as the rows of a pane do.
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        QWidget* control = make();
        rowLayout->addWidget(control);
        column->addWidget(row);
        host.show();
        // A widget has the keyboard focus only in the active window, so the test waits for
        // activation and not just for exposure.
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));

        // Counts accent pixels in four strips, each 3 thick, just outside the control's sides.
        // Their ends are drawn in by 6 or 4 pixels to stay clear of the rounded corners: for a
        // control at x = 20 that is 100 wide, the upper strip covers 26 to 113. The image is
        // grabbed anew at each call, so it shows the focus of that moment.
        const auto ringSides = [&] {
            const QImage image = host.grab().toImage();
            // The control's geometry is relative to its row, so the row's position is added to get
            // to the window's coordinates.
            const QRect shape = control->geometry().translated(row->pos());
            constexpr int band = 3;
            return std::array{
                accentPixels(image,
                             QRect(shape.left() + 6, shape.top() - band, shape.width() - 12, band)),
                accentPixels(image,
                             QRect(shape.left() + 6, shape.bottom() + 1, shape.width() - 12, band)),
                accentPixels(image,
                             QRect(shape.left() - band, shape.top() + 4, band, shape.height() - 8)),
                accentPixels(image,
                             QRect(shape.right() + 1, shape.top() + 4, band, shape.height() - 8)),
            };
        };
        // Each side needs more than 2 pixels, so a ring cut off on one side fails. `bare` asks for
        // exactly 0 on each side, so a faint remnant satisfies neither of them.
        const auto ringed = [&] {
            return std::ranges::all_of(ringSides(), [](int pixels) { return pixels > 2; });
        };
        const auto bare = [&] {
            return std::ranges::all_of(ringSides(), [](int pixels) { return pixels == 0; });
        };

        // This reason is not one of the keyboard's. The Tab that follows gives the control the
        // focus as the keyboard does, and that is the case in which every kind must show a ring.
        before->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(bare()) << "no ring before it has the focus";
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(control->hasFocus());
        EXPECT_TRUE(ringed()) << "all around it, though its row ends where it ends";

        before->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(bare()) << "gone with the focus";
        // Only text fields, push buttons and pop-ups go through the click. For other controls
        // `ringedOnAClick` is not looked at.
        if (qobject_cast<QLineEdit*>(control) || qobject_cast<QPushButton*>(control) ||
            qobject_cast<QComboBox*>(control)) {
            QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(4, control->height() / 2));
            QApplication::processEvents();
            if (QComboBox* popUp = qobject_cast<QComboBox*>(control)) {
                // The click may have opened the list, which is closed again before the focus and
                // the ring are checked on the button itself.
                popUp->hidePopup();
            }
            ASSERT_TRUE(control->hasFocus());
            EXPECT_EQ(ringed(), ringedOnAClick) << "after a click";
        }
    }
}

TEST_P(ControlStyleTest, ADisabledControlKeepsItsShapeDimmed) {
    auto* layout = new QVBoxLayout(&window);
    auto* popUp = new PopUpButton(QStringLiteral("Choice"));
    popUp->addItem(QStringLiteral("Never"));
    QPushButton* button = pushButton(QStringLiteral("Use Current Layout"));
    layout->addWidget(popUp, 0, Qt::AlignLeft);
    layout->addWidget(button, 0, Qt::AlignLeft);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QColor background = window.palette().color(QPalette::Window);
    // Sum of the differences in the three channels. A grey 5 levels away from the window's in each
    // channel gives 15, just enough for the dimmed face below.
    const auto distance = [&background](const QColor& color) {
        return std::abs(color.red() - background.red()) +
               std::abs(color.green() - background.green()) +
               std::abs(color.blue() - background.blue());
    };
    // The type is spelled out because the two pointers are of different classes, from which no
    // common element type would be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{popUp, button}) {
        SCOPED_TRACE(control->metaObject()->className());
        // As it stands on the window, which shows through a translucent face.
        const auto faceAndEdge = [this, control] {
            // Grabs that part of the window and not the control alone, so a translucent colour is
            // blended with what lies behind it. The control is a direct child, so its geometry is
            // already in the window's coordinates.
            const QImage image = window.grab(control->geometry()).toImage();
            const int middle = image.height() / 2;
            // At half height, column 4 lies on the face before the title begins, and column 0 on
            // the outline.
            return std::pair{image.pixelColor(4, middle), image.pixelColor(0, middle)};
        };
        const auto [face, edge] = faceAndEdge();
        control->setEnabled(false);
        const auto [dimmedFace, dimmedEdge] = faceAndEdge();
        control->setEnabled(true);
        EXPECT_GE(distance(dimmedFace), 15) << "a face apart from the window behind it";
        EXPECT_GE(distance(dimmedEdge), 30) << "and its outline";
        // Both limits are needed: the dimmed face must still stand out from the window, yet less
        // than the enabled one does.
        EXPECT_LT(distance(dimmedFace), distance(face)) << "dimmed";
    }
}

TEST_P(ControlStyleTest, ATextFieldKeepsItsTextClearOfItsBorder) {
    auto* field = new QLineEdit(QStringLiteral("60"));
    field->setFixedWidth(85);
    (new QVBoxLayout(&window))->addWidget(field, 0, Qt::AlignLeft);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage image = field->grab().toImage();
    // Searches 2 pixels inside the field, so that its border is not taken for text. The columns
    // found still count from the field's left edge.
    const auto ink = inkColumns(image, field->rect().adjusted(2, 2, -2, -2),
                                field->palette().color(QPalette::Text));
    ASSERT_TRUE(ink);
    EXPECT_GE(ink->first, 6) << "as far in as a Mac's field has it";
}

TEST_P(ControlStyleTest, ATooltipIsAsWideAsItsTextUpToTheMacsWidthAndRounded) {
    constexpr int macWidth = 300;
    const QString name = QStringLiteral("Beside the Mac on the right-hand side of desk");
    auto* target = new QWidget;
    (new QVBoxLayout(&window))->addWidget(target);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Sets the help text, asks for the tooltip at once with a help event, and returns the window
    // that shows it, or null if none is up.
    const auto show = [target](const QString& text) -> QWidget* {
        setHelp(*target, text);
        QHelpEvent event(QEvent::ToolTip, {10, 10}, target->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(target, &event);
        for (QWidget* candidate : QApplication::topLevelWidgets()) {
            // Qt's tooltip window has no public class, so it is recognised by its class name among
            // the top-level widgets.
            if (candidate->inherits("QTipLabel") && candidate->isVisible()) {
                return candidate;
            }
        }
        return nullptr;
    };
    const auto hide = [] {
        QToolTip::hideText();
        QApplication::processEvents();
    };
    QWidget* tip = show(QStringLiteral("Mac"));
    ASSERT_NE(tip, nullptr);
    // The height and line spacing of a one-line tooltip are copied as numbers, since the pointer
    // may not stay valid once the tooltip is hidden.
    const int oneLine = tip->height();
    const int lineSpacing = tip->fontMetrics().lineSpacing();
    hide();

    const struct {
        QString text;
        // The name once has to fit on one line, and three times it has to wrap.
        bool wraps;
    } cases[]{{name, false},
              {name + QStringLiteral(" ") + name + QStringLiteral(" ") + name, true}};
    for (const auto& [text, wraps] : cases) {
        SCOPED_TRACE(text.toStdString());
        tip = show(text);
        ASSERT_NE(tip, nullptr);
        if (wraps) {
            EXPECT_LE(tip->width(), macWidth);
            // 300 * 4 / 5 is 240, so a wrapped tooltip must be from 241 to 300 wide. Wrapping too
            // early would leave it narrower.
            EXPECT_GT(tip->width(), macWidth * 4 / 5) << "each line as long as it may be";
            // At least one line more than the tooltip for "Mac".
            EXPECT_GE(tip->height(), oneLine + lineSpacing);
        } else {
            EXPECT_EQ(tip->height(), oneLine) << "on one line";
        }
        const QRegion shape = tip->mask();
        // The centre is checked as well, because an empty mask would not contain the corner
        // either.
        EXPECT_FALSE(shape.contains(QPoint(0, 0))) << "a rounded corner";
        EXPECT_TRUE(shape.contains(tip->rect().center()));
        hide();
    }
}

TEST_P(ControlStyleTest, TheControlsFollowANewAppearance) {
    // A root inside a window, as the settings view is, and an alert of its own, as the launch's
    // are.
    QWidget outer;
    auto* root = new QWidget;
    (new QVBoxLayout(&outer))->addWidget(root);
    // The style goes on the inner widget only, so the change has to reach it through a window that
    // does not carry the style.
    applyControlStyle(*root);
    auto* popUp = new PopUpButton(QStringLiteral("Choice"));
    popUp->addItem(QStringLiteral("Always"));
    (new QVBoxLayout(root))->addWidget(popUp, 0, Qt::AlignLeft);
    outer.show();
    const std::unique_ptr<QMessageBox> alert(
        makeAlert(nullptr, {.title = "Started",
                            .buttons = {{"Open", AlertButton::Role::normal, {}},
                                        {"Later", AlertButton::Role::normal, {}}}}));
    alert->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outer));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert.get()));
    // This button's face is compared with the palette's Button colour, so it must not be the
    // default one, whose face is the accent.
    QAbstractButton* later = alert->buttons().back();

    // The opposite of the fixture's appearance, so the two runs cover the change from light to
    // dark and the one from dark to light.
    const Appearance other = GetParam() == Appearance::light ? Appearance::dark : Appearance::light;
    QApplication::setPalette(standardPalette(other));
    // The windows hear of the palette in a posted event, and the style follows a round later.
    QApplication::processEvents();
    QApplication::processEvents();
    const QColor wanted = standardPalette(other).color(QPalette::Button);
    for (QWidget* control : std::initializer_list<QWidget*>{popUp, later}) {
        SCOPED_TRACE(control->metaObject()->className());
        // A point on the face, left of the title, at half height. Only its lightness is compared,
        // with some room because the drawn face need not match the palette's colour exactly.
        const QColor face = control->grab().toImage().pixelColor(4, control->height() / 2);
        EXPECT_LT(std::abs(face.lightness() - wanted.lightness()), 10);
    }
}

// Runs each test of the fixture once per appearance, with GetParam() giving the one in use.
INSTANTIATE_TEST_SUITE_P(BothAppearances, ControlStyleTest,
                         testing::Values(Appearance::light, Appearance::dark));

} // namespace
} // namespace velmora
