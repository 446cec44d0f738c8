// The Mac's shapes of the controls: what the style sheet draws must still show what a control
// says.

#include "ui/ControlStyle.h"

#include "harness/Testing.h"
#include "ui/Alerts.h"
#include "ui/Palette.h"
#include "ui/PopUpButton.h"

#include <QAbstractItemView>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace velmora {
namespace {

/// How many pixels of `rect` in `image` are close to `color`.
int pixelsNear(const QImage& image, const QRect& rect, const QColor& color) {
    constexpr int tolerance = 40;
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) < tolerance &&
                std::abs(pixel.green() - color.green()) < tolerance &&
                std::abs(pixel.blue() - color.blue()) < tolerance) {
                ++count;
            }
        }
    }
    return count;
}

class ControlStyleTest : public testing::TestWithParam<Appearance> {
protected:
    ControlStyleTest() {
        window.setPalette(standardPalette(GetParam()));
        applyControlStyle(window);
        window.resize(300, 200);
        window.show();
    }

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
    for (QAbstractButton* button : alert->buttons()) {
        (button->accessibleName() == "Forget" ? forget : cancel) =
            qobject_cast<QPushButton*>(button);
    }
    ASSERT_TRUE(forget && cancel);
    const QColor red = systemColor(SystemColor::red, window.palette());
    EXPECT_GT(pixelsNear(forget->grab().toImage(), forget->rect(), red), 10);
    EXPECT_EQ(pixelsNear(cancel->grab().toImage(), cancel->rect(), red), 0);
}

TEST_P(ControlStyleTest, TheDividerOfAPopUpMenuShows) {
    auto* popUp = new PopUpButton("Choice");
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(popUp);
    popUp->addItems({"One", "Two"});
    popUp->insertSeparator(1);
    popUp->showPopup();
    QAbstractItemView& list = *popUp->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.window()));
    const QImage image = list.viewport()->grab().toImage();
    const QRect separator = list.visualRect(popUp->model()->index(1, 0));
    ASSERT_FALSE(separator.isEmpty());
    const QColor background = image.pixelColor(separator.left() + 1, separator.top());
    int lined = 0;
    for (int y = separator.top(); y <= separator.bottom(); ++y) {
        const QColor pixel = image.pixelColor(separator.center().x(), y);
        if (std::abs(pixel.lightness() - background.lightness()) > 20) {
            ++lined;
        }
    }
    EXPECT_GE(lined, 1) << "a line across the separator row";
    popUp->hidePopup();
}

INSTANTIATE_TEST_SUITE_P(BothAppearances, ControlStyleTest,
                         testing::Values(Appearance::light, Appearance::dark));

} // namespace
} // namespace velmora
