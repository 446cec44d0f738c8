/*
 * Checks how ConnectionMenuRows fills a menu from the coordinator's state: which paired iPad is
 * shown inline, which get submenus under a header, and when the status row becomes a retry item. A
 * test starts the simulated coordinator, calls `build()`, changes the world by plugging iPads in
 * or advancing time, and calls `rows->update()` before it looks again. The later tests follow long
 * or odd device names through titles, tooltips and accessible names, and finally draw the whole
 * menu.
 */
#include "app/ConnectionMenuRows.h"

#include "app/PowerModeMenu.h"
#include "coordinator/CoordinatorFixture.h"
#include "harness/MemorySettings.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTest>

namespace velmora {
namespace {

using Answer = SimulatedSidecar::Answer;

class ConnectionMenuRowsTest : public CoordinatorFixture {
protected:
    // Call it after `start()`, since it dereferences the coordinator. The order of the additions
    // fixes the positions that tests rely on: the status comes first, and `install` adds its rows
    // around what is already there.
    void build() {
        rows = std::make_unique<ConnectionMenuRows>(*coordinator, requests);
        menu.clear();
        menu.addAction(rows->status());
        menu.addAction(rows->pairIPad());
        menu.addAction(rows->warning());
        menu.addSeparator();
        rows->install(menu, &powerMenu);
    }

    /// The visible items' texts, separators as "--".
    QStringList shown() const {
        // Texts are returned as the actions hold them, so an ampersand in a name appears doubled.
        QStringList texts;
        for (QAction* item : menu.actions()) {
            if (item->isVisible()) {
                texts.push_back(item->isSeparator() ? QStringLiteral("--") : item->text());
            }
        }
        return texts;
    }

