// Alerts and sheets driven by one optional value: shown exactly while it is set, cleared when
// they close, with plain texts and safe default buttons.

#include "ui/Alerts.h"

#include "harness/Testing.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace velmora {
namespace {

// Plain value handed to the alert under test. Its defaulted equality compares the names, so two
// separately made Forget{"A"} are equal, which the replacement test below depends on.
struct Forget {
    QString name;

    bool operator==(const Forget&) const = default;
};

class AlertsTest : public testing::Test {
protected:
    // The members are complete before this body runs, so the handler can be attached to the
    // finished alert. The owner is shown first, so that the window-modal alert opens over a
    // visible window.
    AlertsTest() {
        owner.show();
        // Counts the closings that are reported back. The tests expect 1 after a button press, but
        // 0 after clear() or after one value replaces another.
        alert.onDismiss = [this] { ++dismissals; };
    }

    // Null when no dialog is up or when it is not a QMessageBox, since qobject_cast passes null
    // through. Callers use the result unchecked, so they need a value set first.
    QMessageBox* box() const { return qobject_cast<QMessageBox*>(alert.dialog()); }

    // Finds a button of the shown alert by its exact text and returns null when none matches. It
    // goes through box(), so it may only be called while the alert is presented.
    QPushButton* button(const QString& title) const {
        for (QAbstractButton* candidate : box()->buttons()) {
            if (candidate->text() == title) {
                return qobject_cast<QPushButton*>(candidate);
            }
        }
        return nullptr;
    }

