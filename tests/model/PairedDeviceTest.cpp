/*
 * Checks how a paired device is read from JSON, written back and asked for its arrangements. Bad
 * input has three outcomes here: the whole object is refused, a well-formed but invalid
 * arrangement is dropped quietly, or a malformed collection is emptied and reported through
 * droppedMalformedData. References are checked against the arrangements that survive, so a test
 * that expects a reference back has to put its arrangement into the same object.
 */
#include "model/PairedDevice.h"

#include "harness/Testing.h"
#include "support/Text.h"

namespace velmora {
namespace {

const QString fingerprint = QString(64, u'a');
const QUuid kept = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
const QUuid other = QUuid::fromString(QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"));

Json minimalDevice() {
    return Json::parse(R"({"usbFingerprint": "aaaa", "sidecarIdentifier": "sidecar-A",
                           "displayName": "iPad A", "transport": "automatic", "pairingOrder": 4})");
}

// Places the left edge of the iPad at iPadX, beside a Mac screen that is 1512 wide. At 1512 the
// two touch and the arrangement is valid; at 1000 they share the strip from 1000 to 1512 and it is
// not. The id goes in as lower-case text, so a test that gets `other` back also shows that lower
// case is read.
Json arrangementJson(const QUuid& id, double iPadX) {
    return Json{{"id", uuidText(id).toLower().toStdString()},
                {"name", "Right"},
                {"layout",
                 {{"screens",
                   {{{"id", "MAC"}, {"name", "Built-in"}, {"frame", {{0, 0}, {1512, 982}}}},
                    {{"id", "sidecar"}, {"name", "iPad"}, {"frame", {{iPadX, 0}, {1366, 1024}}}}}},
                  {"usesEstimatedSize", false}}}};
}

// Loses the droppedMalformedData flag, so tests that check it call pairedDeviceFromJson
// themselves.
std::optional<PairedDevice> read(const Json& json) {
    const auto reading = pairedDeviceFromJson(json);
    return reading ? std::optional(reading->device) : std::nullopt;
}

TEST(PairedDevice, AMinimalObjectReadsWithItsDefaults) {
    const auto device = read(minimalDevice());
    ASSERT_TRUE(device);
    EXPECT_EQ(device->usbFingerprint, "aaaa");
    EXPECT_EQ(device->model, std::nullopt);
    EXPECT_TRUE(device->isMonitored);
    EXPECT_TRUE(device->blankWhenInactive);
    EXPECT_TRUE(device->resetLayoutOnDisconnect);
    EXPECT_TRUE(device->arrangements.empty());
    EXPECT_TRUE(device->arrangementIDsByPort.empty());
    EXPECT_EQ(device->nextArrangementID, std::nullopt);
    EXPECT_EQ(device->standArrangementID, std::nullopt);
    EXPECT_EQ(device->pairingOrder, 4);
}

TEST(PairedDevice, OnlyTheRequiredFieldsAndTheTwoStrictFlagsMakeAnObjectUnreadable) {
    struct Case {
        const char* key;
        Json value;
        bool readable;
    };
    // A null model counts as absent, while a null fingerprint does not. The last four values have
    // the wrong type as well, but those fields are lenient and do not cost the whole device.
    const Case cases[] = {
        {"usbFingerprint", nullptr, false},
        {"displayName", 5, false},
        {"model", 7, false},
        {"model", nullptr, true},
        {"transport", "wireless", false},
        {"transport", "forceUSB", true},
        {"pairingOrder", 1.5, false},
        {"pairingOrder", "4", false},
        {"isMonitored", "yes", false},
        {"blankWhenInactive", 0, false},
        {"resetLayoutOnDisconnect", "no", true},
        {"arrangements", "none", true},
        {"nextArrangementID", 12, true},
        {"arrangementIDsByPort", {1, 2}, true},
    };
    for (const Case& test : cases) {
        Json object = minimalDevice();
        object[test.key] = test.value;
        EXPECT_EQ(read(object).has_value(), test.readable) << test.key << " = " << test.value;
    }
    Json withoutOrder = minimalDevice();
    withoutOrder.erase("pairingOrder");
    EXPECT_FALSE(read(withoutOrder));
    EXPECT_FALSE(read(Json::array()));
}

TEST(PairedDevice, AnInvalidArrangementIsDroppedWithTheReferencesToIt) {
    Json object = minimalDevice();
    // The second arrangement overlaps the iPad with the Mac, so it is invalid.
    object["arrangements"] = {arrangementJson(kept, 1512), arrangementJson(other, 1000)};
    // One reference names the arrangement that gets dropped and the other the one that stays, so
    // the first must be cleared and the second kept.
    object["nextArrangementID"] = uuidText(other).toStdString();
    object["standArrangementID"] = uuidText(kept).toStdString();
    object["arrangementIDsByPort"] = {{"1", uuidText(kept).toStdString()},
                                      {"2", uuidText(other).toStdString()}};

    const auto reading = pairedDeviceFromJson(object);
    ASSERT_TRUE(reading);
    ASSERT_EQ(reading->device.arrangements.size(), 1u);
    EXPECT_EQ(reading->device.arrangements[0].id, kept);
    EXPECT_EQ(reading->device.nextArrangementID, std::nullopt);
    EXPECT_EQ(reading->device.standArrangementID, kept);
    EXPECT_EQ(reading->device.arrangementIDsByPort, (std::map<std::int64_t, QUuid>{{1, kept}}));
    // An overlap is invalid but well formed, so it does not count as malformed data.
    EXPECT_FALSE(reading->droppedMalformedData);
}

TEST(PairedDevice, OneMalformedElementEmptiesItsWholeCollectionAndIsReported) {
    Json badArrangement = minimalDevice();
    // The layout is valid at 1512, so the braces around the id are all that is wrong.
    // QUuid::fromString accepts such braces, but the reader must not.
    Json malformed = arrangementJson(other, 1512);
    malformed["id"] = "{" + uuidText(other).toStdString() + "}";
    badArrangement["arrangements"] = {arrangementJson(kept, 1512), malformed};
    badArrangement["standArrangementID"] = uuidText(kept).toStdString();

    const auto emptied = pairedDeviceFromJson(badArrangement);
    ASSERT_TRUE(emptied);
    EXPECT_TRUE(emptied->device.arrangements.empty());
    // This named the good arrangement, but that one went with its collection, so the reference has
    // nothing left to point to.
    EXPECT_EQ(emptied->device.standArrangementID, std::nullopt);
    EXPECT_TRUE(emptied->droppedMalformedData);

    Json badPort = minimalDevice();
    // Json::array is spelled out because braces around a single Json value can be taken as a copy
    // of it and not as a list of one.
    badPort["arrangements"] = Json::array({arrangementJson(kept, 1512)});
    // The space before the 3 spoils that key, and the good entry for port 2 is lost with it.
    badPort["arrangementIDsByPort"] = {{"2", uuidText(kept).toStdString()},
                                       {" 3", uuidText(kept).toStdString()}};
    const auto portless = pairedDeviceFromJson(badPort);
    ASSERT_TRUE(portless);
    EXPECT_TRUE(portless->device.arrangementIDsByPort.empty());
    EXPECT_EQ(portless->device.arrangements.size(), 1u);
    EXPECT_TRUE(portless->droppedMalformedData);
}

TEST(PairedDevice, WritesEveryFieldInOrderAndReadsItBack) {
    PairedDevice bare{.usbFingerprint = fingerprint, .sidecarIdentifier = "s", .displayName = "d"};
    // The bytes are compared, so the order of the members counts as well as their values. The
    // unset model, nextArrangementID and standArrangementID are left out and not written as null.
    EXPECT_EQ(serializeJson(toJson(bare)),
              QByteArray(R"({"usbFingerprint":")") + fingerprint.toLatin1() +
                  R"(","sidecarIdentifier":"s","displayName":"d","isMonitored":true,)"
                  R"("transport":"automatic","pairingOrder":0,"blankWhenInactive":true,)"
                  R"("arrangements":[],"resetLayoutOnDisconnect":true,"arrangementIDsByPort":{}})");

