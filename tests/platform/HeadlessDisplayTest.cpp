/*
 * Runs HeadlessDisplay against simulated displays, classes and registry, with a clock that moves
 * only when told to. The path starts with the choice by Mac model, goes on to prepare(), which
 * makes a temporary display and polls until it is online, and ends in configure(), which mirrors
 * that display with the iPad or else sets the two side by side. A real display that turns up
 * retires the temporary one. Rig ties the simulated parts together, and its configuration log
 * shows the exact order of the display calls.
 */
#include "platform/HeadlessDisplay.h"

#include "harness/LogCapture.h"
#include "harness/Testing.h"
#include "system/simulated/SimulatedVirtualDisplays.h"

namespace velmora {
namespace {

using Kind = SimulatedDisplay::Kind;
using testing::Contains;
using testing::IsEmpty;
using testing::Not;

const VirtualDisplayOwner owner{.processName = "Velmora",
                                .bundleIdentifier = "app.velmora.Velmora"};

// The IDs that the displays of a Mac mini get in the order that the tests add them.
constexpr DisplayID temporaryID = 2;
// Rig removes display 1, so the next ones are 2 and 3. If a test adds the iPad before the
// temporary display exists, the iPad gets 2 instead.
constexpr DisplayID iPadID = 3;

/// A Mac without a display of its own, with the private classes, a manual clock and the log.
struct Rig {
    // Takes away the display that the simulation starts with. The device tree has to be in the
    // registry before the identity is read from it. On a Mac that is no Mac mini headless stays
    // null, and the helpers below must not be used.
    explicit Rig(std::optional<SimulatedMacIdentity> identity = SimulatedMacIdentity::macMini()) {
        displays.remove(1);
        if (identity) {
            addDeviceTree(registry, *identity);
        }
        headless = HeadlessDisplay::makeIfNeeded(MacIdentity::read(registry), loop, displays,
                                                 runtime, owner);
    }

    // Gives 0 when there is no temporary display, so a test can compare IDs directly.
    DisplayID temporary() const { return headless->display() ? headless->display()->displayID : 0; }

    // Asks the simulated system and not headless, so a display that headless has let go of but
    // that still exists would show up.
    std::vector<DisplayID> virtualDisplays() const {
        std::vector<DisplayID> found;
        for (const SimulatedDisplay& display : displays.snapshot()) {
            if (display.kind == Kind::virtualDisplay) {
                found.push_back(display.id);
            }
        }
        return found;
    }

    /// Makes the temporary display for "sidecar-A" and waits until it is online.
    void prepareOnline() {
        // One poll interval is enough, because the simulated display is online by the first poll.
        // The callback refers to this local, so it has to have run before the function returns,
        // which the check for 1 confirms.
        int ready = 0;
        EXPECT_FALSE(headless->prepare("sidecar-A", [&ready] { ++ready; }));
        loop.advance(HeadlessDisplay::onlinePollInterval);
        EXPECT_EQ(ready, 1);
        ASSERT_NE(temporary(), 0u);
    }

    /// What the completion answered; nothing while it has not run.
    std::optional<bool> configure(const QString& target, DisplayID iPad) {
        std::optional<bool> result;
        headless->configure(target, iPad, [&result](bool done) { result = done; });
        // The completion writes to a local, so the loop is settled before the result is read and
        // the function returns.
        loop.settle();
        return result;
    }

