/*
 * Checks a user defaults store kept in a property list file. Python's plistlib writes and reads
 * the file in some tests, so the format is judged by a second implementation. The store reads the
 * existing file, writes on each set, and replaces the file instead of editing it. Content it
 * cannot use is treated as empty and moved aside by the first write, and a write that fails leaves
 * the value in memory.
 */
#include "system/simulated/SimulatedUserDefaults.h"

#include "harness/LogCapture.h"
#include "harness/Python.h"
#include "harness/Testing.h"
#include "support/PropertyList.h"
#include "support/Text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <filesystem>

namespace velmora {
namespace {

using testing::ElementsAre;

// Mirrors the dictionary in the Python scripts below. The byte array needs its explicit length of
// 2, since it begins with a zero byte that would otherwise end it.
const Value::Dictionary sample = {
    {"flag", true},
    {"count", 3},
    {"text", "Zoë’s <iPad>"},
    {"devices", Value::Array{Value::Dictionary{{"id", "A"}}, QByteArray("\0\1", 2)}},
};

// Reads the file directly, bypassing the store's memory. A missing file is parsed as empty bytes.
Value fileContent(const QString& path) {
    return PropertyList::parse(readFile(path).value_or(QByteArray()));
}

class SimulatedUserDefaultsTest : public testing::Test {
protected:
    QTemporaryDir root;
    // Names the file without creating its directories; tests that write it by other means have to
    // make them first.
    const QString path = root.filePath("Library/Preferences/app.velmora.Velmora.plist");
};

TEST_F(SimulatedUserDefaultsTest, RoundTripsThroughTheFileWithPython) {
    // Python's open does not create missing directories.
    ASSERT_TRUE(QDir().mkpath(root.filePath("Library/Preferences")));
    runPython(R"(
import plistlib, sys
with open(sys.stdin.read(), "wb") as file:
    plistlib.dump({"flag": True, "count": 3, "text": "Zoë’s <iPad>",
                   "devices": [{"id": "A"}, b"\0\1"], "stale": "x"}, file, fmt=plistlib.FMT_BINARY)
)",
              path.toUtf8());

    SimulatedUserDefaults defaults(path);
    for (const auto& [key, value] : sample) {
        EXPECT_EQ(defaults.object(key), value) << key.toStdString();
    }
    // Setting an absent value removes the key, as the script below confirms by comparing the whole
    // dictionary.
    defaults.set(Value(), "stale");
    defaults.set(Value::Dictionary{{"x", 1.5}}, "added");

    runPython(R"(
import plistlib, sys
with open(sys.stdin.read(), "rb") as file:
    data = file.read()
assert data.startswith(b"bplist00"), data[:8]
assert plistlib.loads(data) == {"flag": True, "count": 3, "text": "Zoë’s <iPad>",
                                "devices": [{"id": "A"}, b"\0\1"], "added": {"x": 1.5}}, data
)",
              path.toUtf8());
    // A new store on the same path has to load from disk, so this checks the file and not what
    // defaults remembers.
    EXPECT_TRUE(SimulatedUserDefaults(path).object("stale").isAbsent());
    EXPECT_EQ(SimulatedUserDefaults(path).object("added"), defaults.object("added"));
}

TEST_F(SimulatedUserDefaultsTest, AnUnreadableFileIsAnEmptyStoreKeptAsideByTheFirstWrite) {
    const QByteArray binary = PropertyList::serialize(sample, PropertyList::Format::binary).value();
    // The truncated case lacks just its last byte, which damages the trailer a binary property
    // list is read from. The last case is a valid list whose root is an array, so it parses but
    // cannot serve as a store.
    const std::pair<const char*, std::optional<QByteArray>> cases[] = {
        {"missing", std::nullopt},
        {"not a property list", QByteArray("flag = true")},
        {"truncated", binary.left(binary.size() - 1)},
        {"no dictionary",
         PropertyList::serialize(Value::Array{true}, PropertyList::Format::binary)},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        // Clears the previous case's file but leaves the copies set aside, so the next case must
        // find a free name.
        QFile::remove(path);
        if (content) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*content);
        }

        SimulatedUserDefaults defaults(path);
        EXPECT_TRUE(defaults.object("flag").isAbsent());
        defaults.set(1, "written");
        // The second write meets a file that the store wrote itself and must not set that aside
        // too.
        defaults.set(2, "written");

        EXPECT_EQ(fileContent(path), Value(Value::Dictionary{{"written", 2}}));
    }
    // Each original once, none in place of an earlier one, and none for the missing file.
    const QDir preferences(QFileInfo(path).path());
    EXPECT_THAT(preferences.entryList(QDir::Files),
                ElementsAre("app.velmora.Velmora.plist", "app.velmora.Velmora.plist.unreadable",
                            "app.velmora.Velmora.plist.unreadable-2",
                            "app.velmora.Velmora.plist.unreadable-3"));
    // The missing file at index 0 has no copy, so the suffixes begin with case 1.
    EXPECT_EQ(readFile(path + ".unreadable"), cases[1].second);
    EXPECT_EQ(readFile(path + ".unreadable-2"), cases[2].second);
    EXPECT_EQ(readFile(path + ".unreadable-3"), cases[3].second);
}

