/*
 * Passes text, paths, string arrays and error codes through Foundation objects and checks what
 * comes back.
 */
#include "system/macos/FoundationObjects.h"

#include "harness/Testing.h"
#include "system/macos/SystemErrors.h"

// Runs on a Mac, against Foundation itself; elsewhere it is only compiled.

namespace velmora::macos {
namespace {

TEST(FoundationObjectsTest, KeepsTextAndPathsAsTheyAre) {
    const QString text = QString::fromUtf8("Velmora \xe2\x80\x93 \xf0\x9f\x98\x80");
    EXPECT_EQ(qString(nsString(text).get()), text);
    EXPECT_EQ(qString(nullptr), QString());
    // The second path has spaces, which a URL escapes, so pathOf has to give them back unescaped.
    for (const QString path : {"/Applications/Velmora.app", "/Volumes/Velmora 1.0/Velmora.app"}) {
        EXPECT_EQ(pathOf(fileURL(path, true).get()), path);
    }
    const ObjcRef array = nsArray(QStringList{"--velmora-installer-pid=42"});
    EXPECT_EQ(send<unsigned long()>(array.get(), "count"), 1U);
}

TEST(FoundationObjectsTest, DescribesErrorsAsTheSystemDoes) {
    const SystemError status = statusError(-67061);
    EXPECT_EQ(status.domain, "NSOSStatusErrorDomain");
    EXPECT_EQ(status.code, -67061);
    // The wording is the system's own and may vary, so the test asks only that there is some.
    EXPECT_FALSE(status.description.isEmpty());
    EXPECT_EQ(cocoaError(259).domain, "NSCocoaErrorDomain");
}

} // namespace
} // namespace velmora::macos
