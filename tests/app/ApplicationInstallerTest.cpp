/*
 * Exercises ApplicationInstaller against a simulated Mac whose folders are real ones below a
 * temporary directory. The fixture writes a bundle on a simulated disk image, and `offer()` hands
 * the fakes to `offerInstallation`, runs the loop, and leaves the offers, alerts, activations and
 * finish calls recorded for the assertions. A test therefore arranges files, failures or the
 * answer first and calls `offer()` afterwards. A parameterised suite runs one set of checks over a
 * table of failures, and the last tests call the installer's static queries directly, without an
 * offer.
 */
#include "app/ApplicationInstaller.h"

#include "harness/MemorySettings.h"
#include "harness/Testing.h"
#include "model/UIString.h"
#include "support/MainLoop.h"
#include "system/Application.h"
#include "system/simulated/SimulatedCodeSigning.h"
#include "system/simulated/SimulatedFiles.h"
#include "system/simulated/SimulatedMac.h"
#include "system/simulated/SimulatedWorkspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>

namespace velmora {
namespace {

// Stands in for the running program: the name "Velmora" goes into the expected prompts, and
// `activations` counts how often the installer asked to come forward. The other calls do nothing,
// so the test process keeps running.
class FakeApplication : public Application {
public:
    QString processName() const override { return "Velmora"; }
    void setAccessoryActivationPolicy() override {}
    void activate() override { ++activations; }
    void terminate() override {}

    int activations = 0;
};

struct Alert {
    QString title;
    QString message;

