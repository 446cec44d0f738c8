/*
 * Checks how the simulated Mac sets up its disk, its user defaults and the hardware of its model.
 * Each Mac gets a temporary root folder, and a restart is a second object on the same root.
 */
#include "system/simulated/SimulatedMac.h"

#include "harness/Testing.h"
#include "support/MainLoop.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace velmora {
namespace {

TEST(SimulatedMac, LaysOutItsDiskAndKeepsTheUserDefaultsInTheHome) {
    MainLoop loop(MainLoop::Clock::manual);
    const QTemporaryDir root;
    {
        // The root is given with a slash at its end here and without one below; both must lead to
        // the same home.
        SimulatedMac mac(loop, root.path() + "/");
        for (const char* folder : {"Applications", "Volumes", "Users/me"}) {
            EXPECT_TRUE(QFileInfo(root.filePath(folder)).isDir()) << folder;
        }
        EXPECT_EQ(mac.homeDirectory(), root.filePath("Users/me"));
        mac.userDefaults().set(true, "launched");
    }
    // Looked for only after the Mac is gone, when the defaults have to be on disk.
    EXPECT_TRUE(
        QFileInfo::exists(root.filePath("Users/me/Library/Preferences/app.velmora.Velmora.plist")));

    SimulatedMac restarted(loop, root.path());
    EXPECT_EQ(restarted.userDefaults().object("launched"), Value(true));
}

TEST(SimulatedMac, AMacMiniHasNoDisplayAndTellsWhatItIs) {
    MainLoop loop(MainLoop::Clock::manual);
    const QTemporaryDir root;
    SimulatedMac macBook(loop, root.filePath("book"));
    EXPECT_EQ(macBook.displays().snapshot().size(), 1u);
    // A missing entry or a property that is not data gives an empty name, so the check fails
    // instead of dereferencing nothing.
    const auto productName = [](SimulatedMac& mac) {
        const auto product = mac.registry().entryAtPath("IODeviceTree:/product");
        return product ? product->property("product-name").asData().value_or("") : "";
    };
    EXPECT_TRUE(productName(macBook).startsWith("MacBook"));

    SimulatedMac macMini(loop, root.filePath("mini"), {.model = MacModel::macMini});
    EXPECT_TRUE(macMini.displays().snapshot().empty());
    EXPECT_TRUE(productName(macMini).startsWith("Mac mini"));
    EXPECT_TRUE(macMini.usb().portPath(5).isEmpty());
    EXPECT_FALSE(macMini.usb().portPath(1).isEmpty());
}

} // namespace
} // namespace velmora
