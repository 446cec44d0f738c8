/*
 * Checks which paired device is picked for connecting when USB devices are attached. A device
 * counts only if it is monitored and its fingerprint matches an attached descriptor; among those
 * the preferred identifier wins, then the lowest attachment order, then the lowest pairing order,
 * then the place in the list. The helpers derive fingerprint and identifier from one short name,
 * so the tests can speak of devices by that name.
 */
#include "harness/Testing.h"
#include "model/PairedDevice.h"

#include <vector>

namespace velmora {
namespace {

PairedDevice device(const char* name, std::int64_t pairingOrder, bool monitored = true) {
    return {.usbFingerprint = QString("fp-") + name,
            .sidecarIdentifier = QString("sc-") + name,
            .displayName = name,
            .isMonitored = monitored,
            .pairingOrder = pairingOrder};
}

USBDeviceDescriptor attached(const char* name, std::uint64_t order, std::uint64_t registryID = 1) {
    return {
        .registryID = registryID, .fingerprint = QString("fp-") + name, .attachmentOrder = order};
}

QString chosen(const std::vector<PairedDevice>& devices,
               const std::vector<USBDeviceDescriptor>& descriptors,
               std::optional<QString> preferring = std::nullopt) {
    const auto result = PairedDevice::selectDeviceToConnect(devices, descriptors, preferring);
    return result ? result->displayName : QString("none");
}

TEST(SelectDeviceToConnect, ChoosesByPreferenceThenAttachmentThenPairingThenListOrder) {
    const std::vector devices{device("A", 2), device("B", 1), device("C", 1),
                              device("Off", 0, false)};
    struct Case {
        std::vector<USBDeviceDescriptor> attached;
        std::optional<QString> preferring;
        const char* expected;
    };
    // With A and B both attached at 0, B wins by its pairing order of 1 against 2. B and C tie on
    // both numbers, so B wins as the earlier paired device, although the descriptor of C comes
    // first. A preferred device that is not attached or not monitored is passed over, and the
    // other criteria decide.
    const Case cases[] = {
        {{}, std::nullopt, "none"},
        {{{.registryID = 9, .fingerprint = std::nullopt}}, std::nullopt, "none"},
        {{attached("Off", 0)}, std::nullopt, "none"},
        {{attached("Off", 0)}, QString("sc-Off"), "none"},
        {{attached("B", 1), attached("A", 2)}, std::nullopt, "B"},
        {{attached("A", 1), attached("B", 2)}, std::nullopt, "A"},
        {{attached("A", 0), attached("B", 0)}, std::nullopt, "B"},
        {{attached("C", 0), attached("B", 0)}, std::nullopt, "B"},
        {{attached("A", 1), attached("B", 2)}, QString("sc-B"), "B"},
        {{attached("A", 1), attached("B", 2)}, QString("sc-C"), "A"},
        {{attached("A", 1), attached("Off", 0)}, QString("sc-Off"), "A"},
        {{attached("Stranger", 0), attached("C", 3)}, std::nullopt, "C"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(chosen(devices, test.attached, test.preferring), test.expected)
            << "expected " << test.expected;
    }
}

TEST(SelectDeviceToConnect, ADeviceLeftOutByTheCallerIsNeverChosen) {
    EXPECT_EQ(chosen({device("A", 1)}, {attached("B", 0), attached("A", 1)}), "A");
}

TEST(SelectDeviceToConnect, AFingerprintReportedTwiceStillGivesAnAnswer) {
    const std::vector devices{device("A", 1), device("B", 0)};
    // A is reported at 5 and at 1, and B at 3. The report at 1 has to count, since with 5 the
    // answer would be B.
    EXPECT_EQ(chosen(devices, {attached("A", 5, 1), attached("B", 3), attached("A", 1, 2)}), "A");
}

} // namespace
} // namespace velmora