    // Before the loop, which waits for its jobs when it goes.
    SimulatedDisplays displays;
    SimulatedRuntime runtime;
    SimulatedVirtualDisplays classes{runtime, displays,
                                     SimulatedVirtualDisplays::Architecture::appleSilicon};
    SimulatedRegistry registry;
    MainLoop loop{MainLoop::Clock::manual};
    const LogCapture log;
    // Declared last and so destroyed first, while the loop, the displays and the runtime that it
    // was given still exist.
    std::shared_ptr<HeadlessDisplay> headless;
};

TEST(HeadlessDisplay, IsMadeOnlyOnAMacMini) {
    // Either text is enough. The model is matched at its start and without regard to case, so "MAC
    // MINI (2018)" passes and "The Mac mini" does not. The identifier is matched with its case, so
    // "macmini8,1" alone fails, and with "Mac14,3" the model text has to decide.
    const std::pair<std::optional<SimulatedMacIdentity>, bool> cases[] = {
        {SimulatedMacIdentity::macMini(), true},
        {SimulatedMacIdentity{"MAC MINI (2018)", "Macmini8,1"}, true},
        {SimulatedMacIdentity{"Mac mini (2023)", "Mac14,3"}, true},
        {SimulatedMacIdentity{std::nullopt, "Macmini8,1"}, true},
        {SimulatedMacIdentity{std::nullopt, "macmini8,1"}, false},
        {SimulatedMacIdentity{"The Mac mini", "Mac14,3"}, false},
        {SimulatedMacIdentity::macBook(), false},
        {std::nullopt, false},
    };
    for (const auto& [identity, isMacMini] : cases) {
        const Rig rig(identity);
        EXPECT_EQ(rig.headless != nullptr, isMacMini)
            << (identity ? identity->model.toStdString() : "no device tree");
    }
}

TEST(HeadlessDisplay, ReadsRegistryTextsInEitherForm) {
    SimulatedRegistry registry;
    // The length of 15 keeps the zero byte and the text after it in the array; without it the
    // array would end at the zero. The reading has to stop there and give "Macmini9,1".
    registry.add({.properties = {{"text", "Mac mini"},
                                 {"terminated", QByteArray("Macmini9,1\0junk", 15)},
                                 {"unterminated", QByteArray("Macmini9,1")},
                                 {"invalid", QByteArray("Mac\xffmini")},
                                 {"number", 9}},
                  .paths = {"IODeviceTree:/"}});
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"text", "Mac mini"},
        {"terminated", "Macmini9,1"},
        {"unterminated", "Macmini9,1"},
        {"invalid", QString("Mac") + QChar::ReplacementCharacter + "mini"},
        {"number", std::nullopt},
        {"missing", std::nullopt},
    };
    for (const auto& [key, text] : cases) {
        EXPECT_EQ(ioRegistryString(registry, "IODeviceTree:/", key), text) << key.toStdString();
    }
    // A path without an entry gives nothing, even though its parent has the property.
    EXPECT_EQ(ioRegistryString(registry, "IODeviceTree:/product", "text"), std::nullopt);
}

TEST(HeadlessDisplay, AMonitorMeansNoTemporaryDisplay) {
    Rig rig;
    rig.displays.add(Kind::monitor, "1");
    bool called = false;

    // The answer true means that the connection can go ahead at once. The callback is then never
    // used, as the five seconds without a call show.
    EXPECT_TRUE(rig.headless->prepare("sidecar-A", [&called] { called = true; }));
    rig.loop.advance(5s);

    EXPECT_FALSE(called);
    EXPECT_FALSE(rig.headless->display());
    // No message was sent to the private classes, so the making of a display was not even begun.
    EXPECT_THAT(rig.runtime.messages(), IsEmpty());
}

TEST(HeadlessDisplay, MakesTheDisplayAndCallsTheFirstPreparationBackOnceOnline) {
    Rig rig;
    int first = 0;
    int second = 0;

    EXPECT_FALSE(rig.headless->prepare("sidecar-A", [&first] { ++first; }));
    EXPECT_EQ(rig.temporary(), temporaryID);
    EXPECT_EQ(rig.headless->target(), "sidecar-A");
    EXPECT_THAT(rig.log.lines(), Contains("Headless notice: Created temporary display 2"));
    // This call comes while the first preparation for the same device is still running. It has to
    // wait as well, but its callback is dropped: only the first one runs later.
    EXPECT_FALSE(rig.headless->prepare("sidecar-A", [&second] { ++second; }));
    EXPECT_FALSE(rig.headless->isRedundant()) << "while it is being prepared";

    // The first poll comes at 200 ms, so 199 ms must not be enough and one more millisecond must
    // be.
    rig.loop.advance(199ms);
    EXPECT_EQ(first, 0);
    rig.loop.advance(1ms);
    EXPECT_EQ(first, 1);
    rig.loop.advance(5s);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);

    // Once it is there, the connection goes ahead with it.
    EXPECT_TRUE(rig.headless->prepare("sidecar-A", [] { FAIL(); }));
    EXPECT_EQ(rig.virtualDisplays(), std::vector{temporaryID});
}