    std::vector<std::optional<QString>> devicePagesOpened;
    // Records each request to open device settings, so a test can check which device was asked
    // for.
    MenuRequests requests{
        .deviceSettings = [this](const auto& id) { devicePagesOpened.push_back(id); }};
    // Declared so that each object outlives its users: the storage outlives the settings, the
    // settings outlive the power menu, and `rows` is destroyed first, while the menus it was
    // installed with still exist.
    MemorySettings powerStorage;
    PowerSettings power{powerStorage};
    PowerModeMenu powerMenu{power, nullptr};
    QMenu menu;
    std::unique_ptr<ConnectionMenuRows> rows;
};

TEST_F(ConnectionMenuRowsTest, NothingPairedShowsTheHintAndNoDeviceRows) {
    start({.paired = std::vector<PairedDevice>{}});
    build();
    EXPECT_TRUE(rows->deviceMenus().empty());
    EXPECT_FALSE(rows->deviceSeparator()->isVisible());
    EXPECT_EQ(rows->statusRow().labelText(), localized(UIString::noPairedDevices));
    EXPECT_EQ(rows->statusDescription(),
              localized(UIString::noPairedDevices) + "\n" + rows->statusRow().detail().text());
    EXPECT_FALSE(rows->pairIPad()->isVisible()) << "no iPad to pair";

    // Two iPads, neither of them paired, leave a choice to the user, which is when the pairing
    // item has to appear.
    plug("A");
    plug("B");
    rows->update(false);
    ASSERT_TRUE(coordinator->pairingState().is<PairingState::MultipleIPads>());
    EXPECT_TRUE(rows->pairIPad()->isVisible());
}

TEST_F(ConnectionMenuRowsTest, OnePairedIPadIsInlineAndAPlainStatusRepresentsIt) {
    start({.paired = std::vector{pairedIPad("A")}});
    plug("A");
    advance(3s);
    build();
    rows->update(false);
    ASSERT_EQ(rows->deviceMenus().size(), 1U);
    EXPECT_EQ(rows->inlineDeviceID(), fingerprint("A"));
    EXPECT_FALSE(rows->otherDevicesSeparator()->isVisible());
    // The header must be absent from the menu's actions altogether, not just hidden.
    EXPECT_FALSE(menu.actions().contains(rows->otherDevicesHeader()));
    EXPECT_EQ(rows->statusRow().labelText(), coordinator->status().text());
    EXPECT_EQ(rows->statusRow().style(), StatusIcon::Style::connected);
    EXPECT_TRUE(shown().contains(localized(UIString::disconnect)));

    // A heading closes the menu; the status row does too and opens the device's settings.
    menu.popup({0, 0});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    rows->statusRow().click();
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(devicePagesOpened, (std::vector<std::optional<QString>>{fingerprint("A")}));
}

TEST_F(ConnectionMenuRowsTest, TheConnectedOneOfTwoIsInlineAndTheOtherHasASubmenu) {
    start({.paired = std::vector{pairedIPad("A"), pairedIPad("B", 1)}});
    build();
    // Neither iPad is attached yet, so none has a claim to the inline place.
    EXPECT_EQ(rows->inlineDevice(), std::nullopt);
    plug("B");
    advance(3s);
    rows->update(false);
    EXPECT_EQ(rows->inlineDeviceID(), fingerprint("B"));
    // Counting guards against a second header being inserted when `update` runs again.
    EXPECT_EQ(menu.actions().count(rows->otherDevicesHeader()), 1);
    EXPECT_EQ(rows->statusRow().labelText(),
              localized(UIString::connected, {{"device", name("B")}}));
    EXPECT_EQ(rows->status()->data().toString(), fingerprint("B"));
    const auto texts = shown();
    EXPECT_LT(texts.indexOf(localized(UIString::otherDevices)), texts.indexOf(name("A")));
}

TEST_F(ConnectionMenuRowsTest, OfTwoAttachedTheOneTheStatusNamesElseTheFirstAttachedIsInline) {
    auto a = pairedIPad("A");
    auto b = pairedIPad("B", 1);
    // Without monitoring, plugging in does not make the coordinator's status name a device, so the
    // order of attachment is left to decide.
    a.isMonitored = b.isMonitored = false;
    start({.paired = std::vector{a, b}});
    build();
    EXPECT_EQ(rows->inlineDevice(), std::nullopt);
    EXPECT_FALSE(rows->otherDevicesSeparator()->isVisible());
    // Index 0 is the status row; the pairing and warning items are hidden and therefore missing
    // from the list.
    EXPECT_EQ(shown().mid(1, 3), (QStringList{"--", name("A"), name("B")}))
        << "both submenus right after the status block, without a header";

    // B goes first although A is first in the paired list, so the result tells the order of
    // attachment from the order of pairing.
    plug("B");
    plug("A");
    rows->update(false);
    ASSERT_EQ(coordinator->statusDeviceID(), std::nullopt);
    EXPECT_EQ(rows->inlineDeviceID(), fingerprint("B")) << "attached first";
    EXPECT_EQ(menu.actions().count(rows->otherDevicesHeader()), 1);
    EXPECT_EQ(rows->statusRow().labelText(), name("B"));
    EXPECT_EQ(rows->statusRow().detail().text(), coordinator->statusText(*device("B")));

    // Monitoring A makes the status name it, and that outranks B's earlier attachment.
    coordinator->setMonitoring(true, fingerprint("A"));
    rows->update(false);
    ASSERT_EQ(coordinator->statusDeviceID(), fingerprint("A"));
    EXPECT_EQ(rows->inlineDeviceID(), fingerprint("A")) << "named by the status";
    EXPECT_EQ(menu.actions().count(rows->otherDevicesHeader()), 1);
}

TEST_F(ConnectionMenuRowsTest, OfTwoAttachedAtOnceTheFirstPairedIsInline) {
    auto a = pairedIPad("A");
    auto b = pairedIPad("B", 1);
    a.isMonitored = b.isMonitored = false;
    // Both are present before the start, so neither counts as attached earlier. B is plugged first
    // to show that this order has no influence and the paired list decides.
    plugBeforeStart("B");
    plugBeforeStart("A");
    start({.paired = std::vector{a, b}});
    build();
    EXPECT_EQ(rows->inlineDeviceID(), fingerprint("A"));
}

TEST_F(ConnectionMenuRowsTest, APausedIPadTurnsTheStatusLineIntoARetryItem) {
    start({.paired = std::vector{pairedIPad("A")}});
    build();
    // The answer is set before plugging in, so that the connection attempts meet the failure. By
    // 16 seconds the coordinator has paused the device, which the ASSERT below confirms.
    answer(Answer::fail(-42, "Refused"));
    plug("A");
    advance(16s);
    rows->update(true);
    ASSERT_TRUE(coordinator->pausedDevice());
    // `status()` now returns a plain action instead of the widget action, so code must ask for it
    // again after an update and not keep the old pointer.
    EXPECT_EQ(qobject_cast<QWidgetAction*>(rows->status()), nullptr);
    EXPECT_EQ(menu.actions().front(), rows->status()) << "in the status row's place";
    EXPECT_TRUE(
        rows->status()->text().startsWith(localized(UIString::retryMenu).section('{', 0, 0)));
    EXPECT_TRUE(rows->showsWarning());
    EXPECT_TRUE(rows->statusDescription().endsWith(localized(UIString::vpnWarning)));

    answer(Answer::ok());
    rows->status()->trigger();
    settle();
    EXPECT_TRUE(coordinator->status().is<AppStatus::Connected>());
    // The same argument as before, yet the warning goes away: it takes the paused state as well as
    // the flag.
    rows->update(true);
    EXPECT_NE(qobject_cast<QWidgetAction*>(rows->status()), nullptr);
    EXPECT_FALSE(rows->showsWarning());
}

/// The serial of an iPad that Sidecar names at length.
const QString longSerial = QStringLiteral("B of the design studio on the third floor, beside the "
                                          "window that looks onto the yard");

/// The retry row of the paused one of two iPads, the second named briefly or at length.
class RetryRowTest : public ConnectionMenuRowsTest, public testing::WithParamInterface<QString> {};

TEST_P(RetryRowTest, CutsOnlyTheNameInItsTitleAndNeverOurWords) {
    const QString serial = GetParam();
    start({.paired = std::vector{pairedIPad("A"), pairedIPad(serial, 1)}});
    build();
    answer(Answer::fail(-42, "Refused"));
    plug(serial);
    advance(16s);
    rows->update(false);
    // Kept in a local because `paused` is a pointer obtained from it and is still read further
    // down.
    const AppStatus status = coordinator->status();
    const auto* paused = status.as<AppStatus::Paused>();
    ASSERT_TRUE(paused) << status.text().toStdString();

    const QString retry = rows->status()->text();
    const QString words = localized(UIString::retryMenu).section('{', 0, 0);
    // Compares up to the ellipsis, which is the part of a long name that survives the cut. A short
    // name has no ellipsis, so `section` returns it whole.
    EXPECT_TRUE(retry.startsWith(words + menuName(name(serial)).section(QChar(0x2026), 0, 0)))
        << retry.toStdString();
    // The closing words with the number of attempts must survive, however long the name is.
    EXPECT_TRUE(retry.endsWith(localized(UIString::paused, paused->attempts)))
        << retry.toStdString();
    EXPECT_EQ(retry.contains(QChar(0x2026)), serial == longSerial);
    EXPECT_TRUE(rows->statusDescription().contains(name(serial))) << "the tooltip names it whole";
}

INSTANTIATE_TEST_SUITE_P(ShortAndLongNames, RetryRowTest,
                         testing::Values(QStringLiteral("B"), longSerial));

TEST_F(ConnectionMenuRowsTest, TheStatusRowCutsOnlyTheNameInItsTitleAndSpeaksItWhole) {
    start({.paired = std::vector{pairedIPad("A"), pairedIPad(longSerial, 1)}});
    build();
    plug(longSerial);
    advance(3s);
    rows->update(false);
    const QString connected = rows->statusRow().labelText();
    // The visible title uses the shortened name, whereas the accessible name below keeps the full
    // one for screen readers.
    EXPECT_EQ(connected, localized(UIString::connected, {{"device", menuName(name(longSerial))}}));
    EXPECT_EQ(rows->statusRow().label().text(), connected) << "shown whole";
    EXPECT_EQ(rows->statusRow().accessibleName(),
              localized(UIString::connected, {{"device", name(longSerial)}}));
}

TEST_F(ConnectionMenuRowsTest, ANameFromOutsideShowsLiterallyEverywhere) {
    auto odd = pairedIPad("A");
    odd.displayName = QStringLiteral("<b>A&B</b>");
    start({.paired = std::vector{odd, pairedIPad("B", 1)}});
    build();
    const auto menus = rows->deviceMenus();
    ASSERT_EQ(menus.size(), 2U);
    // Qt reads a single ampersand in an action's text as a mnemonic marker, so "A&B" must become
    // "A&&B" to show one ampersand. The angle brackets stay as they are.
    EXPECT_EQ(menus[0]->parentItem()->text(), QStringLiteral("<b>A&&B</b>"));
}

// Draws the whole menu in light and dark, left to right and right to left, for a look by eye,
// and checks that no two rows overlap.
TEST_F(ConnectionMenuRowsTest, TheMenuIsDrawnWithoutOverlappingRows) {
    auto device = pairedIPad("A");
    device.displayName = QStringLiteral("<b>A&B</b> with a rather long name for an iPad");
    device.arrangements = {
        {QUuid::createUuid(), QStringLiteral("Left"), {}},
    };
    start({.paired = std::vector{device, pairedIPad("B", 1)}});
    plug("A");
    advance(3s);
    build();
    rows->update(false);
    // The pictures remain here after the run, and the next run overwrites them.
    QDir().mkpath(QStringLiteral("/tmp/velmora-menu"));
    const QPalette light = QApplication::style()->standardPalette();
    // Starts from the light palette, so roles not set below keep their light colours.
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(40, 40, 42));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
    dark.setColor(QPalette::Text, QColor(235, 235, 235));
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Button, QColor(50, 50, 52));
    dark.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    // Moves the pointer away from the menu, which opens at the origin, so that hovering does not
    // highlight another row.
    QCursor::setPos(3000, 3000);
    for (const auto& [name, palette, direction] :
         {std::tuple{"light", light, Qt::LeftToRight}, std::tuple{"dark", dark, Qt::LeftToRight},
          std::tuple{"light-rtl", light, Qt::RightToLeft}}) {
        menu.setPalette(palette);
        menu.setLayoutDirection(direction);
        menu.popup({0, 0});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        menu.setActiveAction(rows->deviceMenus()[0]->monitoring().item);
        QApplication::processEvents();
        menu.grab().save(QStringLiteral("/tmp/velmora-menu/%1.png").arg(name));
        QRect previous;
        for (QAction* item : menu.actions()) {
            const QRect rect = menu.actionGeometry(item);
            // Hidden items and those without an area take no space and must not become `previous`.
            if (!item->isVisible() || rect.isEmpty()) {
                continue;
            }
            // Each row is compared with the visible one before it. `previous` starts as a null
            // rectangle, which intersects nothing, so the first row passes.
            EXPECT_FALSE(rect.intersects(previous)) << item->text().toStdString();
            previous = rect;
        }
        // Closed so that the next round opens the menu anew with its own palette and direction.
        menu.hide();
    }
}

} // namespace
} // namespace velmora
