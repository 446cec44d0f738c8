/*
 * Checks how the controller turns a wish to start at login into calls on a login item service, a
 * reported status, an error on show and a stored flag. Two tables of cases cover setEnabled and
 * applyLaunchDefault; each row gets its own service, settings and controller, so nothing carries
 * over from row to row. The fixture tests instead take one controller through several steps and
 * count its signals. The table loops prepare the service, build the controller, make one request
 * and then compare the recorded calls and what was left behind.
 */
#include "platform/LoginItemController.h"

#include "harness/LogCapture.h"
#include "harness/MemorySettings.h"
#include "harness/Testing.h"
#include "system/simulated/SimulatedLoginItemService.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace velmora {
namespace {

using Call = SimulatedLoginItemService::Call;
using Outcome = SimulatedLoginItemService::RegisterOutcome;
using Status = LoginItemService::Status;
using testing::ElementsAre;
using testing::IsEmpty;

// Serves both as the failure handed to the service and as the source of the expected text. Only
// the description is compared with lastError.
const SystemError unregisterFailure{"SMAppServiceErrorDomain", 3, "No such process"};

/// The service as the case finds it, and what asking for `enabled` makes of it.
struct ChangeCase {
    // Designated initializers must follow the order of declaration, so moving a field here means
    // moving it in the rows too. A row without calls expects no call at all, and a row without
    // lastError expects no error.
    const char* name;
    Status before;
    bool enabled;
    Outcome registerOutcome = Outcome::enable;
    bool unregisterFails = false;

    std::vector<Call> calls;
    Status after;
    std::optional<QString> lastError;
    /// Whether "launchAtLoginDefaultApplied" is true afterwards.
    bool defaultApplied;
};

// Enabling calls the service from notRegistered and notFound, but not from enabled or
// requiresApproval. Disabling calls it from enabled and requiresApproval, but not from
// notRegistered. An item that waits for approval therefore needs no second registration, yet still
// has to be unregistered.
TEST(LoginItemControllerTest, SetEnabledCallsTheServiceOnlyWhenTheItemIsNotAsAsked) {
    // The flag is expected after a change that succeeds even if it made no call, as when an
    // unregistered item is disabled. Only the two failing rows leave it unset.
    const ChangeCase cases[] = {
        {.name = "enable an unregistered item",
         .before = Status::notRegistered,
         .enabled = true,
         .calls = {Call::registerItem},
         .after = Status::enabled,
         .defaultApplied = true},
        {.name = "enable an item that the system cannot find",
         .before = Status::notFound,
         .enabled = true,
         .calls = {Call::registerItem},
         .after = Status::enabled,
         .defaultApplied = true},
        {.name = "enable an enabled item",
         .before = Status::enabled,
         .enabled = true,
         .after = Status::enabled,
         .defaultApplied = true},
        {.name = "enable an item that waits for approval",
         .before = Status::requiresApproval,
         .enabled = true,
         .after = Status::requiresApproval,
         .defaultApplied = true},
        {.name = "registration needs approval",
         .before = Status::notRegistered,
         .enabled = true,
         .registerOutcome = Outcome::requireApproval,
         .calls = {Call::registerItem},
         .after = Status::requiresApproval,
         .defaultApplied = true},
        {.name = "registration fails",
         .before = Status::notRegistered,
         .enabled = true,
         .registerOutcome = Outcome::fail,
         .calls = {Call::registerItem},
         .after = Status::notRegistered,
         .lastError = SimulatedLoginItemService::registerFailure().description,
         .defaultApplied = false},
        {.name = "disable an unregistered item",
         .before = Status::notRegistered,
         .enabled = false,
         .after = Status::notRegistered,
         .defaultApplied = true},
        {.name = "disable an item that waits for approval",
         .before = Status::requiresApproval,
         .enabled = false,
         .calls = {Call::unregisterItem},
         .after = Status::notRegistered,
         .defaultApplied = true},
        {.name = "disable an enabled item",
         .before = Status::enabled,
         .enabled = false,
         .calls = {Call::unregisterItem},
         .after = Status::notRegistered,
         .defaultApplied = true},
        {.name = "unregistration fails",
         .before = Status::enabled,
         .enabled = false,
         .unregisterFails = true,
         .calls = {Call::unregisterItem},
         .after = Status::enabled,
         .lastError = unregisterFailure.description,
         .defaultApplied = false},
    };
    for (const auto& change : cases) {
        SCOPED_TRACE(change.name);
        SimulatedLoginItemService service;
        // Has to come before the controller is built, which takes its first status from the
        // service.
        service.setStatus(change.before);
        service.setRegisterOutcome(change.registerOutcome);
        if (change.unregisterFails) {
            service.setUnregisterFailure(unregisterFailure);
        }
        MemorySettings defaults;
        LoginItemController controller(service, defaults);

        controller.setEnabled(change.enabled);

        EXPECT_EQ(service.calls(), change.calls);
        EXPECT_EQ(controller.status(), change.after);
        // Comparing the service too shows that the controller reports the real state and not
        // merely the one asked for: after a failed registration both must still say notRegistered.
        EXPECT_EQ(service.status(), change.after);
        EXPECT_EQ(controller.lastError(), change.lastError);
        const Value flag = defaults.object(LoginItemController::defaultAppliedKey);
        // After a failure the key must be absent, which is not the same as holding false.
        EXPECT_EQ(flag, change.defaultApplied ? Value(true) : Value());
    }
}

class LoginItemControllerFixture : public testing::Test {
protected:
    // The signals are connected once the controller exists, so the counts cover later changes
    // only. The lambdas capture this without a context object; that holds because the controller
    // is a member and its connections end with it.
    LoginItemControllerFixture() {
        QObject::connect(&controller, &LoginItemController::statusChanged,
                         [this] { ++statusChanges; });
        QObject::connect(&controller, &LoginItemController::lastErrorChanged,
                         [this] { ++errorChanges; });
    }

