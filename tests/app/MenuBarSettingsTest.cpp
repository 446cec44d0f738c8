/*
 * Checks how the menu bar visibility choice is read from and written to stored settings, and when
 * each choice shows the status item. The first tests run MenuBarSettings on an in-memory store
 * that counts writes, which shows that reading and repeating a choice write nothing. The later
 * ones hand a coordinator, or null, to showsStatusItem and compare the answers for all four
 * choices at once while a simulated iPad is offered, plugged in and unplugged.
 */
#include "model/MenuBarSettings.h"

#include "app/StatusItemVisibility.h"
#include "coordinator/CoordinatorFixture.h"
#include "harness/MemorySettings.h"
#include "harness/Testing.h"

#include <QObject>

#include <optional>

namespace velmora {
namespace {

using Visibility = MenuBarSettings::Visibility;

struct StoredCase {
    Value stored;
    Visibility read;
};

TEST(MenuBarSettingsTest, ReadsOnlyAnExactRawValueAndWritesNothingWhileReading) {
    // A missing value, the wrong case as in "Never", a stray space, an empty string, a number, a
    // bool and an array all read as always, so a damaged setting leaves the item showing instead
    // of hiding it.
    const StoredCase cases[] = {
        {Value(), Visibility::always},
        {"always", Visibility::always},
        {"whenDetected", Visibility::whenDetected},
        {"whenConnected", Visibility::whenConnected},
        {"never", Visibility::never},
        {"Never", Visibility::always},
        {" never", Visibility::always},
        {"", Visibility::always},
        {3, Visibility::always},
        {true, Visibility::always},
        {Value::Array{"never"}, Visibility::always},
    };
    for (const auto& [stored, read] : cases) {
        MemorySettings settings;
        // The absent case has to leave the key out of the map, as storing it would add an entry
        // for a key that was meant to be unset.
        if (!stored.isAbsent()) {
            settings.values[MenuBarSettings::key] = stored;
        }
        const MenuBarSettings menuBar(settings);
        EXPECT_EQ(menuBar.visibility(), read)
            << stored.asString().value_or("(no string)").toStdString();
        EXPECT_EQ(settings.writes, 0);
    }
}

TEST(MenuBarSettingsTest, AChoiceIsStoredAndReportedOnceAndTheSameChoiceIsNot) {
    MemorySettings settings;
    // The stored 3 reads as always, so choosing whenConnected below changes both the choice and
    // the raw value.
    settings.values[MenuBarSettings::key] = 3;
    MenuBarSettings menuBar(settings);
    int reported = 0;
    int signalled = 0;
    menuBar.onChange = [&] {
        ++reported;
        // Whoever is told reads the new choice, already stored.
        EXPECT_EQ(menuBar.visibility(), Visibility::whenConnected);
        EXPECT_EQ(settings.object(MenuBarSettings::key), Value("whenConnected"));
    };
    QObject::connect(&menuBar, &MenuBarSettings::visibilityChanged, [&] { ++signalled; });

    menuBar.setVisibility(Visibility::whenConnected);
    EXPECT_EQ(settings.writes, 1);
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(signalled, 1);

    menuBar.setVisibility(Visibility::whenConnected);
    EXPECT_EQ(settings.writes, 1);
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(signalled, 1);

    // The stored value reads back as the same choice.
    EXPECT_EQ(MenuBarSettings(settings).visibility(), Visibility::whenConnected);
}

TEST(MenuBarSettingsTest, EveryChoiceHasItsRawValueAndTitle) {
    for (const Visibility visibility : MenuBarSettings::allVisibilities) {
        EXPECT_EQ(visibilityFromRawValue(rawValue(visibility)), visibility);
        EXPECT_FALSE(title(visibility).isEmpty());
        EXPECT_NE(title(visibility), rawValue(visibility)) << "no text for the key";
    }
    // Pins one literal, because the round trip above would still pass if both directions changed
    // together, and choices stored earlier would then be lost.
    EXPECT_EQ(rawValue(Visibility::whenDetected), "whenDetected");
}

TEST(MenuBarSettingsTest, WithoutACoordinatorOnlyAlwaysShowsTheItem) {
    EXPECT_TRUE(showsStatusItem(Visibility::always, nullptr));
    EXPECT_FALSE(showsStatusItem(Visibility::whenDetected, nullptr));
    EXPECT_FALSE(showsStatusItem(Visibility::whenConnected, nullptr));
    EXPECT_FALSE(showsStatusItem(Visibility::never, nullptr));
}

/// Which of the four choices show the item, in the order of `allVisibilities`.
struct Shown {
    bool always, whenDetected, whenConnected, never;
    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages: 1100 means
// that always and whenDetected show the item.
void PrintTo(const Shown& shown, std::ostream* stream) {
    *stream << shown.always << shown.whenDetected << shown.whenConnected << shown.never;
}

class MenuBarVisibilityTest : public CoordinatorFixture {
protected:
    // Evaluates the choices afresh on each call, so a test can compare before and after an event.
    // The order must match the fields of Shown: all are bool, so a swap would still compile.
    Shown shown() const {
        const AutoConnectCoordinator* present = coordinator.get();
        return {showsStatusItem(Visibility::always, present),
                showsStatusItem(Visibility::whenDetected, present),
                showsStatusItem(Visibility::whenConnected, present),
                showsStatusItem(Visibility::never, present)};
    }
};

TEST_F(MenuBarVisibilityTest, FollowsWhetherAnIPadIsDetectedOrConnected) {
    start({.paired = std::vector{pairedIPad("A")}});
    EXPECT_EQ(shown(), (Shown{true, false, false, false}));

    // Sidecar offers the paired iPad without a cable: detected, not connected.
    framework->offer("A");
    settle();
    EXPECT_EQ(shown(), (Shown{true, true, false, false}));

    plug("A");
    advance(3s);
    // Asserted first, so that a connection that was not made is not mistaken for wrong visibility.
    ASSERT_EQ(status(), AppStatus(AppStatus::Connected{name("A")}));
    EXPECT_EQ(shown(), (Shown{true, true, true, false}));

    unplug("A");
    // Unplugging ends the detection as well as the connection, although the iPad had been offered
    // before the cable went in.
    EXPECT_EQ(shown(), (Shown{true, false, false, false}));
}

TEST_F(MenuBarVisibilityTest, AnUnpairedIPadOnTheCableCountsAsDetected) {
    start();
    plug("B");
    EXPECT_EQ(shown(), (Shown{true, true, false, false}));
}

} // namespace
} // namespace velmora
