/*
 * Checks the rows that a DeviceMenu shows for one paired iPad, both inline and as a submenu,
 * against the coordinator of the fixture. A test first sets up the paired devices with start() or
 * connect(), then builds a menu with menuFor(), and then clicks a row's control or triggers its
 * action. The effect is read back from the device that the coordinator holds, from the rows
 * themselves, or from the lists that record which settings the menu asked to open. When the state
 * changes outside the menu, refresh() must run before the rows are read.
 */
#include "app/DeviceMenu.h"

#include "app/StatusMenuStyle.h"
#include "coordinator/CoordinatorFixture.h"
#include "harness/Pixels.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>

namespace velmora {
namespace {

class DeviceMenuTest : public ArrangementFixture {
protected:
    // The device must already be paired, as the result of device() is dereferenced unchecked;
    // start() or connect() therefore comes first. With isInline false the menu has a parentItem()
    // that opens a submenu.
    std::unique_ptr<DeviceMenu> menuFor(const QString& serial, bool isInline = true) {
        return std::make_unique<DeviceMenu>(*device(serial), *coordinator, isInline, requests);
    }

    // One entry for each request, holding the device's fingerprint, or an empty string if the
    // request named no device.
    std::vector<QString> savedLayoutsOpened;
    std::vector<QString> automaticLayoutsOpened;
    MenuRequests requests{
        .savedLayouts = [this](const auto& id) { savedLayoutsOpened.push_back(id.value_or("")); },
        .automaticLayoutSettings =
            [this](const auto& id) { automaticLayoutsOpened.push_back(id.value_or("")); },
        .showAlert = [](const QString&, const QString&) {},
    };
};

TEST_F(DeviceMenuTest, DevicesSharingANameAreNumberedInPairingOrder) {
    auto second = pairedIPad("B", 1);
    second.displayName = name("A");
    start({.paired = std::vector{pairedIPad("A"), second, pairedIPad("C", 2)}});
    const auto numbered = [&](int number) {
        return localized(UIString::numberedDevice,
                         {{"device", name("A")}, {"number", QString::number(number)}});
    };
    // Only the names that clash get a number: A and B share one and become 1 and 2, while C keeps
    // its plain name.
    EXPECT_EQ(DeviceMenu::title(*device("A"), *coordinator), numbered(1));
    EXPECT_EQ(DeviceMenu::title(*device("B"), *coordinator), numbered(2));
    EXPECT_EQ(DeviceMenu::title(*device("C"), *coordinator), name("C"));

    const auto submenu = menuFor("B", false);
    ASSERT_NE(submenu->parentItem(), nullptr);
    EXPECT_EQ(submenu->parentItem()->text(), numbered(2));
    EXPECT_EQ(submenu->submenu()->actions().size(), 2 + submenu->rowItems().size());

    // A long shared name is cut short in the menu; the number that tells the two apart stays.
    const QString longName = QString(120, QLatin1Char('W'));
    auto first = pairedIPad("A");
    auto other = pairedIPad("B", 1);
    first.displayName = other.displayName = longName;
    start({.paired = std::vector{first, other}});
    // The name is cut before the number is put in. Cutting the finished title instead could drop
    // the number at its end.
    const QString expected =
        localized(UIString::numberedDevice, {{"device", menuName(longName)}, {"number", "2"}});
    EXPECT_EQ(DeviceMenu::menuTitle(*device("B"), *coordinator), expected);
    EXPECT_EQ(menuFor("B", false)->parentItem()->text(), expected);
}

TEST_F(DeviceMenuTest, WithoutSavedArrangementsTheSectionOffersToArrangeDisplays) {
    start({.paired = std::vector{pairedIPad("A")}});
    const auto menu = menuFor("A");
    EXPECT_TRUE(menu->choices().empty());
    // An assertion that stops the test, because back() on an empty list would be undefined.
    ASSERT_EQ(menu->arrangementHeader().size(), 3U);
    menu->arrangementHeader().back()->trigger();
    EXPECT_EQ(savedLayoutsOpened, std::vector{fingerprint("A")});
}

TEST_F(DeviceMenuTest, ASwitchRowTogglesTheStoredSettingAndFollowsIt) {
    start({.paired = std::vector{pairedIPad("A")}});
    const auto menu = menuFor("A");
    EXPECT_TRUE(menu->monitoring().row->isSelected());
    menu->monitoring().row->control().click();
    EXPECT_FALSE(device("A")->isMonitored);
    menu->refresh();
    // Read after refresh(), so that it shows what the row takes from the stored setting and not
    // just the state that the click left.
    EXPECT_FALSE(menu->monitoring().row->control().isChecked());

    // Goes through the menu action instead of the control inside the row; both ways must reach the
    // stored setting.
    menu->dimming().item->trigger();
    EXPECT_FALSE(device("A")->blankWhenInactive);
}

TEST_F(DeviceMenuTest, ConnectIsEnabledOnlyWithoutABlockerAndBecomesDisconnect) {
    start({.paired = std::vector{pairedIPad("A")}});
    const auto menu = menuFor("A");
    EXPECT_EQ(menu->command()->text(), localized(UIString::connect));
    EXPECT_FALSE(menu->command()->isEnabled()) << "not attached: unlock and wait";

    plug("A");
    // Nothing here triggers the connect command: the monitored iPad connects by itself once
    // plugged in, which turns the command into disconnect.
    advance(3s);
    menu->refresh();
    EXPECT_EQ(menu->command()->text(), localized(UIString::disconnect));
    EXPECT_TRUE(menu->command()->isEnabled());
    menu->command()->trigger();
    // Must come before settle(), which lets the disconnection finish; afterwards there would be no
    // running state left to see.
    menu->refresh();
    EXPECT_FALSE(menu->command()->isEnabled()) << "while the disconnection runs";
    settle();
    EXPECT_TRUE(coordinator->connectedDevices().empty());
}

TEST_F(DeviceMenuTest, ADisconnectedDeviceRemembersTheChosenArrangement) {
    auto paired = pairedIPad("A");
    const auto left = arrangement("Left", iPadLeft);
    paired.arrangements = {left, arrangement("Right", iPadRight)};
    start({.paired = std::vector{paired}});
    const auto menu = menuFor("A");
    // The automatic choice comes first and the saved arrangements follow in their order, so
    // choices()[1] is Left and choices()[2] is Right.
    ASSERT_EQ(menu->choices().size(), 3U);
    EXPECT_TRUE(menu->choices()[0].row->isSelected());

    menu->choices()[1].row->control().click();
    EXPECT_EQ(device("A")->nextArrangementID, left.id);
    // No refresh() in between: the click alone has to move the selection.
    EXPECT_TRUE(menu->choices()[1].row->isSelected());
    EXPECT_FALSE(menu->choices()[0].row->isSelected());

    // No port or stand layout: automatic opens its settings, and is still chosen.
    menu->applyArrangement(menu->choices()[0].item);
    EXPECT_EQ(automaticLayoutsOpened, std::vector{fingerprint("A")});
    // No value stands for automatic. The click above had stored Left's id, so this also shows that
    // the choice was cleared.
    EXPECT_EQ(device("A")->nextArrangementID, std::nullopt);
}

TEST_F(DeviceMenuTest, AConnectedDeviceListsOnlyTheArrangementsThatFit) {
    auto paired = pairedIPad("A");
    const auto below = arrangement("Below", iPadBelow);
    auto otherSize = arrangement("Small", {1512, 0, 800, 600});
    paired.arrangements = {below, otherSize};
    connect(paired);
    const auto menu = menuFor("A");
    ASSERT_EQ(menu->choices().size(), 3U);
    EXPECT_TRUE(menu->choices()[1].item->isVisible());
    // An arrangement for another iPad size is hidden but stays in choices(), so the indexes still
    // match the saved arrangements.
    EXPECT_FALSE(menu->choices()[2].item->isVisible());

    // With the iPad connected, a click moves its display at once instead of being kept for the
    // next connection; settle() lets that finish before the frame is read.
    menu->choices()[1].row->control().click();
    settle();
    EXPECT_EQ(iPadFrame(), iPadBelow);
    EXPECT_TRUE(menu->choices()[1].row->isSelected());
}

TEST_F(DeviceMenuTest, TheAutomaticRowKeepsTheWidthThatTheMenuGaveItAcrossRefreshes) {
    auto paired = pairedIPad("A");
    const auto right = arrangement("Right & Up", iPadRight);
    paired.arrangements = {right};
    // Port 1 maps to this arrangement, which is why the automatic row names it in its title.
    paired.arrangementIDsByPort = {{1, right.id}};
    connect(paired);
    const auto menu = menuFor("A");
    // The reference is used again after refresh(), so the refresh has to update this row in place
    // and not replace it.
    MenuControlRow& automatic = *menu->choices()[0].row;
    ASSERT_EQ(qobject_cast<MenuRadioButton*>(&automatic.control())->title(),
              localized(UIString::automaticMode, {{"mode", right.name}}));

    // A menu widens its rows to the widest one; a refresh that changes no title keeps that.
    automatic.resize(400, automatic.height());
    menu->refresh();
    EXPECT_EQ(automatic.width(), 400);
}

TEST_F(DeviceMenuTest, ALongNameIsCutInsideTheRowsThatShowItAndSpokenWhole) {
    const QString longName =
        QStringLiteral("Beside the Mac on the right-hand side, where the lamp used to stand");
    auto paired = pairedIPad("A");
    const auto right = arrangement(longName, iPadRight);
    paired.arrangements = {right};
    paired.arrangementIDsByPort = {{1, right.id}};
    connect(paired);
    const auto menu = menuFor("A");

    // The same sentence twice: with the whole name for accessibility, and with the shortened name
    // for display.
    const QString automaticWords = localized(UIString::automaticMode, {{"mode", longName}});
    const QString automaticShown =
        localized(UIString::automaticMode, {{"mode", menuName(longName)}});
    MenuControlRow& automatic = *menu->choices()[0].row;
    EXPECT_EQ(qobject_cast<MenuRadioButton*>(&automatic.control())->title(), automaticShown);
    EXPECT_EQ(menu->choices()[0].item->text(), automaticShown);
    EXPECT_EQ(automatic.accessibleName(), automaticWords);
    EXPECT_GE(automatic.sizeHint().width(),
              oneLineWidth(automaticShown, menuRowFont()) + 2 * MenuRowMetrics::edgeInset)
        << "the row is as wide as its title";

    MenuControlRow& own = *menu->choices()[1].row;
    EXPECT_EQ(qobject_cast<MenuRadioButton*>(&own.control())->title(), menuName(longName));
    // Makes sure that the name really is long enough to be cut; otherwise the shown and spoken
    // texts would be equal and the test would prove nothing.
    EXPECT_TRUE(menuName(longName).contains(QChar(0x2026)));
    EXPECT_EQ(own.accessibleName(), longName);
}

TEST_F(DeviceMenuTest, TheIPadSymbolOfASubmenuTakesANewAppearanceWhileTheMenuIsOpen) {
    start({.paired = std::vector{pairedIPad("A")}});
    const auto device = menuFor("A", false);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(standardPalette(Appearance::light));
    // Declared before the menu, so that it is destroyed after it: QWidget::setStyle() does not
    // take ownership.
    StatusMenuStyle style;
    QMenu menu;
    menu.setStyle(&style);
    menu.addAction(device->parentItem());
    menu.popup({0, 0});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QRect row = menu.actionGeometry(device->parentItem());
    constexpr int symbolSize = 16;
    // A square of 16 points at the row's left inset, centred vertically: with the row's centre at
    // y = 20 it spans from 12 to 28.
    const QRect symbol(row.left() + MenuRowMetrics::edgeInset, row.center().y() - symbolSize / 2,
                       symbolSize, symbolSize);
    const auto inkOf = [&](Appearance appearance) {
        return pixelsNear(menu.grab().toImage(), symbol,
                          standardPalette(appearance).color(QPalette::WindowText));
    };
    EXPECT_GT(inkOf(Appearance::light), 10);

    QApplication::setPalette(standardPalette(Appearance::dark));
    // Lets the open menu handle the palette change before it is grabbed. A symbol still drawn in
    // the light text colour would leave too few matching pixels.
    QApplication::processEvents();
    EXPECT_GT(inkOf(Appearance::dark), 10);
    menu.hide();
    QApplication::setPalette(before);
}

TEST_F(DeviceMenuTest, AForgottenDeviceHidesItsRows) {
    start({.paired = std::vector{pairedIPad("A")}});
    const auto menu = menuFor("A");
    // The menu outlives its device here, so refresh() has to cope with a fingerprint that is no
    // longer paired.
    coordinator->forgetDevice(fingerprint("A"));
    menu->refresh();
    for (QAction* item : menu->allItems()) {
        EXPECT_FALSE(item->isVisible());
    }
    // Nothing is expected afterwards: the call only has to return without a device to change.
    menu->toggleMonitoring();
}

} // namespace
} // namespace velmora