    /// Leaves the failure of a registration on show.
    void failToRegister() {
        // The item stays notRegistered, so this raises one change of the error and none of the
        // status.
        service.setRegisterOutcome(Outcome::fail);
        controller.setEnabled(true);
        // A failed ASSERT leaves only this helper; the test that called it runs on.
        ASSERT_EQ(controller.lastError(), SimulatedLoginItemService::registerFailure().description);
        service.setRegisterOutcome(Outcome::enable);
    }

    // The service and the settings must be declared before the controller, which is built from
    // them and destroyed before them.
    SimulatedLoginItemService service;
    MemorySettings defaults;
    LoginItemController controller{service, defaults};
    int statusChanges = 0;
    int errorChanges = 0;
};

TEST_F(LoginItemControllerFixture, StartsWithTheServicesStatusAndNoError) {
    service.setStatus(Status::requiresApproval);
    // The fixture's controller was built before the status was set, so a second one is needed to
    // see what construction picks up.
    const LoginItemController fresh(service, defaults);
    EXPECT_EQ(fresh.status(), Status::requiresApproval);
    EXPECT_EQ(fresh.lastError(), std::nullopt);
    // Building a controller must neither change the login item nor write a setting.
    EXPECT_THAT(service.calls(), IsEmpty());
    EXPECT_EQ(defaults.writes, 0);
}

TEST_F(LoginItemControllerFixture, RefreshKeepsTheErrorUntilTheStatusChanges) {
    failToRegister();
    EXPECT_EQ(errorChanges, 1);

    // The service still says notRegistered, so there is no change of status and the message stays.
    controller.refresh();
    EXPECT_TRUE(controller.lastError());
    EXPECT_EQ(statusChanges, 0);

    // The user approves the item in the system settings.
    service.setStatus(Status::enabled);
    controller.refresh();
    EXPECT_EQ(controller.status(), Status::enabled);
    EXPECT_EQ(controller.lastError(), std::nullopt);
    EXPECT_EQ(statusChanges, 1);
    // One change when the error appeared and one when it was cleared.
    EXPECT_EQ(errorChanges, 2);
}

TEST_F(LoginItemControllerFixture, AChangeThatNeedsNoCallClearsTheError) {
    failToRegister();
    controller.setEnabled(false);
    EXPECT_EQ(controller.status(), Status::notRegistered);
    EXPECT_EQ(controller.lastError(), std::nullopt);
    // The single call is the failed registration from the helper; disabling adds none and still
    // clears the error.
    EXPECT_THAT(service.calls(), ElementsAre(Call::registerItem));
}

TEST_F(LoginItemControllerFixture, AFailureLeavesTheFlagAsItWas) {
    // Applied once before; the user's later change fails.
    service.setStatus(Status::enabled);
    // Brings the controller up to date, so that disabling finds an enabled item and really calls
    // the service.
    controller.refresh();
    defaults.set(true, LoginItemController::defaultAppliedKey);
    service.setUnregisterFailure(unregisterFailure);
    // Taken after the test's own write. Counting writes also catches a rewrite of the same value,
    // which a look at the flag would miss.
    const int writes = defaults.writes;

    controller.setEnabled(false);
    EXPECT_EQ(controller.lastError(), unregisterFailure.description);
    EXPECT_EQ(defaults.writes, writes);
}

/// A start of the application, and what the launch default does at it.
struct LaunchCase {
    const char* name;
    bool installedInApplications;
    // Absent unless a row sets it, which stands for a start before the default was applied.
    Value flag;
    Outcome registerOutcome = Outcome::enable;