TEST(HeadlessDisplay, ADisplayThatStaysOfflineIsGivenUpAfterTenPollsButKept) {
    Rig rig;
    rig.classes.setFaults({.staysOffline = true});
    int ready = 0;

    EXPECT_FALSE(rig.headless->prepare("sidecar-A", [&ready] { ++ready; }));
    // Ten polls at 200 ms each end at 2000 ms. The callback runs even then, so that a display that
    // never comes online does not hold up the connection for good.
    rig.loop.advance(1999ms);
    EXPECT_EQ(ready, 0);
    rig.loop.advance(1ms);

    EXPECT_EQ(ready, 1);
    EXPECT_THAT(rig.log.lines(), Contains("Headless error: Virtual display did not come online"));
    EXPECT_TRUE(rig.headless->display());
    EXPECT_THAT(rig.loop.pendingTimers(), IsEmpty());
}

TEST(HeadlessDisplay, ARealDisplayThatComesInsteadEndsTheWaitAndTheTemporaryDisplay) {
    Rig rig;
    rig.classes.setFaults({.staysOffline = true});
    int ready = 0;
    EXPECT_FALSE(rig.headless->prepare("sidecar-A", [&ready] { ++ready; }));

    // The monitor appears at 900 ms, between the polls at 800 and 1000, and the later one notices
    // it: nothing has happened at 999 ms, and the wait is over at 1000.
    rig.loop.advance(900ms);
    rig.displays.add(Kind::monitor, "1");
    rig.loop.advance(99ms);
    EXPECT_EQ(ready, 0);
    rig.loop.advance(1ms);

    EXPECT_EQ(ready, 1);
    EXPECT_FALSE(rig.headless->display());
    EXPECT_FALSE(rig.headless->target());
}

TEST(HeadlessDisplay, APreparationForAnotherDeviceReplacesTheDisplay) {
    Rig rig;
    rig.prepareOnline();

    int ready = 0;
    EXPECT_FALSE(rig.headless->prepare("sidecar-B", [&ready] { ++ready; }));

    EXPECT_EQ(rig.headless->target(), "sidecar-B");
    // The new ID shows that the old display was not handed on to the other device, and the list
    // with one entry shows that it is gone.
    EXPECT_NE(rig.temporary(), temporaryID);
    EXPECT_EQ(rig.virtualDisplays(), std::vector{rig.temporary()});
    rig.loop.advance(HeadlessDisplay::onlinePollInterval);
    EXPECT_EQ(ready, 1);
}

TEST(HeadlessDisplay, ATearDownStopsTheWaitAndRemovesTheDisplay) {
    Rig rig;
    bool called = false;
    EXPECT_FALSE(rig.headless->prepare("sidecar-A", [&called] { called = true; }));

    rig.headless->tearDown();
    // Longer than the two seconds of a full wait, so a poll that was left running would have
    // called back by now.
    rig.loop.advance(5s);

    EXPECT_FALSE(called);
    EXPECT_FALSE(rig.headless->display());
    EXPECT_FALSE(rig.headless->target());
    EXPECT_THAT(rig.virtualDisplays(), IsEmpty());

    // Uses the same device again, so the tear-down must leave nothing behind that blocks a new
    // preparation.
    rig.prepareOnline();
    rig.headless.reset();
    EXPECT_THAT(rig.virtualDisplays(), IsEmpty()) << "it goes with its owner";
}

