/*
 * Checks how USBPort turns registry entries into a sorted list of built-in USB-C ports and how a
 * port gets its title. The tests that read ports fill a simulated registry, either with a whole
 * Mac model through SimulatedUSB or entry by entry through addPort, and then load from it.
 * Expected results are whole USBPort values, so number, location and order are compared together.
 * The last test covers BuiltInUSBPorts, which reads the registry when it is constructed and
 * answers from that reading afterwards.
 */
#include "platform/USBPort.h"

#include "harness/Testing.h"
#include "model/UIString.h"
#include "system/simulated/SimulatedUSB.h"

#include <vector>

namespace velmora {
namespace {

using Properties = Value::Dictionary;

/// A built-in USB-C port numbered `number`, with `changes` made to it.
Properties usbC(std::int64_t number, const Properties& changes = {}) {
    // The defaults describe an entry that is accepted as it stands, so a test case spells out just
    // the property that should make the difference.
    Properties properties = {
        {"BuiltIn", true}, {"PortTypeDescription", "USB-C"}, {"PortNumber", number}};
    // Assignment through the key replaces a default or adds a new property. For example, usbC(1,
    // {{"BuiltIn", false}}) keeps the type and the number but is no longer built in.
    for (const auto& [key, value] : changes) {
        properties[key] = value;
    }
    return properties;
}

// Holds nothing but the location, so it can be passed as the changes of usbC without disturbing
// the other defaults.
Properties at(const char* location) {
    return {{"port-location", location}};
}

/// An "IOPort" entry below a parent entry with `parentProperties`.
void addPort(SimulatedRegistry& registry, Properties properties, Properties parentProperties = {}) {
    // The parent has to be added first, because the port entry refers to it by the value that add
    // returns. Its class is not "IOPort", so it serves as a place for an inherited location and
    // not as a second port.
    const auto parent =
        registry.add({.classes = {"AppleTypeCPhy"}, .properties = std::move(parentProperties)});
    registry.add({.classes = {"IOPort", "IOService"},
                  .properties = std::move(properties),
                  .parent = parent});
}

USBPort port(std::int64_t number, std::optional<QString> location = std::nullopt) {
    return {.number = number, .location = std::move(location)};
}

TEST(USBPort, MacsListTheirPortsByNumberWithTheTitlesTheyAreKnownBy) {
    SimulatedRegistry macBookRegistry;
    const SimulatedUSB macBook(macBookRegistry, SimulatedUSB::Model::macBook);
    const auto macBookPorts = USBPort::loadBuiltIn(macBookRegistry);
    EXPECT_EQ(macBookPorts,
              (std::vector{port(1, "left-back"), port(2, "left-front"), port(3, "right")}));

    SimulatedRegistry miniRegistry;
    const SimulatedUSB mini(miniRegistry, SimulatedUSB::Model::macMini);
    const auto miniPorts = USBPort::loadBuiltIn(miniRegistry);
    // These ports have no location, which is why their titles below fall back to the number.
    EXPECT_EQ(miniPorts, (std::vector{port(1), port(2)}));

    QStringList titles;
    for (const USBPort& each : macBookPorts) {
        titles << each.title();
    }
    for (const USBPort& each : miniPorts) {
        titles << each.title();
    }
    EXPECT_EQ(titles, (QStringList{"Left USB-C Port (Back)", "Left USB-C Port (Front)",
                                   "Right USB-C Port", "USB-C Port 1", "USB-C Port 2"}));
}

TEST(USBPort, KeepsOnlyBuiltInUSBCPortsWhoseNumberAndLocationAreUnique) {
    struct Case {
        const char* name;
        std::vector<Properties> read;
        std::vector<USBPort> listed;
    };
    // Numbers are compared among the built-in USB-C entries, and a clash removes every port
    // involved; a clash of locations merely clears them. In "dropped ports count for locations"
    // both ports numbered 1 go, yet port 2 still loses "left" because one of the dropped ports had
    // it too. Property types are strict: the integer 1 is not the boolean true, and neither "1"
    // nor 2.0 is a port number.
    const std::vector<Case> cases = {
        {"a repeated number drops both", {usbC(1), usbC(1), usbC(2)}, {port(2)}},
        {"a repeated location names neither",
         {usbC(1, at("left")), usbC(2, at("left"))},
         {port(1), port(2)}},
        {"dropped ports count for locations",
         {usbC(1, at("left")), usbC(1, at("right")), usbC(2, at("left"))},
         {port(2)}},
        {"sorted by number",
         {usbC(3, at("right")), usbC(1), usbC(2, at("left"))},
         {port(1), port(2, "left"), port(3, "right")}},
        {"not built in",
         {usbC(1, {{"BuiltIn", false}}), usbC(2, {{"BuiltIn", 1}}), usbC(3)},
         {port(3)}},
        {"another type",
         {usbC(1, {{"PortTypeDescription", "usb-c"}}), usbC(2, {{"PortTypeDescription", "USB-C "}}),
          usbC(3, {{"PortTypeDescription", "USB-A"}}), usbC(4)},
         {port(4)}},
        {"number of another type",
         {usbC(1, {{"PortNumber", "1"}}), usbC(2, {{"PortNumber", 2.0}}),
          usbC(3, {{"PortNumber", {}}})},
         {}},
        {"the locations of skipped entries do not count",
         {usbC(1, {{"BuiltIn", false}, {"port-location", "left"}}), usbC(2, at("left"))},
         {port(2, "left")}},
    };
    for (const Case& test : cases) {
        // A new registry for each case keeps the entries of one case from clashing with the
        // numbers and locations of the next.
        SimulatedRegistry registry;
        for (const Properties& properties : test.read) {
            addPort(registry, properties);
        }
        EXPECT_EQ(USBPort::loadBuiltIn(registry), test.listed) << test.name;
    }
}

TEST(USBPort, ReadsTheLocationOfTheNearestEntryThatHasOne) {
    struct Case {
        const char* name;
        Value own;
        Value parents;
        std::optional<QString> location;
    };
    // The explicit lengths 7 and 10 keep the zero bytes, since a QByteArray made from a plain
    // literal ends at the first one. The invalid UTF-8 literal is split in two because "f" is a
    // hex digit and would otherwise be read as part of the \xff escape. In the case with the
    // integer 3, the port's own property ends the search although it gives no location, so the
    // parent's "left" is not used.
    const std::vector<Case> cases = {
        {"data with zero bytes after it", QByteArray("right\0\0", 7), {}, "right"},
        {"data without a zero byte", {}, QByteArray("left-back"), "left-back"},
        {"data cut at the first zero byte", QByteArray("left\0right", 10), {}, "left"},
        {"invalid UTF-8",
         QByteArray("le\xff"
                    "ft"),
         {},
         QString("le\ufffdft")},
        {"a string", "right-front", {}, "right-front"},
        {"the port's own wins", "right", "left", "right"},
        {"another type is no location, and hides none further up", 3, "left", std::nullopt},
        {"none", {}, {}, std::nullopt},
    };
    for (const Case& test : cases) {
        SimulatedRegistry registry;
        Properties own = usbC(1);
        // An absent value leaves the key out altogether, which is what lets the search go on to
        // the parent.
        if (!test.own.isAbsent()) {
            own["port-location"] = test.own;
        }
        Properties parents;
        if (!test.parents.isAbsent()) {
            parents["port-location"] = test.parents;
        }
        addPort(registry, own, parents);
        // The port itself is expected in every case: a location that can't be used costs the port
        // its location, not its place in the list.
        EXPECT_EQ(USBPort::loadBuiltIn(registry), (std::vector{port(1, test.location)}))
            << test.name;
    }
}

TEST(USBPort, TitlesNameOnlyTheKnownLocationsSpelledExactly) {
    // "Left" differs from a known location in case alone and "back" lacks a side, so both get the
    // numbered title.
    const std::vector<std::pair<USBPort, QString>> cases = {
        {port(1, "left"), localized(UIString::portLeft)},
        {port(1, "left-back"), localized(UIString::portLeftBack)},
        {port(1, "left-front"), localized(UIString::portLeftFront)},
        {port(1, "right"), localized(UIString::portRight)},
        {port(1, "right-back"), localized(UIString::portRightBack)},
        {port(1, "right-front"), localized(UIString::portRightFront)},
        {port(2, "Left"), "USB-C Port 2"},
        {port(3, "back"), "USB-C Port 3"},
        {port(12345), "USB-C Port 12345"},
    };
    for (const auto& [named, title] : cases) {
        EXPECT_EQ(named.title(), title) << named.location.value_or("none").toStdString();
    }
}

TEST(BuiltInUSBPorts, IsReadOnceAndNeverAgain) {
    SimulatedRegistry unreadable;
    // The entry added next exists but can't be read, so the empty list comes from the refusal and
    // not from an empty registry.
    unreadable.setFaults({.refuseServices = true});
    addPort(unreadable, usbC(1));
    const BuiltInUSBPorts none(unreadable);
    EXPECT_TRUE(none.list().empty());
    unreadable.setFaults({});
    // The registry would answer now, yet the result of the failed first reading stays in force.
    EXPECT_FALSE(none.contains(1));

    SimulatedRegistry registry;
    const SimulatedUSB usb(registry, SimulatedUSB::Model::macMini);
    const BuiltInUSBPorts ports(registry);
    EXPECT_TRUE(ports.contains(2));
    // Added after the list was read, so port 5 must stay unknown to it.
    addPort(registry, usbC(5));
    EXPECT_FALSE(ports.contains(5));
    EXPECT_FALSE(ports.contains(3)) << "a USB-A port";
    EXPECT_EQ(ports.list().size(), 2u);
}

} // namespace
} // namespace velmora