    std::vector<Call> calls;
    Value flagAfter;
    // Only the end of the line; the fixed beginning is added at the comparison.
    const char* logged;
};

// The item is registered only if the application is in Applications and the flag is not true. The
// flag is then stored unless registration fails, even when approval is still needed, so a later
// start does not ask again. A failure or a start from another folder leaves it absent, so a later
// start from Applications can still apply the default.
TEST(LoginItemControllerTest, TheLaunchDefaultIsAppliedOnceAndOnlyFromApplications) {
    // In the last row the flag is 1, which does not count as applied: the item is registered and
    // the 1 is replaced by true.
    const LaunchCase cases[] = {
        {.name = "first start from Applications",
         .installedInApplications = true,
         .calls = {Call::registerItem},
         .flagAfter = true,
         .logged = "enabled: true, approval required: false"},
        {.name = "first start from Applications, approval needed",
         .installedInApplications = true,
         .registerOutcome = Outcome::requireApproval,
         .calls = {Call::registerItem},
         .flagAfter = true,
         .logged = "enabled: false, approval required: true"},
        {.name = "first start from Applications, registration fails",
         .installedInApplications = true,
         .registerOutcome = Outcome::fail,
         .calls = {Call::registerItem},
         .logged = "enabled: false, approval required: false"},
        {.name = "first start from another folder",
         .installedInApplications = false,
         .logged = "enabled: false, approval required: false"},
        {.name = "a later start, after the user turned it off",
         .installedInApplications = true,
         .flag = true,
         .flagAfter = true,
         .logged = "enabled: false, approval required: false"},
        {.name = "a flag that is no boolean",
         .installedInApplications = true,
         .flag = 1,
         .calls = {Call::registerItem},
         .flagAfter = true,
         .logged = "enabled: true, approval required: false"},
    };
    for (const auto& launch : cases) {
        SCOPED_TRACE(launch.name);
        SimulatedLoginItemService service;
        service.setRegisterOutcome(launch.registerOutcome);
        MemorySettings defaults;
        if (!launch.flag.isAbsent()) {
            // Stored only when the row has a value, so that a first start finds no entry under the
            // key.
            defaults.values[LoginItemController::defaultAppliedKey] = launch.flag;
        }
        LoginItemController controller(service, defaults);
        const LogCapture log;

        controller.applyLaunchDefault(launch.installedInApplications);

        EXPECT_EQ(service.calls(), launch.calls);
        EXPECT_EQ(defaults.object(LoginItemController::defaultAppliedKey), launch.flagAfter);
        // One matcher means exactly one line, so a start that registers nothing must log its state
        // too.
        EXPECT_THAT(
            log.lines(),
            ElementsAre(QString("Application notice: Launch at Login %1").arg(launch.logged)));
    }
}

} // namespace
} // namespace velmora