    // Memberwise equality lets `ElementsAre` compare a whole alert at once, title and message
    // together.
    bool operator==(const Alert&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `Alert`. It makes a failed match print readable text.
void PrintTo(const Alert& alert, std::ostream* stream) {
    *stream << alert.title.toStdString() << ": " << alert.message.toStdString();
}

// Creates the parent folders first, so callers can name a file deep inside a bundle that does not
// exist yet. A failed ASSERT returns from this helper alone: the test is marked as failed, but its
// caller carries on. The file is closed when `file` goes out of scope, so the content is on disk
// once the call returns.
void writeFile(const QString& path, const QByteArray& content) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    // WriteOnly truncates, so writing to an existing path replaces its content. The tampered
    // bundle below relies on that.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Gives std::filesystem the same encoded bytes that Qt uses for file names, so both libraries
// address the same file.
std::filesystem::path native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

/// A small bundle with what a careless copy loses: an executable and a relative link.
QString makeBundle(const QString& path) {
    writeFile(path + "/Contents/Info.plist", "<plist><dict/></plist>");
    writeFile(path + "/Contents/MacOS/Velmora", "the program");
    writeFile(path + "/Contents/Resources/en.lproj/Localizable.strings", "\"ok\" = \"OK\";");
    // Set explicitly, because a file newly written through QFile is not executable. The
    // installation test compares exactly these bits on the copy.
    std::filesystem::permissions(native(path + "/Contents/MacOS/Velmora"),
                                 std::filesystem::perms(0755));
    // The target is relative to the link's own folder, so Base.lproj leads to its sibling en.lproj
    // wherever the bundle is moved. The Resources folder must already exist, which the
    // Localizable.strings line above ensures. The call throws if the link is already there, so a
    // path can be given to `makeBundle` once per test.
    std::filesystem::create_directory_symlink("en.lproj",
                                              native(path + "/Contents/Resources/Base.lproj"));
    return path;
}

// Builds the error expected for a status code: -67062 gives a description ending in "(OSStatus
// error -67062.)". The description must match to the letter, since the failure test compares the
// alert's whole message.
SystemError statusError(std::int64_t status) {
    return {"NSOSStatusErrorDomain", status,
            QString("The operation couldn’t be completed. (OSStatus error %1.)").arg(status)};
}

// The argument the installed copy should be started with: the option followed by this test
// process's own ID, such as "--velmora-installer-pid=123" for process 123.
QString installerArgument() {
    return ApplicationInstaller::installerProcessIDOption +
           QString::number(QCoreApplication::applicationPid());
}

/// The simulated Mac with Velmora on a mounted disk image, as the user opened it from there.
struct ApplicationInstallerTest : testing::Test {
    // Runs after all members are initialised, so `runningBundle` already has its path here.
    ApplicationInstallerTest() { makeBundle(runningBundle); }

    /// Offers the installation as the launch does, and lets it run to its end.
    void offer() {
        // `services` is a local that stays alive until `settle()` has returned, so it outlasts the
        // work that the offer puts on the loop.
        const ApplicationInstaller::Services services{
            .loop = loop,
            .files = files,
            .codeSigning = codeSigning,
            .workspace = workspace,
            .application = application,
            .askToInstall =
                [this](const InstallationOffer& offer) {
                    offers.push_back(offer);
                    // Runs after the offer was composed and before the answer is returned, which
                    // is the moment when the disk can change behind the installer's back. Calling
                    // an empty std::function would throw, hence the check.
                    if (whileAsked) {
                        whileAsked();
                    }
                    return answer;
                },
            .showAlert = [this](const QString& title,
                                const QString& message) { alerts.push_back({title, message}); },
        };
        // Counts instead of setting a flag, so that a callback invoked twice shows up as 2 where
        // the tests expect 1.
        ApplicationInstaller::offerInstallation(services, installFrom, [this] { ++finished; });
        loop.settle();
    }

    QString systemCopy() const { return mac.applicationsDirectory() + "/Velmora.app"; }
    QString userCopy() const { return mac.homeDirectory() + "/Applications/Velmora.app"; }

    /// Judged apart from `codeSigning`, which a test may make fail.
    bool isIntactCopyAt(const QString& path) const {
        // `checkValidity` yields an error or nothing, so the negation means "no error". The
        // requirement comes from the running bundle, so a missing item, a foreign one and a
        // changed one all count as not intact.
        return !(*SimulatedCodeSigning(runningBundle).ownRequirement())->checkValidity(path);
    }

    // The simulated files keep listing a staging folder after it was removed, so each recorded
    // path is looked up on disk. With no folder recorded, the check passes trivially, as when an
    // installation fails before staging.
    void expectNoStagingLeft() const {
        for (const QString& staging : files.replacementDirectories()) {
            EXPECT_FALSE(QFileInfo::exists(staging)) << staging.toStdString();
        }
    }

    // The order of these members matters, since they are initialised from top to bottom: `mac`
    // needs `loop` and `root`, `files` needs `mac`, and `codeSigning` needs `runningBundle`, whose
    // path comes from `mac`. Destruction runs in reverse, so the temporary directory goes after
    // the objects that work in it.
    MainLoop loop{MainLoop::Clock::manual};
    QTemporaryDir root;
    SimulatedMac mac{loop, root.path()};
    SimulatedFiles files{mac};
    const QString runningBundle = mac.volumesDirectory() + "/Velmora/Velmora.app";
    // Separate from `runningBundle`, so a test can install from another bundle while the
    // requirement still comes from the running one.
    QString installFrom = runningBundle;
    SimulatedCodeSigning codeSigning{runningBundle};
    SimulatedWorkspace workspace;
    FakeApplication application;

    // The first button, which means install or reveal depending on the offer. A test that wants to
    // cancel sets `second`.
    OfferAnswer answer = OfferAnswer::first;
    std::function<void()> whileAsked;
    std::vector<InstallationOffer> offers;
    std::vector<Alert> alerts;
    int finished = 0;
};

TEST_F(ApplicationInstallerTest, InstallsFromTheDiskImageAndStartsTheInstalledCopy) {
    offer();

    const InstallationOffer expected{
        .message = localized(UIString::installPrompt, {{"app", "Velmora"}}),
        .information = systemCopy(),
        .firstButton = localized(UIString::installAction),
        .secondButton = localized(UIString::cancel),
    };
    EXPECT_THAT(offers, testing::ElementsAre(expected));
    EXPECT_EQ(application.activations, 1);
    EXPECT_TRUE(isIntactCopyAt(systemCopy()));
    EXPECT_EQ(
        std::filesystem::status(native(systemCopy() + "/Contents/MacOS/Velmora")).permissions(),
        std::filesystem::perms(0755));
    EXPECT_EQ(
        std::filesystem::read_symlink(native(systemCopy() + "/Contents/Resources/Base.lproj")),
        "en.lproj");
    // Hidden and system entries are listed too, so a leftover under a dot name would also break
    // the match.
    EXPECT_THAT(
        QDir(mac.applicationsDirectory())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        testing::ElementsAre("Velmora.app"))
        << "the staging folder is gone";
    // The record shows that the copy went through one staging folder, while the listing above
    // shows that the folder no longer exists.
    EXPECT_EQ(files.replacementDirectories().size(), 1u);
    EXPECT_TRUE(isIntactCopyAt(runningBundle)) << "the source is left as it was";

    EXPECT_THAT(workspace.openRequests(), testing::ElementsAre(SimulatedWorkspace::OpenRequest{
                                              systemCopy(), {installerArgument()}}));
    // Closes the circle: the argument handed to the new copy parses back to the ID of this
    // process.
    EXPECT_EQ(ApplicationInstaller::installerProcessID({"Velmora", installerArgument()}),
              QCoreApplication::applicationPid())
        << "the installed copy reads back who installed it";
    EXPECT_THAT(alerts, testing::IsEmpty());
    EXPECT_EQ(finished, 1);
}

// An unwritable system folder changes the offer itself, so the user sees the path in the home
// folder before agreeing. No alert is involved, because this is a choice of destination and not a
// failure.
TEST_F(ApplicationInstallerTest, InstallsForTheUserWhenTheSystemFolderIsNotWritable) {
    files.setWritable(mac.applicationsDirectory(), false);

    offer();

    // Fatal, because the next line indexes the first offer.
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].information, userCopy());
    EXPECT_TRUE(isIntactCopyAt(userCopy())) << "the user's Applications folder was made for it";
    EXPECT_FALSE(QFileInfo::exists(systemCopy()));
    EXPECT_THAT(workspace.openRequests(), testing::ElementsAre(SimulatedWorkspace::OpenRequest{
                                              userCopy(), {installerArgument()}}));
    expectNoStagingLeft();
    EXPECT_EQ(finished, 1);
}

TEST_F(ApplicationInstallerTest, AnInstalledCopyIsOnlyRevealed) {
    // This is not a valid bundle, yet its presence at the destination is enough to turn the offer
    // into a reveal. The intact user copy below it does not win over the system folder.
    writeFile(systemCopy() + "/Contents/Info.plist", "the user's own");
    makeBundle(userCopy());

    offer();

    const InstallationOffer expected{
        .message = localized(UIString::installExists, {{"app", "Velmora"}}),
        .information = systemCopy(),
        .firstButton = localized(UIString::installReveal),
        .secondButton = localized(UIString::cancel),
    };
    EXPECT_THAT(offers, testing::ElementsAre(expected));
    EXPECT_THAT(workspace.revealedPaths(), testing::ElementsAre(systemCopy()));
    EXPECT_THAT(workspace.openRequests(), testing::IsEmpty());
    EXPECT_THAT(files.replacementDirectories(), testing::IsEmpty());
    QFile kept(systemCopy() + "/Contents/Info.plist");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the user's own");
    EXPECT_EQ(finished, 1);
}

// Cancelling is a normal end: no staging folder, no alert, but `finished` is still called, so
// whatever waits for the installer can go on.
TEST_F(ApplicationInstallerTest, CancellingDoesNothing) {
    answer = OfferAnswer::second;

    offer();

    EXPECT_EQ(offers.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(systemCopy()));
    EXPECT_THAT(files.replacementDirectories(), testing::IsEmpty());
    EXPECT_THAT(workspace.openRequests(), testing::IsEmpty());
    EXPECT_THAT(workspace.revealedPaths(), testing::IsEmpty());
    EXPECT_THAT(alerts, testing::IsEmpty());
    EXPECT_EQ(finished, 1);
}

struct Failure {
    // Becomes part of the test's name, so it must be unique and consist of letters, digits or
    // underscores, as GoogleTest demands.
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture. They receive the
    // fixture instead and change its public members before the offer.
    void (*arrange)(ApplicationInstallerTest&);
    // The test compares the description, as the alert shows neither domain nor code.
    SystemError error;
    /// Below the simulated disk.
    const char* destination;
    /// Whether the copy reached its place before the failure.
    bool installed = false;
};

void PrintTo(const Failure& failure, std::ostream* stream) {
    *stream << failure.name;
}

struct InstallationFailureTest : ApplicationInstallerTest, testing::WithParamInterface<Failure> {};

const Failure failures[] = {
    {"parentFolder",
     [](ApplicationInstallerTest& test) {
         // The unwritable system folder steers the choice to the user's folder. There a regular
         // file holds the name "Applications", so the parent folder cannot be made and the error
         // is ENOTDIR.
         test.files.setWritable(test.mac.applicationsDirectory(), false);
         writeFile(test.mac.homeDirectory() + "/Applications", "a file in the way");
     },
     SystemError::fromErrno(ENOTDIR), "Users/me/Applications/Velmora.app"},
    {"stagingFolder",
     [](ApplicationInstallerTest& test) {
         test.files.setFailure(SimulatedFiles::Operation::makeReplacementDirectory,
                               SystemError{"NSCocoaErrorDomain", 513, "No permission."});
     },
     {"NSCocoaErrorDomain", 513, "No permission."},
     "Applications/Velmora.app"},
    {"copy",
     [](ApplicationInstallerTest& test) {
         test.files.setFailure(SimulatedFiles::Operation::copyItem,
                               SystemError{"NSCocoaErrorDomain", 640, "Not enough space."});
     },
     {"NSCocoaErrorDomain", 640, "Not enough space."},
     "Applications/Velmora.app"},
    {"tamperedBundle",
     [](ApplicationInstallerTest& test) {
         // The bundle is made whole and its program is overwritten afterwards, so the item has the
         // right shape but fails the check against the running bundle's requirement. The running
         // bundle stays untouched, as the test verifies.
         test.installFrom = makeBundle(test.mac.volumesDirectory() + "/Other/Velmora.app");
         writeFile(test.installFrom + "/Contents/MacOS/Velmora", "the program, changed");
     },
     statusError(SimulatedCodeSigning::signatureFailedStatus), "Applications/Velmora.app"},
    {"ownRequirement",
     [](ApplicationInstallerTest& test) {
         test.codeSigning.setRequirementFailure(statusError(-67062));
     },
     statusError(-67062), "Applications/Velmora.app"},
    {"destinationAppearsMeanwhile",
     [](ApplicationInstallerTest& test) {
         // The item appears after the destination was chosen and offered, so the installer meets
         // it when putting the copy in place and must report EEXIST. Capturing `test` by reference
         // works because the callback is a member of that same fixture.
         test.whileAsked = [&test] {
             writeFile(test.systemCopy() + "/made meanwhile", "not to be replaced");
         };
     },
     SystemError::fromErrno(EEXIST), "Applications/Velmora.app"},
    {"startingTheCopy",
     [](ApplicationInstallerTest& test) {
         // Fails after the copy is in place, so this row expects an intact copy to remain and one
         // open request to be recorded.
         test.workspace.setOpenFailure(
             SystemError{"NSOSStatusErrorDomain", -10810, "The application can’t be opened."});
     },
     {"NSOSStatusErrorDomain", -10810, "The application can’t be opened."},
     "Applications/Velmora.app",
     true},
};

TEST_P(InstallationFailureTest, AlertsWithTheErrorAndLeavesNoStagingBehind) {
    const Failure& failure = GetParam();
    failure.arrange(*this);
    // The table holds relative paths because the temporary root differs on each run.
    const QString destination = root.filePath(failure.destination);

    offer();

    EXPECT_THAT(alerts,
                testing::ElementsAre(Alert{localized(UIString::startFailed),
                                           failure.error.description + "\n\n" + destination}));
    expectNoStagingLeft();
    EXPECT_TRUE(isIntactCopyAt(runningBundle));
    // False covers two outcomes: nothing at the destination, or a foreign item that was left
    // there.
    EXPECT_EQ(isIntactCopyAt(destination), failure.installed);
    EXPECT_EQ(workspace.openRequests().size(), failure.installed ? 1u : 0u);
    EXPECT_EQ(finished, 1);
}

INSTANTIATE_TEST_SUITE_P(Failures, InstallationFailureTest, testing::ValuesIn(failures),
                         [](const auto& info) { return std::string(info.param.name); });

// Complements the destinationAppearsMeanwhile row, which checks the alert: here the folder's
// listing proves that nothing was merged into the foreign item.
TEST_F(ApplicationInstallerTest, AnItemThatAppearsMeanwhileIsLeftAlone) {
    whileAsked = [this] { writeFile(systemCopy() + "/made meanwhile", "not to be replaced"); };

    offer();

    EXPECT_THAT(
        QDir(systemCopy()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        testing::ElementsAre("made meanwhile"));
}

TEST_F(ApplicationInstallerTest, TheDestinationIsAnExistingCopyElseThePreferredFolder) {
    struct Case {
        bool systemCopyExists;
        bool userCopyExists;
        bool preferSystem;
        bool system;
    };
    // An existing copy decides before the preference does. In the third row the user's copy wins
    // although the system folder is preferred; the last two rows have no copy, so `preferSystem`
    // alone picks the folder.
    const Case cases[] = {
        {true, true, false, true},  {true, false, false, true},   {false, true, true, false},
        {false, false, true, true}, {false, false, false, false},
    };
    const QString applications = mac.applicationsDirectory();
    const QString userApplications = mac.homeDirectory() + "/Applications";
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message()
                     << test.systemCopyExists << test.userCopyExists << test.preferSystem);
        // The cases share one disk, so both copies are cleared before each. An empty directory is
        // enough to count as a copy.
        QDir(systemCopy()).removeRecursively();
        QDir(userCopy()).removeRecursively();
        if (test.systemCopyExists) {
            QDir().mkpath(systemCopy());
        }
        if (test.userCopyExists) {
            QDir().mkpath(userCopy());
        }
        EXPECT_EQ(
            ApplicationInstaller::destination(applications, userApplications, test.preferSystem),
            test.system ? systemCopy() : userCopy());
    }
}

TEST(ApplicationInstaller, ReadsTheInstallerProcessIDStrictly) {
    // Accepted are positive decimal numbers that fit 32 bits, with an optional single plus:
    // 2147483647 is the largest, 99999999999 overflows. Zero, negatives, blanks, trailing letters
    // and non-ASCII digits give nothing. The first argument that starts with the option and its
    // equals sign decides, so "abc" is not rescued by the 7 after it, while the option without an
    // equals sign is passed over.
    const std::pair<QStringList, std::optional<std::int32_t>> cases[] = {
        {{"/Applications/Velmora.app/Contents/MacOS/Velmora", "--velmora-installer-pid=123"}, 123},
        {{"Velmora", "--velmora-installer-pid=+42"}, 42},
        {{"Velmora", "-psn_0_1", "--velmora-installer-pid=2147483647"}, 2147483647},
        {{"Velmora"}, std::nullopt},
        {{"Velmora", "--velmora-installer-pid="}, std::nullopt},
        {{"Velmora", "--velmora-installer-pid=0"}, std::nullopt},
        {{"Velmora", "--velmora-installer-pid=-5"}, std::nullopt},
        {{"Velmora", "--velmora-installer-pid=12x"}, std::nullopt},
        {{"Velmora", "--velmora-installer-pid= 12"}, std::nullopt},
        {{"Velmora", "--velmora-installer-pid=+-12"}, std::nullopt},
        {{"Velmora", "--velmora-installer-pid=99999999999"}, std::nullopt},
        {{"Velmora", "--velmora-installer-pid=١٢"}, std::nullopt},
        {{"Velmora", "--velmora-installer-pid=abc", "--velmora-installer-pid=7"}, std::nullopt},
        {{"Velmora", "--velmora-installer-pid", "--velmora-installer-pid=7"}, 7},
    };
    for (const auto& [arguments, processID] : cases) {
        EXPECT_EQ(ApplicationInstaller::installerProcessID(arguments), processID)
            << arguments.join(' ').toStdString();
    }
}

TEST_F(ApplicationInstallerTest, TellsWhereTheBundleLies) {
    const QString elsewhere = mac.homeDirectory() + "/Downloads/Velmora.app";
    const QString linked = mac.homeDirectory() + "/Desktop/Velmora.app";
    // ApplicationsOld begins with the same letters as the Applications folder, so it catches a
    // comparison of bare string prefixes without a path separator.
    for (const QString& bundle :
         {systemCopy(), mac.applicationsDirectory() + "/Utilities/Velmora.app", userCopy(),
          root.filePath("ApplicationsOld/Velmora.app"), elsewhere}) {
        QDir().mkpath(bundle);
    }
    QDir().mkpath(mac.homeDirectory() + "/Desktop");
    // The link lies on the Desktop but leads to the installed copy, so the expected answer below
    // is "installed": the place is judged after resolving links.
    std::filesystem::create_directory_symlink(native(systemCopy()), native(linked));

    struct Case {
        QString bundle;
        bool onReadOnlyVolume;
        bool inApplications;
    };
    // The last row names a bundle that does not exist. Both questions must then answer no, even
    // though the path lies under the volumes folder.
    const Case cases[] = {
        {runningBundle, true, false},
        {systemCopy(), false, true},
        {mac.applicationsDirectory() + "/Utilities/Velmora.app", false, true},
        {userCopy(), false, true},
        {root.filePath("ApplicationsOld/Velmora.app"), false, false},
        {elsewhere, false, false},
        {linked, false, true},
        {mac.volumesDirectory() + "/Gone/Velmora.app", false, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.bundle.toStdString());
        EXPECT_EQ(ApplicationInstaller::isOnReadOnlyVolume(files, test.bundle),
                  test.onReadOnlyVolume);
        EXPECT_EQ(ApplicationInstaller::isInstalledInApplications(files, test.bundle),
                  test.inApplications);
    }
}

TEST_F(ApplicationInstallerTest, PresentsTheDevicesPaneOnceAfterAnInstallation) {
    QDir().mkpath(systemCopy());
    struct Case {
        bool interactive;
        QString bundle;
        Value presented;
        bool present;
    };
    // Presenting takes an interactive launch, an installed bundle and a stored value that is not
    // true; an unset value counts like false. Each of the last three rows breaks one of these
    // conditions.
    const Case cases[] = {
        {true, systemCopy(), Value(), true},   {true, systemCopy(), false, true},
        {true, systemCopy(), true, false},     {false, systemCopy(), Value(), false},
        {true, runningBundle, Value(), false},
    };
    for (const Case& test : cases) {
        // Fresh settings for each case, so no stored value carries over.
        MemorySettings defaults;
        defaults.set(test.presented, ApplicationInstaller::hasPresentedInitialDevicesKey);
        EXPECT_EQ(ApplicationInstaller::shouldPresentInitialDevices(files, test.bundle,
                                                                    test.interactive, defaults),
                  test.present)
            << test.interactive << ' ' << test.bundle.toStdString();
    }
}

} // namespace
} // namespace velmora
