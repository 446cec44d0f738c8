/*
 * Reads the Mac's built-in USB-C ports from the I/O registry and gives each a title for the user.
 * USBPort::loadBuiltIn() filters the registry's entries, removes ambiguous numbers and locations,
 * and sorts the rest. BuiltInUSBPorts does this once, on first use, and answers every later
 * question from the stored list.
 */
#include "platform/USBPort.h"

#include "model/UIString.h"

#include <QLocale>

#include <algorithm>
#include <map>

namespace velmora {
namespace {

const QString portClass = QStringLiteral("IOPort");
const QString usbCType = QStringLiteral("USB-C");

/// The locations that have a text of their own; any other is named by the port's number.
const std::map<QString, UIString> locationTitles = {
    {"left", UIString::portLeft},
    {"left-back", UIString::portLeftBack},
    {"left-front", UIString::portLeftFront},
    {"right", UIString::portRight},
    {"right-back", UIString::portRightBack},
    {"right-front", UIString::portRightFront},
};

} // namespace

std::optional<std::int64_t> USBPort::portNumber(const RegistryEntry& entry) {
    // Comparing the optional with `true` also turns away an entry that lacks the property.
    if (entry.property("BuiltIn").asBool() != true) {
        return std::nullopt;
    }
    if (entry.property("PortTypeDescription").asString() != usbCType) {
        return std::nullopt;
    }
    return entry.property("PortNumber").asInteger();
}

std::optional<QString> portLocation(const Value& value) {
    if (const auto data = value.asData()) {
        // The registry keeps the text as a C string, sometimes with more zero bytes after it.
        const qsizetype end = data->indexOf('\0');
        // Bytes "left\0\0" become "left"; with the zero bytes kept, the text would match no key in
        // `locationTitles`.
        return QString::fromUtf8(end < 0 ? *data : data->left(end));
    }
    return value.asString();
}

std::vector<USBPort> USBPort::loadBuiltIn(IORegistry& registry) {
    const auto services = registry.services(portClass);
    if (!services) {
        return {};
    }
    std::vector<USBPort> read;
    while (const auto service = services->next()) {
        if (const auto number = portNumber(*service)) {
            read.push_back({.number = *number,
                            .location = portLocation(service->searchProperty("port-location"))});
        }
    }
    // Duplicates go first, so each sort key is unique and the final order does not depend on the
    // registry's.
    std::vector<USBPort> ports = uniquePorts(read);
    sortByNumber(ports);
    return ports;
}

std::vector<USBPort> USBPort::uniquePorts(const std::vector<USBPort>& read) {
    // Everything is counted before anything is dropped, so a dropped port still makes a location
    // ambiguous. From (1, left), (2, right), (2, left), both ports 2 go and port 1 stays, without
    // its location.
    std::map<std::int64_t, int> numberCounts;
    std::map<QString, int> locationCounts;
    for (const USBPort& port : read) {
        ++numberCounts[port.number];
        if (port.location) {
            ++locationCounts[*port.location];
        }
    }
    std::vector<USBPort> unique;
    // A copy, so that clearing the location leaves `read` untouched.
    for (USBPort port : read) {
        if (numberCounts[port.number] != 1) {
            continue;
        }
        if (port.location && locationCounts[*port.location] != 1) {
            port.location.reset();
        }
        unique.push_back(std::move(port));
    }
    return unique;
}

void USBPort::sortByNumber(std::vector<USBPort>& ports) {
    std::ranges::sort(ports, {}, &USBPort::number);
}

QString USBPort::title() const {
    // A missing location and one without a text of its own both end up at end(), and so at the
    // numbered title.
    const auto named = location ? locationTitles.find(*location) : locationTitles.end();
    if (named != locationTitles.end()) {
        return localized(named->second);
    }
    QLocale locale;
    // Keeps a number of four or more digits in one piece: 1234, not 1,234.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return localized(UIString::numberedPort,
                     {{"number", locale.toString(static_cast<qlonglong>(number))}});
}

const std::vector<USBPort>& BuiltInUSBPorts::list() const {
    std::call_once(loaded_, [this] { ports_ = USBPort::loadBuiltIn(registry_); });
    return ports_;
}

bool BuiltInUSBPorts::contains(std::int64_t number) const {
    // The first call may read the registry, through list().
    return std::ranges::any_of(list(),
                               [number](const USBPort& port) { return port.number == number; });
}

} // namespace velmora
