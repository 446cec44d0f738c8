#pragma once

#include "system/IORegistry.h"

#include <QString>

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace velmora {

/// One built-in USB-C port of the Mac, by which saved arrangements can be chosen.
struct USBPort {
    /// The port's "PortNumber": its identity, and the key of the arrangements chosen by port.
    std::int64_t number = 0;
    /// Present only when no other port reads the same text, so that it names this one port.
    std::optional<QString> location;

    /// Its number when `entry` is a built-in USB-C port.
    static std::optional<std::int64_t> portNumber(const RegistryEntry& entry);
    /// Every built-in USB-C port that the registry lists now, with unique numbers, by number.
    static std::vector<USBPort> loadBuiltIn(IORegistry& registry);
    /// Keeps, in order, the ports whose number occurs once, each with its location only when that
    /// location occurs once among all of `read`.
    static std::vector<USBPort> uniquePorts(const std::vector<USBPort>& read);
    static void sortByNumber(std::vector<USBPort>& ports);

    /// How the user knows the port: by its location, else by its number.
    QString title() const;

    bool operator==(const USBPort&) const = default;
};

/// A "port-location" value as text: data up to its first zero byte, or a string.
std::optional<QString> portLocation(const Value& value);

/// The Mac's built-in USB-C ports, read from the registry on first use, from whichever thread
/// comes first, and kept unchanged from then on: ports that come and go later are not noticed.
class BuiltInUSBPorts {
public:
    explicit BuiltInUSBPorts(IORegistry& registry) : registry_(registry) {}
    BuiltInUSBPorts(const BuiltInUSBPorts&) = delete;
    BuiltInUSBPorts& operator=(const BuiltInUSBPorts&) = delete;

    /// With unique numbers, by number; empty when there are none or the registry cannot be read.
    /// From any thread.
    const std::vector<USBPort>& list() const;
    bool contains(std::int64_t number) const;

private:
    IORegistry& registry_;
    mutable std::once_flag loaded_;
    mutable std::vector<USBPort> ports_;
};

} // namespace velmora