    PairedDevice full = bare;
    full.model = "iPad13,4";
    full.isMonitored = false;
    full.transport = SidecarTransport::forceUSB;
    full.pairingOrder = -7;
    // The references set below survive being read back because they name this arrangement.
    full.arrangements = {*arrangementFromJson(arrangementJson(kept, 1512))};
    full.resetLayoutOnDisconnect = false;
    full.nextArrangementID = kept;
    full.arrangementIDsByPort = {{-1, kept}, {3, kept}};
    full.standArrangementID = kept;
    const Json written = toJson(full);
    EXPECT_EQ(written["nextArrangementID"], uuidText(kept).toStdString());
    EXPECT_EQ(written["arrangementIDsByPort"].begin().key(), "-1");
    EXPECT_EQ(read(written), full);
}

TEST(PairedDevice, TransportRawValues) {
    EXPECT_EQ(sidecarTransportFromRawValue("forceUSB"), SidecarTransport::forceUSB);
    EXPECT_EQ(sidecarTransportFromRawValue("automatic"), SidecarTransport::automatic);
    EXPECT_EQ(sidecarTransportFromRawValue("ForceUSB"), std::nullopt);
    EXPECT_EQ(rawValue(SidecarTransport::forceUSB), "forceUSB");
}

TEST(PairedDevice, FindsItsMatchingAndItsNextArrangement) {
    // Both have the same layout and differ by id alone, so a search with the second one's layout
    // shows that the first match is returned.
    PairedDevice device{.arrangements = {*arrangementFromJson(arrangementJson(other, 1512)),
                                         *arrangementFromJson(arrangementJson(kept, 1512))}};
    const DisplayLayout live = device.arrangements[1].layout;
    EXPECT_EQ(device.arrangement(live)->id, other);
    EXPECT_EQ(device.arrangement(std::nullopt), std::nullopt);
    EXPECT_EQ(device.nextArrangement(), std::nullopt);
    device.nextArrangementID = kept;
    EXPECT_EQ(device.nextArrangement()->id, kept);
    // A new identifier matches neither arrangement, so the result is empty although an id is set.
    device.nextArrangementID = QUuid::createUuid();
    EXPECT_EQ(device.nextArrangement(), std::nullopt);
}

} // namespace
} // namespace velmora
