// The Updates section against the simulated update framework, and against one that keeps its
// setting to itself.

#include "settings/general/UpdatesSection.h"

#include "harness/Testing.h"
#include "model/UIString.h"
#include "system/simulated/SimulatedUpdater.h"
#include "ui/Switch.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <vector>

namespace velmora {
namespace {

/// A framework that records what it is asked and reports only what the test lets it.
class RecordingUpdater : public Updater {
public:
    void start() override {}
    bool canCheckForUpdates() const override { return canCheck; }
    void checkForUpdates() override { ++checks; }
    bool automaticallyChecksForUpdates() const override { return automatic; }
    // Only records the request: automatic stays as it was and no observer is called. That makes
    // this updater one that ignores the setting until a test changes the field and calls report.
    void setAutomaticallyChecksForUpdates(bool enabled) override { writes.push_back(enabled); }
    // Holds a single observer, so a second call replaces the first. The callback given to
    // Subscription captures this, so the updater must outlive the subscription; the tests declare
    // it before the Section for that reason.
    Subscription observe(std::function<void()> onChange) override {
        observer = std::move(onChange);
        return Subscription([this] { observer = nullptr; });
    }

    void report() {
        if (observer) {
            observer();
        }
    }

    bool canCheck = false;
    bool automatic = false;
    int checks = 0;
    std::vector<bool> writes;
    std::function<void()> observer;
};

// Puts the section under test together with access to its two controls. The lookups run on every
// call and dereference the result unchecked, so both object names must exist in the section.
struct Section {
    explicit Section(Updater& updater) : section(updater) {}

    Switch& automatic() const { return *section.findChild<Switch*>("automaticUpdates"); }
    QPushButton& check() const { return *section.findChild<QPushButton*>("checkForUpdates"); }

    // Waits until the window is exposed, so that the clicks and visibility checks which follow act
    // on a section that is really on screen.
    void show() {
        section.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&section));
    }

    UpdatesSection section;
};

TEST(UpdatesSectionTest, FollowsTheFrameworkFromTheMomentItShows) {
    SimulatedUpdater updater;
    Section view(updater);
    // Nothing has been delivered yet.
    EXPECT_FALSE(view.check().isEnabled());
    EXPECT_FALSE(view.automatic().isChecked());

    view.show();
    // The simulated framework checks automatically unless told not to, and cannot check before
    // it has started.
    EXPECT_TRUE(view.automatic().isChecked());
    EXPECT_FALSE(view.check().isEnabled());
    // A click on a disabled button is dropped by Qt, so the count stays at zero until start makes
    // checking possible.
    QTest::mouseClick(&view.check(), Qt::LeftButton);
    EXPECT_EQ(updater.checks(), 0);

    updater.start();
    EXPECT_TRUE(view.check().isEnabled());
    QTest::mouseClick(&view.check(), Qt::LeftButton);
    EXPECT_EQ(updater.checks(), 1);

    // A change made elsewhere, for instance in the framework's own window.
    updater.setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(view.automatic().isChecked());
    EXPECT_FALSE(view.section.automaticallyChecks());
}

TEST(UpdatesSectionTest, TheSwitchWritesTheSettingEachTimeAndShowsWhatComesBack) {
    SimulatedUpdater updater;
    Section view(updater);
    view.show();

    // The simulated setting starts as true, so the click asks for false and the space key asks for
    // true again. Mouse and keyboard must take the same path to the updater.
    QTest::mouseClick(&view.automatic(), Qt::LeftButton);
    EXPECT_FALSE(updater.automaticallyChecksForUpdates());
    EXPECT_FALSE(view.automatic().isChecked());
    QTest::keyClick(&view.automatic(), Qt::Key_Space);
    EXPECT_TRUE(updater.automaticallyChecksForUpdates());
    EXPECT_TRUE(view.automatic().isChecked());

    RecordingUpdater keeping;
    Section refused(keeping);
    refused.show();
    QTest::mouseClick(&refused.automatic(), Qt::LeftButton);
    QTest::mouseClick(&refused.automatic(), Qt::LeftButton);
    // Both writes are true because the switch falls back to the reported false after the first
    // click. Had it kept its own toggled state, the second click would have written false.
    EXPECT_THAT(keeping.writes, testing::ElementsAre(true, true));
    // The framework reported nothing, so the switch shows what it reported last.
    EXPECT_FALSE(refused.automatic().isChecked());

    // Changing the fields notifies nobody; the section learns of both values only through report.
    keeping.automatic = true;
    keeping.canCheck = true;
    keeping.report();
    EXPECT_TRUE(refused.automatic().isChecked());
    EXPECT_TRUE(refused.check().isEnabled());
}

TEST(UpdatesSectionTest, StopsObservingOffScreenAndReadsAgainWhenShown) {
    RecordingUpdater updater;
    Section view(updater);
    // Constructing the section does not subscribe. It does so when shown and lets go when hidden,
    // which the observer of the recording updater makes visible.
    EXPECT_FALSE(updater.observer);
    view.show();
    EXPECT_TRUE(updater.observer);

    view.section.hide();
    EXPECT_FALSE(updater.observer);
    // This change is made while nothing observes it. A refresh off screen must leave the button as
    // it was, and the next show must read the new value without any report.
    updater.canCheck = true;
    view.section.refresh();
    EXPECT_FALSE(view.check().isEnabled());

    view.show();
    EXPECT_TRUE(view.check().isEnabled());
}

TEST(UpdatesSectionTest, LabelsItsControlsForAssistiveTechnology) {
    SimulatedUpdater updater;
    Section view(updater);
    auto& heading = *view.section.findChild<QLabel*>("updatesHeading");
    EXPECT_EQ(heading.text(), localized(UIString::updates));
    // The interface is asked for its role as well as its name, because a plain QLabel would be
    // announced as static text and not as a heading.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&heading);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Heading);
    EXPECT_EQ(accessible->text(QAccessible::Name), localized(UIString::updates));
    EXPECT_EQ(view.check().text(), localized(UIString::checkForUpdates));
    EXPECT_EQ(view.automatic().accessibleName(), localized(UIString::automaticUpdates));
}

} // namespace
} // namespace velmora