    // The order of these members matters. The alert refers to the owner, and its callbacks write
    // to the list and the counter. Being declared last, it is destroyed first, while all three
    // still exist.
    QWidget owner;
    std::vector<QString> forgotten;
    int dismissals = 0;
    Presentation<Forget> alert{
        owner, [this](const Forget& value, QWidget* parent) {
            // Builds one alert for one value. The title carries the name unescaped and the message
            // holds markup, so each text would show if tags were interpreted. The action captures
            // `value` by copy, because the reference belongs to this call while the click comes
            // later.
            return makeAlert(parent,
                             {.title = "Forget " + value.name + "?",
                              .message = "It <i>goes</i>.",
                              .buttons = {{"Forget", AlertButton::Role::destructive,
                                           [this, value] { forgotten.push_back(value.name); }},
                                          {"Cancel", AlertButton::Role::cancel, {}}}});
        }};
};

TEST_F(AlertsTest, ShowsPlainTextsWhileTheValueIsSet) {
    // Tags and an ampersand in the name must come through literally, in the text and without
    // becoming a mnemonic.
    alert.set(Forget{"<b>Tom & Jerry</b>"});
    // Asserted rather than expected, because the lines below dereference box().
    ASSERT_TRUE(alert.isPresented());
    EXPECT_TRUE(box()->isVisible());
    EXPECT_EQ(box()->text(), "Forget <b>Tom & Jerry</b>?");
    // Goes through all the labels in the box, so that the message below the title is held to plain
    // text as well as the title.
    for (const QLabel* label : box()->findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
    EXPECT_EQ(box()->windowModality(), Qt::WindowModal);

    alert.clear();
    EXPECT_FALSE(alert.isPresented());
    // Taking the value away from code is not a dismissal, so the handler must stay silent.
    EXPECT_EQ(dismissals, 0);
}

TEST_F(AlertsTest, AButtonActsOnTheValueThenClosingClearsIt) {
    alert.set(Forget{"A"});
    // One click has to do two things: run the action with the captured value, and close the alert,
    // which clears the value and reports a single dismissal.
    button("Forget")->click();
    EXPECT_EQ(forgotten, std::vector<QString>{"A"});
    EXPECT_EQ(alert.value(), std::nullopt);
    EXPECT_FALSE(alert.isPresented());
    EXPECT_EQ(dismissals, 1);
}

TEST_F(AlertsTest, ReturnAndEscapeNeverPressTheDestructiveButton) {
    // Each round ends with the value cleared, so the next set() presents a new alert. `forgotten`
    // is not reset between them, so a press in the first round would still be noticed in the
    // second.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        alert.set(Forget{"A"});
        // Return presses the default button of a dialog, so the default has to be Cancel for the
        // key to be harmless.
        EXPECT_EQ(box()->defaultButton(), button("Cancel"));
        QTest::keyClick(box(), key);
        EXPECT_TRUE(forgotten.empty());
        EXPECT_EQ(alert.value(), std::nullopt);
    }
}

TEST_F(AlertsTest, AnotherValueReplacesTheAlertAndTheSameOneKeepsIt) {
    alert.set(Forget{"A"});
    // Kept only to compare addresses. After the value changes to "B" it is not dereferenced, as
    // the first dialog may be gone by then.
    QDialog* first = alert.dialog();
    alert.set(Forget{"A"});
    EXPECT_EQ(alert.dialog(), first);
    alert.set(Forget{"B"});
    EXPECT_NE(alert.dialog(), first);
    EXPECT_EQ(box()->text(), "Forget B?");
    // Neither the repeated value nor the replacement counts as the user closing the alert.
    EXPECT_EQ(dismissals, 0);
}

TEST(AlertWidth, AnAlertIsAtLeastAsWideAsAMacsWithOrWithoutAMessage) {
    constexpr int macMinimum = 260;
    QWidget owner;
    owner.show();
    const QString longTitle = QStringLiteral("Delete “Beside the Mac on the right-hand side of the "
                                             "desk, where the lamp used to stand”?");
    const struct {
        QString title;
        QString message;
    } cases[]{
        {QStringLiteral("Delete “Left”?"), {}},
        {QStringLiteral("Delete “Left”?"), QStringLiteral("It goes.")},
        {longTitle, {}},
    };
    for (const auto& [title, message] : cases) {
        SCOPED_TRACE(title.toStdString() + " / " + message.toStdString());
        // The box has both a parent and a unique_ptr. That is sound because it goes at the end of
        // each round, before `owner`, and a QObject being destroyed takes itself off its parent's
        // list.
        const std::unique_ptr<QMessageBox> box(
            makeAlert(&owner, {.title = title,
                               .message = message,
                               .buttons = {{"Delete", AlertButton::Role::destructive, {}},
                                           {"Cancel", AlertButton::Role::cancel, {}}}}));
        // Unlike exec(), open() returns at once, so the test can go on to measure the box. The
        // sizes are read only after it is exposed and pending events are handled, when the layout
        // has settled.
        box->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        QApplication::processEvents();
        EXPECT_GE(box->width(), macMinimum);
        // Everything still fits the box made for it.
        for (QWidget* part : box->findChildren<QWidget*>()) {
            // geometry() is relative to the parent, so only direct children can be compared with
            // the rectangle of the box. Hidden parts are left out because their geometry says
            // nothing about what is shown.
            if (part->isVisible() && part->parentWidget() == box.get()) {
                EXPECT_TRUE(box->rect().contains(part->geometry()))
                    << part->metaObject()->className();
            }
        }
        // This is the object name Qt gives the label that holds a message box's main text.
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        // The height the text needs when wrapped at the label's present width. A smaller label
        // would cut off the last lines, which the long title would bring to light.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    }
}

/// Whether `button` is drawn on the accent colour, as a default button is in the control style.
bool drawnOnTheAccent(QPushButton& button) {
    const QImage image = button.grab().toImage();
    int accent = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // A grey has equal channels and gives 0, while a blue such as (10, 120, 250) gives 240
            // and counts.
            accent += pixel.blue() - pixel.red() > 60 ? 1 : 0;
        }
    }
    // More than half is enough, since the title and the rounded corners are not in the accent. A
    // 100 by 30 button has 3000 pixels and needs at least 1501.
    return accent > image.width() * image.height() / 2;
}

