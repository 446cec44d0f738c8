// The selection that the settings window and its panes share: which panes are listed, how a
// pane change drops a pending focus request, and how services are pushed.

#include "settings/SettingsSelection.h"

#include "SettingsFixture.h"

#include <QSignalSpy>

#include <unordered_set>

namespace velmora {
namespace {

using Pane = SettingsPaneKind;

TEST(SettingsSelectionTest, StartsOnTheDevicesPaneWithoutServicesAndListsOnlyAbout) {
    const SettingsSelection selection;
    EXPECT_EQ(selection.pane(), Pane::devices);
    EXPECT_EQ(selection.focus(), std::nullopt);
    EXPECT_EQ(selection.services(), std::nullopt);
    // Without services, About is the only pane listed even though the current pane is Devices;
    // construction alone does not reconcile the two.
    EXPECT_EQ(selection.visiblePanes(), std::vector<Pane>{Pane::about});
}

TEST(SettingsSelectionTest, OnlyAChangeOfPaneDropsThePendingRequest) {
    SettingsSelection selection;
    selection.select(Pane::devices, SettingsTarget::device("A"));
    const std::optional<SettingsFocusRequest> pending = selection.focus();
    ASSERT_TRUE(pending);

    // As a click on the row of the pane that is shown already does.
    selection.setPane(Pane::devices);
    EXPECT_EQ(selection.focus(), pending);

    selection.setPane(Pane::arrangements);
    EXPECT_EQ(selection.focus(), std::nullopt);
}

TEST(SettingsSelectionTest, SelectingMakesANewRequestEachTimeOrDropsThePendingOne) {
    SettingsSelection selection;
    selection.select(Pane::arrangements, SettingsTarget::savedLayouts("A"));
    const SettingsFocusRequest first = *selection.focus();
    selection.select(Pane::arrangements, SettingsTarget::savedLayouts("A"));
    const SettingsFocusRequest second = *selection.focus();
    // The targets match but the requests do not, so asking twice for the same place can be told
    // from one request that still stands.
    EXPECT_EQ(first.target, second.target);
    EXPECT_NE(first, second);

    // Another pane: the old request goes with the pane change, then the new one is set.
    QSignalSpy focusChanges(&selection, &SettingsSelection::focusChanged);
    selection.select(Pane::devices, SettingsTarget::device("B"));
    EXPECT_EQ(selection.pane(), Pane::devices);
    EXPECT_EQ(selection.focus()->target, SettingsTarget::device("B"));
    // One signal for the request dropped with the pane change and one for the new request.
    EXPECT_EQ(focusChanges.count(), 2);

    // No pane means the current one stays; no target means the pending request goes.
    selection.select(std::nullopt, std::nullopt);
    EXPECT_EQ(selection.pane(), Pane::devices);
    EXPECT_EQ(selection.focus(), std::nullopt);
}

TEST(SettingsSelectionTest, ServicesWithTheSameCoordinatorChangeNothing) {
    SettingsFixture fixture;
    SettingsSelection selection;
    selection.update(fixture.services());
    EXPECT_EQ(selection.pane(), Pane::devices);
    EXPECT_EQ(selection.visiblePanes(), allSettingsPanes());

    QSignalSpy changes(&selection, &SettingsSelection::servicesChanged);
    PowerSettings otherPower(fixture.defaults);
    SettingsServices sameCoordinator = fixture.services();
    // Only the power settings differ. Services are compared by their coordinator alone, so this
    // update is ignored as a whole and the earlier pointer stays in place.
    sameCoordinator.powerSettings = &otherPower;
    selection.update(sameCoordinator);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(selection.services()->powerSettings, &fixture.powerSettings);

    AutoConnectCoordinator* other = fixture.makeCoordinator();
    selection.update(fixture.services(other));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(selection.services()->coordinator, other);

    selection.update(std::nullopt);
    // The second withdrawal finds nothing to withdraw and sends no signal: one change for the
    // other coordinator and one for the first withdrawal make two.
    selection.update(std::nullopt);
    EXPECT_EQ(changes.count(), 2);
}

TEST(SettingsSelectionTest, WithdrawnServicesMoveToAboutAndReturningOnesStayThere) {
    SettingsFixture fixture;
    SettingsSelection selection;
    selection.update(fixture.services());
    selection.select(Pane::arrangements, SettingsTarget::device("A"));

    selection.update(std::nullopt);
    EXPECT_EQ(selection.visiblePanes(), std::vector<Pane>{Pane::about});
    // Arrangements is no longer listed, so the selection falls back to About, and the request goes
    // with the pane change.
    EXPECT_EQ(selection.pane(), Pane::about);
    EXPECT_EQ(selection.focus(), std::nullopt);

    selection.update(fixture.services());
    EXPECT_EQ(selection.visiblePanes(), allSettingsPanes());
    // The earlier pane is not remembered: returning services extend the list but leave the
    // selection where it is.
    EXPECT_EQ(selection.pane(), Pane::about);
}

TEST(SettingsSelectionTest, TargetsAreEqualByKindAndForDevicesByFingerprint) {
    using Kind = SettingsTarget::Kind;
    EXPECT_EQ(SettingsTarget::device("A"), SettingsTarget::device("A"));
    EXPECT_NE(SettingsTarget::device("A"), SettingsTarget::device("B"));
    EXPECT_NE(SettingsTarget::device("A"), SettingsTarget::savedLayouts("A"));
    // The fingerprint has no meaning for the icon, so two icon targets are equal whatever text
    // they carry.
    EXPECT_EQ(SettingsTarget::menuBarIcon(), (SettingsTarget{Kind::menuBarIcon, "ignored"}));

    const std::unordered_set<SettingsTarget> targets{
        SettingsTarget::device("A"),          SettingsTarget::savedLayouts("A"),
        SettingsTarget::automaticLayout("A"), SettingsTarget::device("B"),
        SettingsTarget::menuBarIcon(),        SettingsTarget{Kind::menuBarIcon, "ignored"}};
    // Six entries go in, and the two icon targets count as one. This holds only if the hash
    // ignores the icon's fingerprint just as equality does.
    EXPECT_EQ(targets.size(), 5U);
}

} // namespace
} // namespace velmora
