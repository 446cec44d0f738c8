/*
 * Checks how settings travel between three layers: the settings storage, the profile kept in it as
 * one property list under "paidConfiguration", and the store that reads the device list and the
 * attempt limit. Some tests put the store over a loaded profile, others straight over the storage
 * in memory, to set the stored values themselves. The write counter and the keys ending in
 * ".unreadable" show when something is written and what is kept aside. Python serves as the second
 * reader and writer, so that an error shared by our own parser and serializer still shows.
 */
#include "model/ConfigurationStore.h"

#include "harness/MemorySettings.h"
#include "harness/Python.h"
#include "harness/Testing.h"
#include "model/ConfigurationProfile.h"
#include "support/PropertyList.h"

#include <algorithm>
#include <chrono>

namespace velmora {
namespace {

// `value` must be something that a property list can hold, because the result is dereferenced as
// it is.
QByteArray binaryPlist(const Value& value) {
    return *PropertyList::serialize(value, PropertyList::Format::binary);
}

// Only the first letter of `name` goes into the fingerprint: "A" gives 64 times "A", "sc-A" and
// "iPad A". Devices that have to differ in their fingerprints need different first letters.
PairedDevice device(const char* name, std::int64_t order) {
    return {.usbFingerprint = QString(64, name[0]),
            .sidecarIdentifier = QString("sc-") + name,
            .displayName = QString("iPad ") + name,
            .pairingOrder = order};
}

/// A device with one valid arrangement, chosen for each of `ports` ports.
PairedDevice deviceWithPorts(std::int64_t ports) {
    // All ports share this one id, so the port map is the only part of the device that grows with
    // `ports`.
    const QUuid id = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
    const DisplayLayout layout{.screens = {{.id = "MAC", .frame = {0, 0, 1512, 982}},
                                           {.id = "sidecar", .frame = {1512, 0, 1366, 1024}}}};
    PairedDevice withPorts = device("A", 1);
    withPorts.arrangements = {{.id = id, .name = "Right", .layout = layout}};
    for (std::int64_t port = 0; port < ports; ++port) {
        withPorts.arrangementIDsByPort.emplace(port, id);
    }
    return withPorts;
}

/// Seconds per port to store the device in a profile and to load it as a launch does, the best of
/// `runs`, so that a busy machine slows the measure down as little as it can.
double secondsPerPort(const PairedDevice& device, int runs) {
    using Clock = std::chrono::steady_clock;
    Clock::duration best = Clock::duration::max();
    for (int run = 0; run < runs; ++run) {
        MemorySettings defaults;
        const Clock::time_point start = Clock::now();
        // The pointer that load returns is a temporary that lives until the end of the whole
        // statement, so the profile is still there while the store writes to it.
        ConfigurationStore(*ConfigurationProfile::load(defaults), "pairedDevices.v1", "limit")
            .setPairedDevices({device});
        // A second load without the first profile reads the stored bytes again, which makes
        // parsing part of the measured time.
        const auto loaded =
            ConfigurationStore(*ConfigurationProfile::load(defaults), "pairedDevices.v1", "limit")
                .pairedDevices();
        // The clock is read before the comparison below, which takes time of its own and must not
        // count.
        best = std::min(best, Clock::now() - start);
        EXPECT_EQ(loaded, std::vector{device});
    }
    // The device needs at least one port, as the time is divided by their number.
    return std::chrono::duration<double>(best).count() /
           static_cast<double>(device.arrangementIDsByPort.size());
}

class ConfigurationStoreTest : public testing::Test {
protected:
    // Takes any settings storage, so the same two keys are read through a profile or directly from
    // the memory settings.
    ConfigurationStore storeOver(SettingsStorage& storage) {
        return ConfigurationStore(storage, "pairedDevices.v1", "connectionAttemptLimit");
    }

