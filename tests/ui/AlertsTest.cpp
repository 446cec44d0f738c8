// Alerts and sheets driven by one optional value: shown exactly while it is set, cleared when
// they close, with plain texts and safe default buttons.

#include "ui/Alerts.h"

#include "harness/Testing.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace velmora {
namespace {

struct Forget {
    QString name;

    bool operator==(const Forget&) const = default;
};

class AlertsTest : public testing::Test {
protected:
    AlertsTest() {
        owner.show();
        alert.onDismiss = [this] { ++dismissals; };
    }

    QMessageBox* box() const { return qobject_cast<QMessageBox*>(alert.dialog()); }

    QPushButton* button(const QString& title) const {
        for (QAbstractButton* candidate : box()->buttons()) {
            if (candidate->text() == title) {
                return qobject_cast<QPushButton*>(candidate);
            }
        }
        return nullptr;
    }

    QWidget owner;
    std::vector<QString> forgotten;
    int dismissals = 0;
    Presentation<Forget> alert{
        owner, [this](const Forget& value, QWidget* parent) {
            return makeAlert(parent,
                             {.title = "Forget " + value.name + "?",
                              .message = "It <i>goes</i>.",
                              .buttons = {{"Forget", AlertButton::Role::destructive,
                                           [this, value] { forgotten.push_back(value.name); }},
                                          {"Cancel", AlertButton::Role::cancel, {}}}});
        }};
};

TEST_F(AlertsTest, ShowsPlainTextsWhileTheValueIsSet) {
    alert.set(Forget{"<b>Tom & Jerry</b>"});
    ASSERT_TRUE(alert.isPresented());
    EXPECT_TRUE(box()->isVisible());
    EXPECT_EQ(box()->text(), "Forget <b>Tom & Jerry</b>?");
    for (const QLabel* label : box()->findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
    EXPECT_EQ(box()->windowModality(), Qt::WindowModal);

    alert.clear();
    EXPECT_FALSE(alert.isPresented());
    EXPECT_EQ(dismissals, 0);
}

TEST_F(AlertsTest, AButtonActsOnTheValueThenClosingClearsIt) {
    alert.set(Forget{"A"});
    button("Forget")->click();
    EXPECT_EQ(forgotten, std::vector<QString>{"A"});
    EXPECT_EQ(alert.value(), std::nullopt);
    EXPECT_FALSE(alert.isPresented());
    EXPECT_EQ(dismissals, 1);
}

TEST_F(AlertsTest, ReturnAndEscapeNeverPressTheDestructiveButton) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        alert.set(Forget{"A"});
        EXPECT_EQ(box()->defaultButton(), button("Cancel"));
        QTest::keyClick(box(), key);
        EXPECT_TRUE(forgotten.empty());
        EXPECT_EQ(alert.value(), std::nullopt);
    }
}

TEST_F(AlertsTest, AnotherValueReplacesTheAlertAndTheSameOneKeepsIt) {
    alert.set(Forget{"A"});
    QDialog* first = alert.dialog();
    alert.set(Forget{"A"});
    EXPECT_EQ(alert.dialog(), first);
    alert.set(Forget{"B"});
    EXPECT_NE(alert.dialog(), first);
    EXPECT_EQ(box()->text(), "Forget B?");
    EXPECT_EQ(dismissals, 0);
}

TEST(SheetTest, EscapeClosesASheetAndClearsItsValue) {
    QWidget owner;
    owner.show();
    Presentation<int> sheet(owner, [](int, QWidget* parent) { return makeSheet(parent); });
    sheet.set(7);
    ASSERT_TRUE(sheet.isPresented());
    EXPECT_EQ(sheet.dialog()->parentWidget(), &owner);
    QTest::keyClick(sheet.dialog(), Qt::Key_Escape);
    EXPECT_EQ(sheet.value(), std::nullopt);
}

} // namespace
} // namespace velmora