TEST(HeadlessDisplay, WithoutTheClassesTheConnectionGoesAheadAtOnce) {
    Rig rig;
    // A different type encoding for this one getter is enough for the class to count as unusable.
    // As the empty message list shows, nothing is sent to it.
    rig.classes.reencode("CGVirtualDisplay", "displayID", "i16@0:8");

    EXPECT_TRUE(rig.headless->prepare("sidecar-A", [] { FAIL(); }));

    EXPECT_THAT(rig.log.lines(),
                Contains("Headless error: Could not create the virtual display. Continuing "
                         "with native Sidecar."));
    EXPECT_FALSE(rig.headless->display());
    EXPECT_THAT(rig.runtime.messages(), IsEmpty());
}

TEST(HeadlessDisplay, MirrorsTheDisplayWithTheIPadThatCameFirst) {
    Rig rig;
    ASSERT_EQ(rig.displays.add(Kind::ipad, "A"), 2u);

    // The iPad came first and has the ID 2. The temporary display is made now, paired next time.
    EXPECT_EQ(rig.configure("sidecar-A", 2), false);
    const DisplayID temporary = rig.temporary();
    ASSERT_NE(temporary, 0u);
    EXPECT_EQ(rig.headless->target(), "sidecar-A");

    EXPECT_EQ(rig.configure("sidecar-A", 2), true);
    // The temporary display is the one told to mirror the iPad, in a single configuration for the
    // login session. Taking the log also empties it, which the check after the next call relies
    // on.
    EXPECT_EQ(
        rig.displays.takeConfigurationLog(),
        (QStringList{"begin", QString("setMirror %1 2").arg(temporary), "complete loginSession"}));
    EXPECT_EQ(rig.displays.mirrorsDisplay(temporary), 2u);

    EXPECT_EQ(rig.configure("sidecar-A", 2), true) << "already paired";
    EXPECT_THAT(rig.displays.configurationLog(), IsEmpty());
}

TEST(HeadlessDisplay, FallsBackFromOneMirrorToTheOtherAndThenToSideBySide) {
    struct Case {
        const char* name;
        ConfigurationFaults faults;
        bool paired;
        QStringList log;
    };
    // The attempts run in a fixed order: 2 mirrors 3, then 3 mirrors 2, then side by side with the
    // iPad at the origin and the temporary display 1366 to its right. Each is a configuration of
    // its own. A step that fails cancels it before the next begins, while a failed completion is
    // followed by the next attempt without a cancel.
    const Case cases[] = {
        {"the temporary display will not mirror",
         {.failMirrorOf = temporaryID},
         true,
         {"begin", "setMirror 2 3 failed", "cancel", "begin", "setMirror 3 2",
          "complete loginSession"}},
        {"the first mirror cannot be completed",
         {.failComplete = true},
         false,
         {"begin", "setMirror 2 3", "complete loginSession failed", "begin", "setMirror 3 2",
          "complete loginSession failed", "begin", "setOrigin 3 0 0", "setOrigin 2 1366 0",
          "complete loginSession failed"}},
        {"no mirroring at all",
         {.refuseMirroring = true},
         true,
         {"begin", "setMirror 2 3 failed", "cancel", "begin", "setMirror 3 2 failed", "cancel",
          "begin", "setOrigin 3 0 0", "setOrigin 2 1366 0", "complete loginSession"}},
        {"no mirroring and no moving",
         {.failOriginOf = temporaryID, .refuseMirroring = true},
         false,
         {"begin", "setMirror 2 3 failed", "cancel", "begin", "setMirror 3 2 failed", "cancel",
          "begin", "setOrigin 3 0 0", "setOrigin 2 1366 0 failed", "cancel"}},
    };
    for (const Case& test : cases) {
        // A new rig for each case, since the faults and the display arrangement live in it.
        Rig rig;
        rig.prepareOnline();
        ASSERT_EQ(rig.temporary(), temporaryID);
        ASSERT_EQ(rig.displays.add(Kind::ipad, "A"), iPadID);
        const auto before = rig.displays.snapshot();
        rig.displays.setConfigurationFaults(test.faults);

        EXPECT_EQ(rig.configure("sidecar-A", iPadID), test.paired) << test.name;

        EXPECT_EQ(rig.displays.configurationLog(), test.log) << test.name;
        EXPECT_EQ(rig.temporary(), temporaryID) << test.name << ": kept";
        // Logged only when the last attempt has failed too; a fallback that works does not log
        // this error.
        const bool logged = rig.log.lines().contains(
            "Headless error: Could not mirror the iPad and temporary display");
        EXPECT_EQ(logged, !test.paired) << test.name;
        if (!test.paired) {
            // A failure must leave the arrangement as it was. In the last case the move of the
            // iPad to the origin is accepted and the next step fails, so the cancel has to drop
            // that move as well.
            EXPECT_EQ(rig.displays.snapshot(), before) << test.name;
        }
    }
}