    // GoogleTest builds a new fixture for each test, so every test starts with no values and a
    // count of zero.
    MemorySettings defaults;
};

TEST_F(ConfigurationStoreTest, AMissingProfileIsEmptyAndNothingIsWrittenUntilTheFirstChange) {
    auto profile = ConfigurationProfile::load(defaults);
    ConfigurationStore store = storeOver(*profile);
    EXPECT_TRUE(store.pairedDevices().empty());
    // Three is what the limit reads as when nothing is stored. Neither this nor the empty device
    // list may write a default back.
    EXPECT_EQ(store.attemptLimit(), 3);
    EXPECT_EQ(defaults.writes, 0);

    // Removing a key that was never there is still a change to write.
    profile->set(Value(), "menuBarIconVisibility");
    EXPECT_EQ(defaults.writes, 1);
    // The first change stores the whole profile, here a dictionary with nothing in it, and not
    // just the key that was touched.
    EXPECT_EQ(PropertyList::parse(*defaults.object("paidConfiguration").asData()),
              Value(Value::Dictionary()));
}

TEST_F(ConfigurationStoreTest, AProfileInUseIsReturnedAsItIs) {
    auto profile = ConfigurationProfile::load(defaults);
    profile->set("always", "menuBarIconVisibility");
    // With the storage emptied, the value can come only from the profile that is handed in. A load
    // that read the storage again would lose it.
    defaults.values.clear();
    EXPECT_EQ(ConfigurationProfile::load(defaults, profile), profile);
    EXPECT_EQ(profile->object("menuBarIconVisibility"), Value("always"));
}

TEST_F(ConfigurationStoreTest, UnreadableSettingsReadAsEmptyAndSurviveTheFirstWrite) {
    // The samples fail at different depths: bytes that do not parse, a property list whose top is
    // an array, a value that is no data at all, keys with a null character, and XML forms that the
    // reader must refuse. The 30,000 nested arrays would exhaust the stack of a parser that
    // recursed without a limit.
    const Value damaged[] = {
        QByteArray("bplist00 but truncated"), binaryPlist(Value::Array{1, 2}), Value("not data"),
        // A key holding U+0000, as Python writes {"é\0": 0}, and one deeper inside.
        QByteArray::fromHex("62706c6973743030d101026200e900001000080b1000000000000001010000000000"
                            "00000300000000000000000000000000000012"),
        binaryPlist(Value::Dictionary{
            {"powerSettings.v2", Value::Array{Value::Dictionary{{QString(QChar(u'\0')), 1}}}}}),
        "<plist>" + QByteArray("<array>").repeated(30'000) +
            QByteArray("</array>").repeated(30'000) + "</plist>",
        // Each would set the attempt limit, through an entity or in a namespace.
        QByteArray("<!DOCTYPE plist [<!ENTITY t \"<integer>7</integer>\">]><plist><dict>"
                   "<key>connectionAttemptLimit</key>&t;</dict></plist>"),
        QByteArray("<x:plist xmlns:x=\"u\"><x:dict><x:key>connectionAttemptLimit</x:key>"
                   "<x:integer>7</x:integer></x:dict></x:plist>")};
    for (const Value& stored : damaged) {
        // Hides the fixture's settings, so that the write count starts at zero for each sample.
        MemorySettings defaults;
        defaults.values["paidConfiguration"] = stored;
        auto profile = ConfigurationProfile::load(defaults);
        EXPECT_EQ(profile->object("connectionAttemptLimit"), Value());
        EXPECT_EQ(defaults.writes, 0);

        // This first change accounts for two writes, the damaged value under its own key and the
        // new profile. The second change adds one more, which makes three.
        profile->set(5, "connectionAttemptLimit");
        // Were the stored value kept aside at every change, this one would replace the damaged
        // original with the good profile written just before.
        profile->set(6, "connectionAttemptLimit");
        EXPECT_EQ(defaults.object("paidConfiguration.unreadable"), stored);
        EXPECT_EQ(PropertyList::parse(*defaults.object("paidConfiguration").asData()),
                  Value(Value::Dictionary{{"connectionAttemptLimit", 6}}));
        // Kept once: the second write finds readable settings.
        EXPECT_EQ(defaults.writes, 3);
    }
}

// What other code stores in the profile comes back from a write of ours as it was written.
TEST_F(ConfigurationStoreTest, AWriteKeepsTheValuesOfKeysThatItDoesNotOwn) {
    // The same Python text builds the dictionary for writing and for checking, so the two cannot
    // drift apart. It collects values that a careless round trip alters: integers beyond the
    // signed 64-bit range, dates far from the present or with fractions of a second, a null
    // character and a byte order mark inside texts, raw bytes and a fraction. A null character is
    // allowed in a text, though not in a key.
    const QString foreign = R"(
import datetime, plistlib, sys
foreign = {"max": 2**64 - 1, "half": 2**63, "min": -2**63, "dates": [datetime.datetime(2100, 1, 1),
           datetime.datetime(1900, 1, 1), datetime.datetime(1999, 6, 1, 12, 0, 0, 250000)],
           "texts": ["a\0b", "\ufeffhi"], "nested": {"data": b"\0\xff", "real": 0.1}}
)";
    defaults.values["paidConfiguration"] = runPython(foreign + R"(
sys.stdout.buffer.write(plistlib.dumps(foreign, fmt=plistlib.FMT_BINARY))
)");
    auto profile = ConfigurationProfile::load(defaults);
    profile->set(5, "connectionAttemptLimit");
    profile->set(6, "connectionAttemptLimit");

    // The comparison happens in Python. A failed assertion ends the script with a non-zero exit
    // code, and runPython turns that into a test failure, with the message from standard error.
    runPython(foreign + R"(
written = plistlib.loads(sys.stdin.buffer.read())
assert written == dict(foreign, connectionAttemptLimit=6), written
)",
              defaults.object("paidConfiguration").asData().value());
    EXPECT_TRUE(defaults.object("paidConfiguration.unreadable").isAbsent());
}

// Python writes a list or dictionary that a value holds in several places once: such settings
// load with their values, and a write keeps them.
TEST_F(ConfigurationStoreTest, SettingsWithSharedListsAndDictionariesLoadAndSurviveAWrite) {
    // The first profile refers three times to one list of ten numbers, the second five times to
    // one dictionary. A reader that took a repeated reference for a cycle would reject both.
    const QString profiles[] = {
        "x = list(range(10))\nprofile = {'connectionAttemptLimit': 5, 'x': [x, x, x]}",
        "d = {'a': 1, 'b': 2}\nprofile = {'connectionAttemptLimit': 5, 'x': [d] * 5}",
    };
    for (const QString& profile : profiles) {
        SCOPED_TRACE(profile.toStdString());
        MemorySettings defaults;
        defaults.values["paidConfiguration"] = runPython(
            "import plistlib, sys\n" + profile +
            "\nsys.stdout.buffer.write(plistlib.dumps(profile, fmt=plistlib.FMT_BINARY))");
        auto loaded = ConfigurationProfile::load(defaults);
        EXPECT_EQ(storeOver(*loaded).attemptLimit(), 5);
        loaded->set(6, "connectionAttemptLimit");

        runPython("import plistlib, sys\n" + profile + R"(
written = plistlib.loads(sys.stdin.buffer.read())
assert written == dict(profile, connectionAttemptLimit=6), written
)",
                  defaults.object("paidConfiguration").asData().value());
        // Had the loader given up on the shared parts, the original would have been put under this
        // key at the write.
        EXPECT_TRUE(defaults.object("paidConfiguration.unreadable").isAbsent());
    }
}

TEST_F(ConfigurationStoreTest, AValueThatTheProfileCannotHoldStopsTheWriteButStaysInMemory) {
    // The first value has an absent element inside an array, which no property list can express.
    // The second could be written, but its key has a null character, and the next load would call
    // the whole profile unreadable. The length 3 is needed because the text would otherwise end at
    // that character.
    const std::pair<const char*, Value> unwritable[] = {
        {"no property list", Value::Array{Value()}},
        {"a key that the profile would not read back",
         Value::Dictionary{{QString::fromUtf8("a\0b", 3), 1}}},
    };
    for (const auto& [name, value] : unwritable) {
        SCOPED_TRACE(name);
        MemorySettings defaults;
        auto profile = ConfigurationProfile::load(defaults);
        profile->set(value, "broken");
        EXPECT_EQ(defaults.writes, 0);
        EXPECT_EQ(profile->object("broken"), value);
        // Taking the value out again makes the profile writable, and the write that was held back
        // can happen: the count goes from 0 to 1.
        profile->set(Value(), "broken");
        EXPECT_EQ(defaults.writes, 1);
    }
}

TEST_F(ConfigurationStoreTest, TheAttemptLimitReadsAsThreeUnlessItIsOneToTen) {
    // A limit out of range is not moved to the nearest bound: 11 reads as 3, not as 10. Other
    // types do not count either, so neither the text "5" nor the real number 5.0 is taken for
    // five.
    const std::pair<Value, std::int64_t> cases[] = {{10, 10}, {1, 1},   {11, 3},  {0, 3},
                                                    {-1, 3},  {"5", 3}, {5.0, 3}, {Value(), 3}};
    ConfigurationStore store = storeOver(defaults);
    for (const auto& [stored, expected] : cases) {
        // Setting an absent value erases the key, so the last case is that of a limit that was
        // never stored. The store reads the storage at every call and therefore sees each new
        // value.
        defaults.set(stored, "connectionAttemptLimit");
        EXPECT_EQ(store.attemptLimit(), expected);
    }
}

TEST_F(ConfigurationStoreTest, ThePairedDeviceListReadsAsEmptyUnlessAllOfItIsReadable) {
    ConfigurationStore store = storeOver(defaults);
    // These are a wrong type at the top, a text that breaks off, an element that is no object, and
    // a device without its pairing order, its monitoring flag and its port map. One bad device
    // empties the whole list.
    const QByteArray unreadable[] = {
        "{}", "\"devices\"", "[{", "[null]",
        R"([{"usbFingerprint":"a","sidecarIdentifier":"s","displayName":"d",)"
        R"("transport":"automatic"}])"};
    for (const QByteArray& stored : unreadable) {
        defaults.values["pairedDevices.v1"] = stored;
        EXPECT_TRUE(store.pairedDevices().empty()) << stored.toStdString();
    }
    defaults.values["pairedDevices.v1"] = QString("[]");
    EXPECT_TRUE(store.pairedDevices().empty());
}

TEST_F(ConfigurationStoreTest, WritingKeepsTheListStoredEvenWhenEmpty) {
    ConfigurationStore store = storeOver(defaults);
    store.setPairedDevices({});
    // An empty list is stored as two brackets and not by removing the key, so "no devices" stays
    // distinct from "never written".
    EXPECT_EQ(defaults.object("pairedDevices.v1"), Value(QByteArray("[]")));
    store.setPairedDevices({device("A", 1), device("B", 2)});
    EXPECT_EQ(store.pairedDevices(), (std::vector{device("A", 1), device("B", 2)}));
    // The list just replaced was readable in full, so no copy of it is kept.
    EXPECT_EQ(defaults.object("pairedDevices.v1.unreadable"), Value());
}

TEST_F(ConfigurationStoreTest, AListThatLostDataOnReadingIsKeptAsideBeforeItIsReplaced) {
    ConfigurationStore store = storeOver(defaults);
    store.setPairedDevices({device("A", 1)});
    QByteArray damaged = defaults.object("pairedDevices.v1").asData().value();
    // Damages one arrangement inside a device that is otherwise sound. The device still loads but
    // without that arrangement, so writing back what was read would lose it for good.
    damaged.replace(R"("arrangements":[])", R"("arrangements":[{"id":"not an id"}])");
    defaults.values["pairedDevices.v1"] = damaged;
    ASSERT_EQ(store.pairedDevices().size(), 1u);

    store.setPairedDevices(store.pairedDevices());
    EXPECT_EQ(defaults.object("pairedDevices.v1.unreadable"), Value(damaged));
    // The list replaced here is the good one from the line above, so the copy kept aside must
    // remain the damaged original.
    store.setPairedDevices({});
    EXPECT_EQ(defaults.object("pairedDevices.v1.unreadable"), Value(damaged));

    // Newer damage does replace the older copy: only the last unreadable list is kept.
    defaults.values["pairedDevices.v1"] = QByteArray("[{]");
    store.setPairedDevices({});
    EXPECT_EQ(defaults.object("pairedDevices.v1.unreadable"), Value(QByteArray("[{]")));
}

TEST_F(ConfigurationStoreTest, ALargePortMapLoadsAndSavesInLinearTime) {
    // Sixteen times as many ports take about sixteen times as long per port where each key is
    // looked up among all those before it. In linear time the cost per port grows only as the
    // caches fill up, about twice here.
    constexpr std::int64_t manyPorts = 200'000;
    // The small device has 12,500 ports and is quick to handle, so it can afford more runs, which
    // steadies the figure that the other is divided by.
    const double few = secondsPerPort(deviceWithPorts(manyPorts / 16), 5);
    const double many = secondsPerPort(deviceWithPorts(manyPorts), 2);
    // The bound of 6 lies between the factor of about 2 expected in linear time and the 16 of a
    // quadratic search, with room for noise on both sides.
    EXPECT_LT(many / few, 6.0) << "µs per port: " << few * 1e6 << " for a few, " << many * 1e6
                               << " for many";
}

TEST_F(ConfigurationStoreTest, PythonReadsTheStoredProfileAndWritesOneWeRead) {
    auto profile = ConfigurationProfile::load(defaults);
    ConfigurationStore store = storeOver(*profile);
    PairedDevice written = device("A", 7);
    // Letters with marks and curly quotes show that the text is stored as UTF-8 and not in some
    // escaped or local form that only we would understand.
    written.displayName = "Ünïcode “iPad”";
    store.setPairedDevices({written});
    profile->set(4, "connectionAttemptLimit");

    // Naming the format makes plistlib refuse anything but a binary list. The first three keys are
    // printed because a Python dictionary keeps the order of the JSON text, which reveals the
    // order in which we write them.
    const QByteArray seen = runPython(R"(
import json, plistlib, sys
profile = plistlib.loads(sys.stdin.buffer.read(), fmt=plistlib.FMT_BINARY)
devices = json.loads(profile["pairedDevices.v1"].decode("utf-8"))
print(profile["connectionAttemptLimit"], devices[0]["displayName"], devices[0]["pairingOrder"],
      list(devices[0])[:3])
)",
                                      defaults.object("paidConfiguration").asData().value());
    EXPECT_EQ(QString::fromUtf8(seen).trimmed(),
              "4 Ünïcode “iPad” 7 ['usbFingerprint', 'sidecarIdentifier', 'displayName']");

    MemorySettings fromPython;
    // Written as XML this time, so the loader has to accept both formats, although we write the
    // binary one. The device has no "arrangements" key, and that does not make it unreadable.
    fromPython.values["paidConfiguration"] = runPython(R"(
import json, plistlib, sys
device = {"usbFingerprint": "f" * 64, "sidecarIdentifier": "sc", "displayName": "Ä",
          "transport": "forceUSB", "pairingOrder": 2, "isMonitored": False,
          "arrangementIDsByPort": {}}
profile = {"pairedDevices.v1": json.dumps([device]).encode(), "connectionAttemptLimit": 9}
sys.stdout.buffer.write(plistlib.dumps(profile, fmt=plistlib.FMT_XML))
)");
    auto loaded = ConfigurationProfile::load(fromPython);
    ConfigurationStore loadedStore = storeOver(*loaded);
    EXPECT_EQ(loadedStore.attemptLimit(), 9);
    const auto devices = loadedStore.pairedDevices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].displayName, "Ä");
    EXPECT_EQ(devices[0].transport, SidecarTransport::forceUSB);
    EXPECT_FALSE(devices[0].isMonitored);
}

} // namespace
} // namespace velmora
