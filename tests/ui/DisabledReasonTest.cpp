// A button disabled for a reason: its hint, and the bubble that shows the reason once the
// pointer has rested on the button for 0.2 s of the main loop's clock.

#include "ui/DisabledReason.h"

#include "harness/Testing.h"
#include "ui/Environment.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace velmora {
namespace {

class DisabledReasonTest : public testing::Test {
protected:
    DisabledReasonTest() {
        new UiEnvironment(window, loop, [] { return false; });
        button = new QPushButton("Save", &window);
        button->move(100, 100);
        reason = new DisabledReason(*button, DisabledReason::Anchor::topTrailing);
        window.resize(400, 300);
        window.show();
        // The window system's first report of the pointer only tells where it is.
        QTest::mouseMove(&window, QPoint(5, 5));
        QTest::mouseMove(&window, QPoint(6, 6));
    }

    /// Moves the pointer onto the button or off it, as the window system reports it.
    void hover(bool inside) {
        QTest::mouseMove(&window, inside ? button->geometry().center() : QPoint(5, 5));
    }

    QString bubbleText() const {
        QWidget* bubble = reason->bubble();
        return bubble ? bubble->findChild<QLabel*>()->text() : QString();
    }

    MainLoop loop{MainLoop::Clock::manual};
    QWidget window;
    QPushButton* button;
    DisabledReason* reason;
};

TEST_F(DisabledReasonTest, AReasonDisablesTheButtonAndBecomesItsHint) {
    reason->setReason("Enter a name <b>&</b>");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->accessibleDescription(), "Enter a name <b>&</b>");

    reason->setReason(std::nullopt);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->accessibleDescription(), "");
}

TEST_F(DisabledReasonTest, TheBubbleShowsAfterTheDelayAndGoesWithThePointer) {
    reason->setReason("Enter a name <b>&</b>");
    hover(true);
    loop.advance(DisabledReason::hoverDelay - 1ms);
    EXPECT_EQ(reason->bubble(), nullptr);
    loop.advance(1ms);
    ASSERT_NE(reason->bubble(), nullptr);
    EXPECT_EQ(bubbleText(), "Enter a name <b>&</b>");
    EXPECT_EQ(reason->bubble()->findChild<QLabel*>()->textFormat(), Qt::PlainText);
    // It grows upwards from the button's top edge, its trailing edge at the button's.
    const QRect bubble = reason->bubble()->geometry();
    const QRect shown = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_LT(bubble.bottom(), shown.top());
    EXPECT_NEAR(bubble.right(), shown.right(), 5);

    hover(false);
    EXPECT_EQ(reason->bubble(), nullptr);
}

TEST_F(DisabledReasonTest, AShortHoverOrAnEnabledButtonShowsNoBubble) {
    reason->setReason("Connect the iPad");
    hover(true);
    loop.advance(100ms);
    hover(false);
    loop.advance(1s);
    EXPECT_EQ(reason->bubble(), nullptr);

    hover(true);
    reason->setReason(std::nullopt);
    loop.advance(1s);
    EXPECT_EQ(reason->bubble(), nullptr);
}

} // namespace
} // namespace velmora
