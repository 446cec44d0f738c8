#include "system/simulated/SimulatedUSB.h"

#include <QCryptographicHash>

namespace velmora {
namespace {

const QString platformPath = QStringLiteral("IOService:/AppleARMPE");
const QStringList deviceClasses = {"IOUSBHostDevice", "IOService"};
const QStringList controllerClasses = {"AppleUSBXHCI", "IOUSBHostController", "IOService"};
const QStringList portClasses = {"IOPort", "IOService"};

constexpr std::int64_t appleVendorID = 0x05ac;
constexpr std::int64_t iPadProductID = 0x12ab;
constexpr std::int64_t iPhoneProductID = 0x12a8;
constexpr std::int64_t keyboardProductID = 0x029c;

// The IDs of plugged iPads lie well above those that the registry hands out, so they do not meet.
constexpr SimulatedUSB::EntryID stableIDBase = 0x100100000;
constexpr SimulatedUSB::EntryID stableIDRange = 0x100000;

/// As the device tree keeps it: a C string in a data value.
Value locationData(const char* location) {
    return QByteArray(location, qsizetype(qstrlen(location) + 1));
}

} // namespace

SimulatedUSB::SimulatedUSB(SimulatedRegistry& registry, Model model)
    : registry_(registry),
      platform_(registry.add(
          {.classes = {"AppleARMPE", "IOPlatformExpert", "IOService"}, .paths = {platformPath}})) {
    switch (model) {
    case Model::macBook:
        addMacBookPorts();
        break;
    case Model::macMini:
        addMacMiniPorts();
        break;
    }
}

// Each USB-C port has its own Type-C PHY and controller. The PHYs of the left ports carry the
// location as data, with and without a closing zero byte, and the right port carries it as a
// string on itself: a reader has to look through the parents and take either form.
void SimulatedUSB::addMacBookPorts() {
    const EntryID leftBack = addController(0, {{"port-location", QByteArray("left-back")}});
    addPort(leftBack, 1, "USB-C");
    const EntryID leftFront = addController(1, {{"port-location", locationData("left-front")}});
    addPort(leftFront, 2, "USB-C");
    const EntryID right = addController(2);
    addPort(right, 3, "USB-C", {{"port-location", "right"}});
}

void SimulatedUSB::addMacMiniPorts() {
    addPort(addController(0), 1, "USB-C");
    addPort(addController(1), 2, "USB-C");
    // The USB-A ports share one controller without a PHY.
    const EntryID usbA = registry_.add(
        {.classes = controllerClasses, .parent = platform_, .paths = {platformPath + "/xhci-a"}});
    addPort(usbA, 3, "USB-A");
    addPort(usbA, 4, "USB-A");
}

/// Adds the PHY with `properties` and the controller below it, and returns the controller.
SimulatedUSB::EntryID SimulatedUSB::addController(int index, Value::Dictionary properties) {
    const QString phyPath = QString("%1/atc-phy%2").arg(platformPath).arg(index);
    const EntryID phy = registry_.add({.classes = {"AppleTypeCPhy", "IOService"},
                                       .properties = std::move(properties),
                                       .parent = platform_,
                                       .paths = {phyPath}});
    return registry_.add({.classes = controllerClasses,
                          .parent = phy,
                          .paths = {QString("%1/usb-drd%2").arg(phyPath).arg(index)}});
}

void SimulatedUSB::addPort(EntryID controller, int number, const QString& type,
                           Value::Dictionary properties) {
    const QString path =
        QString("%1/port-%2@%3").arg(registry_.entry(controller)->paths.first(), type).arg(number);
    properties.insert({{"BuiltIn", true}, {"PortTypeDescription", type}, {"PortNumber", number}});
    registry_.add({.classes = portClasses,
                   .properties = std::move(properties),
                   .parent = controller,
                   .paths = {path}});
    ports_[number] = {.controller = controller, .path = path};
}

QString SimulatedUSB::portPath(int number) const {
    const auto found = ports_.find(number);
    return found == ports_.end() ? QString() : found->second.path;
}

Value::Dictionary SimulatedUSB::device(std::int64_t vendor, const QString& productName) {
    return {{"idVendor", vendor}, {"USB Product Name", productName}};
}

Value::Dictionary SimulatedUSB::iPad(const QString& serial) {
    Value::Dictionary properties = device(appleVendorID, "iPad");
    properties.insert({{"idProduct", iPadProductID},
                       {"USB Vendor Name", "Apple Inc."},
                       {"USB Serial Number", serial},
                       {"kUSBSerialNumberString", serial}});
    return properties;
}

Value::Dictionary SimulatedUSB::iPhone(const QString& serial) {
    Value::Dictionary properties = iPad(serial);
    properties["idProduct"] = iPhoneProductID;
    properties["USB Product Name"] = "iPhone";
    return properties;
}

Value::Dictionary SimulatedUSB::keyboard() {
    Value::Dictionary properties = device(appleVendorID, "Magic Keyboard");
    properties.insert({{"idProduct", keyboardProductID}, {"USB Vendor Name", "Apple Inc."}});
    return properties;
}

std::optional<SimulatedUSB::EntryID> SimulatedUSB::plug(const QString& serial, int port) {
    if (pluggedIPad(serial)) {
        return std::nullopt;
    }
    return attach(iPad(serial), port, stableID(serial));
}

bool SimulatedUSB::unplug(const QString& serial) {
    const auto plugged = pluggedIPad(serial);
    return plugged && registry_.remove(*plugged);
}

std::optional<SimulatedUSB::EntryID> SimulatedUSB::attach(Value::Dictionary properties, int port,
                                                          std::optional<EntryID> id) {
    const auto found = ports_.find(port);
    if (found == ports_.end()) {
        return std::nullopt;
    }
    properties["UsbIOPort"] = found->second.path;
    return registry_.add({.classes = deviceClasses,
                          .properties = std::move(properties),
                          .parent = found->second.controller},
                         id);
}

SimulatedUSB::EntryID SimulatedUSB::attachBelow(EntryID parent, Value::Dictionary properties) {
    return registry_.add(
        {.classes = deviceClasses, .properties = std::move(properties), .parent = parent});
}

bool SimulatedUSB::detach(EntryID id) {
    return registry_.remove(id);
}

std::optional<SimulatedUSB::EntryID> SimulatedUSB::pluggedIPad(const QString& serial) const {
    for (const EntryID id : registry_.entriesOf("IOUSBHostDevice")) {
        const auto entry = registry_.entry(id);
        if (entry && Value(entry->properties)["USB Serial Number"] == Value(serial)) {
            return id;
        }
    }
    return std::nullopt;
}

/// Derived from the serial, so that runs with the same iPads see the same IDs. Nothing when another
/// entry has it already: the registry then chooses.
std::optional<SimulatedUSB::EntryID> SimulatedUSB::stableID(const QString& serial) const {
    const QByteArray digest = QCryptographicHash::hash(serial.toUtf8(), QCryptographicHash::Sha1);
    EntryID offset = 0;
    for (int index = 0; index < 4; ++index) {
        offset = offset << 8 | static_cast<std::uint8_t>(digest[index]);
    }
    const EntryID id = stableIDBase + offset % stableIDRange;
    return registry_.entry(id) ? std::nullopt : std::optional(id);
}

} // namespace velmora