TEST(HeadlessDisplay, PlacesTheIPadFirstAndThenLeavesItThere) {
    Rig rig;
    rig.prepareOnline();
    rig.displays.add(Kind::ipad, "A");
    rig.displays.setConfigurationFaults({.refuseMirroring = true});

    EXPECT_EQ(rig.configure("sidecar-A", iPadID), true);
    // The iPad takes the origin, which makes it the main display, and the temporary display begins
    // where its width of 1366 ends.
    EXPECT_EQ(rig.displays.bounds(iPadID), (Rect{0, 0, 1366, 1024}));
    EXPECT_EQ(rig.displays.bounds(temporaryID), (Rect{1366, 0, 1366, 1024}));
    EXPECT_TRUE(rig.displays.isMain(iPadID));
    // Empties the log so that the second call is seen alone. That call tries both mirrors again,
    // but finds the positions already right, so no move follows and the answer is still true.
    rig.displays.takeConfigurationLog();

    EXPECT_EQ(rig.configure("sidecar-A", iPadID), true);
    EXPECT_EQ(rig.displays.configurationLog(),
              (QStringList{"begin", "setMirror 2 3 failed", "cancel", "begin",
                           "setMirror 3 2 failed", "cancel"}));
}

TEST(HeadlessDisplay, ARealDisplayRetiresTheTemporaryOne) {
    Rig rig;
    rig.prepareOnline();
    rig.displays.add(Kind::ipad, "A");
    EXPECT_FALSE(rig.headless->isRedundant()) << "an iPad is no real display";
    rig.displays.add(Kind::monitor, "1");
    EXPECT_TRUE(rig.headless->isRedundant());

    // The answer is true because there is nothing left to pair: the temporary display is removed,
    // and the real one is left as it is without any configuration.
    EXPECT_EQ(rig.configure("sidecar-A", iPadID), true);

    EXPECT_FALSE(rig.headless->display());
    EXPECT_THAT(rig.virtualDisplays(), IsEmpty());
    EXPECT_THAT(rig.displays.configurationLog(), IsEmpty());
}

TEST(HeadlessDisplay, PairsNothingUnlessTheTwoAreAlone) {
    Rig rig;
    rig.prepareOnline();
    rig.displays.add(Kind::ipad, "A");
    // A third display is enough to refuse the pair. The second call below names an ID that no
    // display was given. Both are turned down before a configuration is begun.
    rig.displays.add(Kind::monitor, "1");
    EXPECT_FALSE(HeadlessDisplay::mirrorOrArrange(rig.displays, temporaryID, iPadID));
    EXPECT_FALSE(HeadlessDisplay::mirrorOrArrange(rig.displays, temporaryID, 99));
    EXPECT_THAT(rig.displays.configurationLog(), IsEmpty());
}

