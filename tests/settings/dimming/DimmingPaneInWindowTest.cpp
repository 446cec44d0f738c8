// The Display Dimming pane in the settings window: shown for its pane, fitting the narrowest
// window, and its link to the devices replacing it from inside its own click.

#include "settings/SettingsFixture.h"
#include "settings/SettingsWindowController.h"
#include "settings/dimming/DimmingPane.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace velmora {
namespace {

// Opens the real settings window on the dimming pane and tests what depends on that window: the
// width it leaves for the pane, and the life of the pane when the selection moves on. The
// controller is declared after the fixture whose context and services it uses, so it is destroyed
// first.
class DimmingPaneInWindowTest : public testing::Test {
protected:
    DimmingPaneInWindowTest() {
        controller =
            std::make_unique<SettingsWindowController>(fixture.context(), fixture.services());
        controller->present(SettingsPaneKind::dimming, std::nullopt);
    }

    SettingsView& view() const { return controller->view(); }

    SettingsFixture fixture;
    std::unique_ptr<SettingsWindowController> controller;
};

TEST_F(DimmingPaneInWindowTest, FitsTheNarrowestWindowWithNamesOfAnyLength) {
    auto* pane = qobject_cast<DimmingPane*>(view().currentPane());
    ASSERT_NE(pane, nullptr);
    PowerPreferences values = fixture.powerSettings.values();
    // One name is 300 letters without a place to break, the other 60 short words that can wrap.
    // Either could push the pane wider than the window if its label asked for the full width.
    values.sources = {
        {.source = {.id = {.kind = PowerSource::Kind::external, .millivolts = {5000}}},
         .assignment = PowerRole::wall,
         .customName = QString("W").repeated(300)},
        {.source = {.id = {.kind = PowerSource::Kind::internalBattery}},
         .customName = QString("word ").repeated(60)}};
    fixture.powerSettings.setValues(values);

    QWidget& window = *view().window();
    window.resize(window.minimumSize());
    // Lets the pending layout run, so that the widths below are those of the shrunken window.
    QApplication::processEvents();
    EXPECT_LE(view().detailScrollArea().widget()->minimumSizeHint().width(),
              view().detailScrollArea().viewport()->width());
    EXPECT_EQ(view().detailScrollArea().horizontalScrollBar()->maximum(), 0);
}

TEST_F(DimmingPaneInWindowTest, TheLinkToTheDevicesReplacesThePaneFromInsideItsClick) {
    QPointer<SettingsPane> pane = view().currentPane();
    ASSERT_TRUE(qobject_cast<DimmingPane*>(pane));
    QTest::mouseClick(pane->findChild<QPushButton*>("chooseDimmingDevices"), Qt::LeftButton);
    EXPECT_EQ(controller->selection().pane(), SettingsPaneKind::devices);
    // The new pane is in place as soon as the click returns, while the old one may only be
    // scheduled for deletion, since its button is still handling the click.
    EXPECT_NE(view().currentPane(), pane.data());
    // Deferred deletions wait for an event loop that does not run here, so they are delivered by
    // hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pane.isNull());

    // Changes made while the pane is gone reach no one.
    PowerPreferences values = fixture.powerSettings.values();
    values.wallSeconds = 600;
    // Would call into the deleted pane if it were still registered for changes of the settings.
    fixture.powerSettings.setValues(values);
}

} // namespace
} // namespace velmora
