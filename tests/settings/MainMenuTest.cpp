// The Edit menu: its items and keys, and that the keys act on the focused text field.

#include "settings/MainMenu.h"

#include "harness/Testing.h"
#include "model/UIString.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace velmora {
namespace {

// Relies on the bar's first action having a menu; the reference is valid only as long as the bar
// lives.
QMenu& editMenu(QMenuBar& bar) {
    return *bar.actions().front()->menu();
}

TEST(MainMenuTest, HoldsTheEditCommandsWithBothUndoKeyPairs) {
    const std::unique_ptr<QMenuBar> bar = makeMainMenu();
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions().front()->text(), localized(UIString::edit));

    struct Item {
        QString title;
        QKeySequence keys;
    };
    const QString undo = localized(UIString::undo);
    const QString redo = localized(UIString::redo);
    // The order matters, since items are compared by index. On macOS Qt's `ControlModifier` is the
    // Command key and `MetaModifier` the Control key, so undo and redo appear once for each. The
    // entry without a title stands for the separator.
    const std::vector<Item> expected{
        {undo, QKeySequence(Qt::ControlModifier | Qt::Key_Z)},
        {redo, QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z)},
        {undo, QKeySequence(Qt::MetaModifier | Qt::Key_Z)},
        {redo, QKeySequence(Qt::MetaModifier | Qt::ShiftModifier | Qt::Key_Z)},
        {QString(), QKeySequence()},
        {localized(UIString::cut), QKeySequence(Qt::ControlModifier | Qt::Key_X)},
        {localized(UIString::copy), QKeySequence(Qt::ControlModifier | Qt::Key_C)},
        {localized(UIString::paste), QKeySequence(Qt::ControlModifier | Qt::Key_V)},
        {localized(UIString::selectAll), QKeySequence(Qt::ControlModifier | Qt::Key_A)},
    };
    const QList<QAction*> items = editMenu(*bar).actions();
    // Stops here on a different count, as the loop below indexes both lists together.
    ASSERT_EQ(items.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t index = 0; index < expected.size(); ++index) {
        SCOPED_TRACE(index);
        const QAction& item = *items[static_cast<qsizetype>(index)];
        EXPECT_EQ(item.isSeparator(), expected[index].title.isEmpty());
        EXPECT_EQ(item.text(), expected[index].title);
        EXPECT_EQ(item.shortcut(), expected[index].keys);
    }
}

TEST(MainMenuTest, TheKeysEditTheFocusedFieldAndAreOffWithoutOne) {
    const std::unique_ptr<QMenuBar> bar = makeMainMenu();
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    // Keyboard focus needs an active window, so the activation is waited for before the field
    // takes the focus.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());

    QTest::keyClicks(field, "abc");
    QTest::keyClick(field, Qt::Key_Z, Qt::MetaModifier);
    // One undo takes back all three letters, because a line edit joins characters typed in a row
    // into one step.
    EXPECT_EQ(field->text(), "");
    QTest::keyClick(field, Qt::Key_Z, Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_EQ(field->text(), "abc");
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "");
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(field->text(), "abc");
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), "abc");

    // The first item is undo. Its state is read straight after each focus change with no event
    // processing between, so it must follow the focus at once.
    const QList<QAction*> items = editMenu(*bar).actions();
    EXPECT_TRUE(items.front()->isEnabled());
    field->clearFocus();
    window.setFocus();
    EXPECT_FALSE(items.front()->isEnabled());
}

} // namespace
} // namespace velmora
