#pragma once

#include "system/simulated/MacModel.h"
#include "system/simulated/SimulatedRegistry.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>

namespace velmora {

/// The USB of the simulated Mac: its built-in ports and the devices plugged into them, as entries
/// of its registry. Each port is an "IOPort" below its controller; a device hangs below the
/// controller too and names its port by path in "UsbIOPort", as USB host devices do.
///
/// Everything may be called from any thread.
class SimulatedUSB {
public:
    using EntryID = SimulatedRegistry::EntryID;

    /// A MacBook has USB-C ports 1 "left-back", 2 "left-front" and 3 "right". A Mac mini has USB-C
    /// ports 1 and 2, which report no location, and USB-A ports 3 and 4.
    using Model = MacModel;

    SimulatedUSB(SimulatedRegistry& registry, Model model);

    /// The registry path of built-in port `number`; empty when the Mac has none.
    QString portPath(int number) const;

    /// An Apple iPad as it describes itself over USB. "USB Serial Number" is the serial.
    static Value::Dictionary iPad(const QString& serial);
    static Value::Dictionary iPhone(const QString& serial);
    /// An Apple keyboard: Apple's vendor ID, but no iPad.
    static Value::Dictionary keyboard();
    static Value::Dictionary device(std::int64_t vendor, const QString& productName);

    /// Plugs an iPad into built-in port `port`; its entry ID is the same for the same serial at
    /// every run. Nothing when one with that serial is plugged in already or there is no such port.
    std::optional<EntryID> plug(const QString& serial, int port = 1);
    /// Unplugs the iPad with that serial, and whatever hangs on it.
    bool unplug(const QString& serial);

    /// Attaches a device with any properties at all to built-in port `port`, with the entry ID
    /// `id` when given. Nothing when there is no such port.
    std::optional<EntryID> attach(Value::Dictionary properties, int port,
                                  std::optional<EntryID> id = std::nullopt);
    /// Attaches a device below `parent`, a hub for example, from which it takes its port.
    EntryID attachBelow(EntryID parent, Value::Dictionary properties);
    /// Detaches it, and whatever hangs on it.
    bool detach(EntryID id);

private:
    struct Port {
        EntryID controller = 0;
        QString path;
    };

    void addMacBookPorts();
    void addMacMiniPorts();
    EntryID addController(int index, Value::Dictionary properties = {});
    void addPort(EntryID controller, int number, const QString& type,
                 Value::Dictionary properties = {});
    std::optional<EntryID> pluggedIPad(const QString& serial) const;
    std::optional<EntryID> stableID(const QString& serial) const;

    SimulatedRegistry& registry_;
    const EntryID platform_;
    /// Every built-in port by number, USB-A ones included. Fixed at construction.
    std::map<int, Port> ports_;
};

} // namespace velmora
