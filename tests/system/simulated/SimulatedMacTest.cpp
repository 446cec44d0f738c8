#include "system/simulated/SimulatedMac.h"

#include "harness/Testing.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace velmora {
namespace {

TEST(SimulatedMac, LaysOutItsDiskAndKeepsTheUserDefaultsInTheHome) {
    const QTemporaryDir root;
    {
        SimulatedMac mac(root.path() + "/");
        for (const char* folder : {"Applications", "Volumes", "Users/me"}) {
            EXPECT_TRUE(QFileInfo(root.filePath(folder)).isDir()) << folder;
        }
        EXPECT_EQ(mac.homeDirectory(), root.filePath("Users/me"));
        mac.userDefaults().set(true, "launched");
    }
    EXPECT_TRUE(
        QFileInfo::exists(root.filePath("Users/me/Library/Preferences/app.velmora.Velmora.plist")));

    SimulatedMac restarted(root.path());
    EXPECT_EQ(restarted.userDefaults().object("launched"), Value(true));
}

} // namespace
} // namespace velmora
