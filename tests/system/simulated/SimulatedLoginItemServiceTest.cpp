/*
 * Checks that the simulated login item survives from one launch to the next through a property
 * list under the home folder. A launch is played by a new service object on the same home, so
 * whatever it reports has to come from the file. Each case has a temporary home of its own, which
 * keeps the cases apart. The file is a dictionary with an entry for each application, and damage
 * to it has to read as not registered.
 */
#include "system/simulated/SimulatedLoginItemService.h"

#include "harness/Testing.h"
#include "support/PropertyList.h"
#include "system/simulated/PropertyListFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace velmora {
namespace {

using Status = LoginItemService::Status;
using Outcome = SimulatedLoginItemService::RegisterOutcome;

constexpr auto application = "app.velmora.Velmora";

TEST(SimulatedLoginItemService, TheNextLaunchFindsTheItemAsItWasLeft) {
    struct Case {
        const char* name;
        std::function<void(SimulatedLoginItemService&)> change;
        Status left;
    };
    const Case cases[] = {
        {"registered", [](auto& items) { items.registerItem(); }, Status::enabled},
        {"waiting for approval",
         [](auto& items) {
             // The outcome has to be set before registerItem(), which follows it: here the item is
             // left waiting for approval instead of enabled.
             items.setRegisterOutcome(Outcome::requireApproval);
             items.registerItem();
         },
         Status::requiresApproval},
        {"not found by the system", [](auto& items) { items.setStatus(Status::notFound); },
         Status::notFound},
        {"registered, then unregistered",
         [](auto& items) {
             items.registerItem();
             items.unregisterItem();
         },
         Status::notRegistered},
        {"registration failed",
         [](auto& items) {
             items.setRegisterOutcome(Outcome::fail);
             items.registerItem();
         },
         Status::notRegistered},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QTemporaryDir home;
        {
            // The first service is gone before the next one is made, so the two share nothing but
            // the home folder.
            SimulatedLoginItemService first(home.path(), application);
            test.change(first);
            ASSERT_EQ(first.status(), test.left);
        }
        EXPECT_EQ(SimulatedLoginItemService(home.path(), application).status(), test.left);
    }
}

TEST(SimulatedLoginItemService, AMissingOrDamagedFileReadsAsNotRegistered) {
    const auto plist = [](const Value& value) {
        return *PropertyList::serialize(value, PropertyList::Format::binary);
    };
    // A well-formed entry, wrapped in most of the damaged files below, so that it is the damage
    // around it or the other application's name that must keep it from counting.
    const Value::Dictionary enabled{{"Status", 1}};
    struct Case {
        const char* name;
        std::optional<QByteArray> content;
    };
    const Case cases[] = {
        {"missing", std::nullopt},
        {"cut short", plist(Value::Dictionary{{application, enabled}}).chopped(3)},
        {"not a dictionary", plist(Value::Array{Value::Dictionary{{application, enabled}}})},
        {"an entry that is no dictionary", plist(Value::Dictionary{{application, 1}})},
        {"a status that is no number",
         plist(Value::Dictionary{{application, Value::Dictionary{{"Status", "1"}}}})},
        {"a status of no meaning",
         plist(Value::Dictionary{{application, Value::Dictionary{{"Status", 7}}}})},
        {"another application's item only", plist(Value::Dictionary{{"other.app", enabled}})},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QTemporaryDir home;
        // A passing service is made only to ask for the path, so the test need not repeat how it
        // is built.
        const QString path = SimulatedLoginItemService(home.path(), application).path();
        if (test.content) {
            // The folder may not be there yet, and QFile does not create folders. mkpath() also
            // succeeds when the folder exists.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            // The file is closed, and so flushed, at the end of this block, before the service
            // under test reads it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*test.content);
        }
        SimulatedLoginItemService items(home.path(), application);
        EXPECT_EQ(items.status(), Status::notRegistered);

        // Registering puts the file right.
        items.registerItem();
        EXPECT_EQ(SimulatedLoginItemService(home.path(), application).status(), Status::enabled);
    }
}

TEST(SimulatedLoginItemService, OtherApplicationsItemsStayAsTheyWere) {
    const QTemporaryDir home;
    const QString path = SimulatedLoginItemService(home.path(), application).path();
    const Value::Dictionary other{{"Status", 2}};
    PropertyListFile::write(path, {{"other.app", other}}, "the login items");

    SimulatedLoginItemService items(home.path(), application);
    items.registerItem();
    items.unregisterItem();
    // Unregistering takes the application's own entry out altogether, since the dictionary must
    // equal one that holds the other application's entry alone.
    EXPECT_EQ(PropertyListFile::readDictionary(path), (Value::Dictionary{{"other.app", other}}));
}

} // namespace
} // namespace velmora