TEST(HeadlessDisplay, ConfiguresOneAtATimeAndNeverForDisplayZero) {
    MainLoop loop(MainLoop::Clock::manual);
    int reads = 0;
    bool created = false;
    std::vector<std::function<void(bool)>> mirrors;
    // Built from plain functions instead of the simulated parts, so that the completion of a
    // mirroring can be kept in mirrors and run when the test chooses.
    HeadlessDisplay headless(
        loop,
        [&reads, &created] {
            ++reads;
            // Display 11 is the iPad. The temporary display 10 is listed only after the function
            // that creates it has run.
            std::vector<HeadlessDisplay::Screen> screens{{.displayID = 11, .isIPad = true}};
            if (created) {
                screens.push_back({.displayID = 10});
            }
            return HeadlessDisplay::Screens(std::move(screens));
        },
        [&created] {
            created = true;
            return HeadlessDisplay::Display{.displayID = 10};
        },
        [&mirrors](DisplayID, DisplayID, std::function<void(bool)> completion) {
            mirrors.push_back(std::move(completion));
        });
    std::vector<bool> answers;
    const auto answer = [&answers](bool done) { answers.push_back(done); };

    // The first call finds no temporary display, makes one and answers false. The second starts
    // the mirroring and stays unanswered. The third arrives meanwhile and gets false at once,
    // without starting another mirroring.
    headless.configure("sidecar-A", 11, answer);
    headless.configure("sidecar-A", 11, answer);
    ASSERT_EQ(mirrors.size(), 1u);
    headless.configure("sidecar-A", 11, answer);
    const int readsBefore = reads;
    // An ID of 0 is turned down before the screens are read, so the counter does not move. This is
    // the third false; the second call is still waiting.
    headless.configure("sidecar-A", 0, answer);
    EXPECT_EQ(reads, readsBefore);
    EXPECT_EQ(answers, (std::vector{false, false, false}));

    const LogCapture log;
    // Ends the mirroring that was held open. Its failure reaches the waiting second call as the
    // fourth answer.
    mirrors[0](false);
    EXPECT_EQ(answers, (std::vector{false, false, false, false}));
    EXPECT_THAT(log.lines(),
                Contains("Headless error: Could not mirror the iPad and temporary display"));
    headless.configure("sidecar-A", 11, answer);
    EXPECT_EQ(mirrors.size(), 2u) << "free again once the first has ended";
}

TEST(HeadlessDisplay, ReadsTheOnlineDisplaysWithoutTheSystemsVirtualOnes) {
    SimulatedDisplays displays;
    const DisplayID iPad = displays.add(Kind::ipad, "A");
    const DisplayID system = displays.add(Kind::virtualDisplay, "system");
    // Virtual like the one before it, but it has to be kept: the filter drops the system's own
    // displays and not the whole kind.
    const DisplayID ours = displays.add(Kind::virtualDisplay, "ours", "Velmora", {1366, 1024}, 1);
    // Fills up to 31 displays. The system's virtual one is left out of the result, which gives 30.
    for (int monitor = 0; displays.snapshot().size() < 31; ++monitor) {
        displays.add(Kind::monitor, QString::number(monitor));
    }

    const auto screens = HeadlessDisplay::onlineScreens(displays);
    ASSERT_TRUE(screens);
    EXPECT_EQ(screens->size(), 30u);
    EXPECT_THAT(*screens, Contains(HeadlessDisplay::Screen{.displayID = iPad, .isIPad = true}));
    EXPECT_THAT(*screens, Contains(HeadlessDisplay::Screen{.displayID = ours}));
    EXPECT_THAT(*screens,
                Not(Contains(testing::Field(&HeadlessDisplay::Screen::displayID, system))));

    // The 32nd display fills the list. The result is then empty and not a list of 31 screens,
    // since a full list cannot be told from one that was cut short.
    displays.add(Kind::monitor, "last");
    EXPECT_EQ(HeadlessDisplay::onlineScreens(displays), std::nullopt) << "a full list";
}

} // namespace
} // namespace velmora
