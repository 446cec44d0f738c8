#pragma once

// What the tests of the dimming controls share: choosing from a pop-up as the user does, and
// reading what a pop-up offers.

#include "harness/Testing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QStringList>
#include <QTest>

namespace velmora {

/// Opens the pop-up with Space, moves to its item at `index` with the arrow keys and takes it
/// with Return, as a user at the keyboard does.
inline void choose(QComboBox& box, int index) {
    ASSERT_TRUE(box.isEnabled());
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Space);
    QAbstractItemView& list = *box.view();
    ASSERT_TRUE(list.isVisible()) << "Space opens the pop-up";
    for (int step = 0; step <= box.count() && list.currentIndex().row() != index; ++step) {
        QTest::keyClick(&list, list.currentIndex().row() < index ? Qt::Key_Down : Qt::Key_Up);
    }
    ASSERT_EQ(list.currentIndex().row(), index);
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_FALSE(list.isVisible());
}

/// The index of the item that shows `text`; fails the test when there is none.
inline int itemNamed(const QComboBox& box, const QString& text) {
    const int index = box.findText(text, Qt::MatchExactly);
    EXPECT_GE(index, 0) << text.toStdString();
    return index;
}

inline void choose(QComboBox& box, const QString& text) {
    choose(box, itemNamed(box, text));
}

/// The texts of the items, a divider as "-".
inline QStringList itemTexts(const QComboBox& box) {
    QStringList texts;
    for (int index = 0; index < box.count(); ++index) {
        const bool divider =
            box.itemData(index, Qt::AccessibleDescriptionRole).toString() == "separator";
        texts.push_back(divider ? QStringLiteral("-") : box.itemText(index));
    }
    return texts;
}

} // namespace velmora