TEST(DialogStyle, EverySheetAndAlertHasTheControlStyleWhateverItsParent) {
    // A window without the style, as the settings window itself is: its view has it.
    QWidget plain;
    plain.show();
    const struct {
        const char* kind;
        std::function<QDialog*()> make;
    } cases[]{
        {"sheet over a window",
         [&plain] {
             QDialog* sheet = makeSheet(&plain);
             auto* apply = new QPushButton(QStringLiteral("Apply"));
             // The sheet gets its button from the test, and it must be the default one, because
             // the loop below checks the accent face that only a default button is expected to
             // have.
             apply->setDefault(true);
             (new QVBoxLayout(sheet))->addWidget(apply);
             return sheet;
         }},
        {"alert over a window", [&plain] { return makeAlert(&plain, {.title = "Failed"}); }},
        {"alert of its own", [] { return makeAlert(nullptr, {.title = "Couldn’t start"}); }},
    };
    for (const auto& [kind, make] : cases) {
        SCOPED_TRACE(kind);
        const std::unique_ptr<QDialog> dialog(make());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        // The alerts above list no buttons, so this also expects them to come with one.
        auto* button = dialog->findChild<QPushButton*>();
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isDefault());
        EXPECT_TRUE(drawnOnTheAccent(*button));
    }
}

TEST(AlertMargins, AnAlertsTextsAndButtonsStandAsFarFromItsLeftEdgeAsFromItsRight) {
    QWidget owner;
    owner.show();
    const struct {
        // Null for an alert that stands on its own, without an owner window.
        QWidget* parent;
        QString title;
        QString message;
    } cases[]{
        {&owner, QStringLiteral("Delete “Left”?"), {}},
        {&owner, QStringLiteral("Forget “iPad A”?"),
         QStringLiteral("Velmora stops connecting this iPad and deletes its settings and saved "
                        "arrangements. To use it again, pair it again.")},
        {nullptr, QStringLiteral("Velmora couldn’t start"), QStringLiteral("Not a directory")},
    };
    for (const auto& [parent, title, message] : cases) {
        SCOPED_TRACE(title.toStdString());
        const std::unique_ptr<QMessageBox> box(
            makeAlert(parent, {.title = title,
                               .message = message,
                               .buttons = {{"Delete", AlertButton::Role::destructive, {}},
                                           {"Cancel", AlertButton::Role::cancel, {}}}}));
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        QApplication::processEvents();
        const QImage image = box->grab().toImage();
        const QColor background = box->palette().color(QPalette::Window);
        // Starting values beyond both edges. If no pixel differs, `right` stays at -1 and `left`
        // at the width, which the assertion after the loops catches.
        int left = image.width();
        int right = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                const int difference = std::abs(pixel.red() - background.red()) +
                                       std::abs(pixel.green() - background.green()) +
                                       std::abs(pixel.blue() - background.blue());
                // The sum over the three channels has to pass 60, so faint smoothing is ignored.
                // Against a background of (236, 236, 236), a pixel of (220, 220, 220) differs by
                // 48 and is skipped, while (200, 200, 200) differs by 108 and counts.
                if (difference > 60) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        ASSERT_GE(right, left);
        // Compares the empty columns on both sides. In an image 260 wide with ink from 20 to 239,
        // there are 20 on the left and 260 - 1 - 239 = 20 on the right. One pixel of rounding is
        // allowed.
        EXPECT_NEAR(left, image.width() - 1 - right, 1);
        EXPECT_GE(left, 16) << "room as around a sheet";
    }
}

TEST(SheetTest, EscapeClosesASheetAndClearsItsValue) {
    QWidget owner;
    owner.show();
    // The builder ignores the number, as only its presence matters here: set() opens the sheet,
    // and Escape must leave the value empty again.
    Presentation<int> sheet(owner, [](int, QWidget* parent) { return makeSheet(parent); });
    sheet.set(7);
    ASSERT_TRUE(sheet.isPresented());
    EXPECT_EQ(sheet.dialog()->parentWidget(), &owner);
    QTest::keyClick(sheet.dialog(), Qt::Key_Escape);
    EXPECT_EQ(sheet.value(), std::nullopt);
}

} // namespace
} // namespace velmora
