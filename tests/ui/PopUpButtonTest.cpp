// A pop-up button's choice with names too long for it, in every direction of writing.

#include "ui/PopUpButton.h"

#include "harness/DrawnText.h"
#include "harness/Testing.h"
#include "ui/ControlStyle.h"

#include <QHBoxLayout>
#include <QScreen>
#include <QTest>

#include <string>

namespace velmora {
namespace {

/// A window as wide as the screen with a pop-up button at its right edge, styled as the settings
/// are.
class PopUpButtonTest : public testing::Test {
protected:
    PopUpButtonTest() {
        applyControlStyle(window);
        auto* layout = new QHBoxLayout(&window);
        layout->addStretch();
        layout->addWidget(popUp);
        window.setGeometry(screen().availableGeometry().adjusted(0, 100, 0, -100));
    }

    static QScreen& screen() { return *QGuiApplication::primaryScreen(); }

    QWidget window;
    PopUpButton* popUp = new PopUpButton(QStringLiteral("Arrangement"));
};

TEST_F(PopUpButtonTest, ACutChoiceEndsInAnEllipsisAtItsCutInEitherDirection) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    popUp->setFixedWidth(120);
    for (const QString& name :
         {QStringLiteral("Beside the Mac on the right-hand side of the desk"),
          QStringLiteral("الآيباد على يمين الماك فوق المكتب الكبير في غرفة العمل"),
          QStringLiteral("האייפד מימין למק על השולחן הגדול בחדר העבודה")}) {
        popUp->clear();
        popUp->addItem(name);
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