// A Mac keeps keys that our own settings refuse, and a write of ours must not drop them.
TEST_F(SimulatedUserDefaultsTest, KeepsKeysHoldingU0000ThroughAWrite) {
    // Shared by the writing and the checking script, so both mean the same dictionary. In a raw
    // string the \0 stays as two characters, and Python turns it into U+0000.
    const QString stored = R"(
import plistlib, sys
profile = plistlib.dumps({"connectionAttemptLimit": 4}, fmt=plistlib.FMT_BINARY)
stored = {"paidConfiguration": profile, "other\0key": 1, "nested": [{"\0": "v"}]}
)";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    runPython(stored + R"(
with open(sys.stdin.read(), "wb") as file:
    plistlib.dump(stored, file, fmt=plistlib.FMT_BINARY)
)",
              path.toUtf8());

    SimulatedUserDefaults defaults(path);
    // The length is given because the text would otherwise end at the zero: 5 + 1 + 3 = 9 bytes.
    EXPECT_EQ(defaults.object(QString::fromUtf8("other\0key", 9)), Value(1));
    EXPECT_EQ(defaults.object("nested"),
              Value(Value::Array{Value::Dictionary{{QString(QChar(u'\0')), "v"}}}));
    // A property list stored inside the file stays plain data and is not unpacked.
    ASSERT_TRUE(defaults.object("paidConfiguration").asData());
    defaults.set(true, "added");

    runPython(stored + R"(
with open(sys.stdin.read(), "rb") as file:
    written = plistlib.load(file)
assert written == dict(stored, added=True), written
)",
              path.toUtf8());
    // No copy was set aside, so the file counted as readable despite its unusual keys.
    EXPECT_THAT(QDir(QFileInfo(path).path()).entryList(QDir::Files),
                ElementsAre("app.velmora.Velmora.plist"));
}

TEST_F(SimulatedUserDefaultsTest, ReplacesTheFileRatherThanRewritingIt) {
    SimulatedUserDefaults defaults(path);
    // No test code has made the directories here, so the first write has to create them.
    defaults.set("first", "a");
    // A reader that opened the old file keeps seeing all of it, and no temporary stays behind.
    const QString reader = root.filePath("Library/Preferences/reader");
    // A hard link names the same file data. Writing in place would change what it shows, while
    // putting a new file at the path leaves it with the old content.
    std::filesystem::create_hard_link(path.toStdString(), reader.toStdString());

    defaults.set(sample, "b");

    EXPECT_EQ(fileContent(reader), Value(Value::Dictionary{{"a", "first"}}));
    EXPECT_EQ(fileContent(path), Value(Value::Dictionary{{"a", "first"}, {"b", sample}}));
    // Just the two names; a leftover temporary would appear as a third.
    EXPECT_THAT(QDir(root.filePath("Library/Preferences")).entryList(QDir::Files),
                ElementsAre("app.velmora.Velmora.plist", "reader"));
}

TEST_F(SimulatedUserDefaultsTest, AFailedWriteIsLoggedAndTheValueKept) {
    // An ordinary file sits where the directory should be, so the store cannot create the path
    // below it and the write fails.
    QFile blocker(root.filePath("Library"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const LogCapture log;

    SimulatedUserDefaults defaults(path);
    defaults.set(true, "flag");

    // Answered from memory, since nothing could reach the disk.
    EXPECT_EQ(defaults.object("flag"), Value(true));
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(
        lines[0].startsWith("SimulatedMac error: Could not write the user defaults to " + path))
        << lines[0].toStdString();
}

} // namespace
} // namespace velmora
