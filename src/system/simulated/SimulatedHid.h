#pragma once

#include "system/Hid.h"
#include "system/simulated/MacModel.h"
#include "system/simulated/RecentRecord.h"
#include "system/simulated/SimulatedRegistry.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace velmora {

class MainLoop;

/// What the simulated accelerometer gets wrong, from now until it is told otherwise.
struct HidFaults {
    /// No HID device can be made of the sensor's service.
    bool refuseDevice = false;
    bool refuseOpen = false;
    /// The thread has no run loop to schedule the device on.
    bool refuseSchedule = false;
    /// The driver's service goes away once the device is scheduled, so that its report interval
    /// can no longer be set.
    bool driverVanishes = false;
    /// Another process sets the report interval to this while a reading runs; 0 for none.
    std::int64_t intervalSetDuringReading = 0;
};

/// The HID devices of the simulated Mac: the accelerometer of a MacBook, with the registry
/// services of its device and its driver ("AppleSPUHIDDevice" and "AppleSPUHIDDriver", "Product"
/// "accel") beside those of the gyroscope. Like the real sensor it sends its 22-byte reports only
/// while the driver's "ReportInterval" (microseconds) is not 0, one every interval. On the manual
/// clock they all arrive at once inside `HidDevice::runLoop`, and a reading takes no time.
///
/// It records what is asked of the devices it made, as "create", "open", "schedule 22",
/// "run 600 ms at interval 20000 on MacBookTilt" (the thread's name), "stop", "unschedule" and
/// "close". Everything may be called from any thread.
class SimulatedHid : public Hid {
public:
    using EntryID = SimulatedRegistry::EntryID;

    /// A MacBook has the accelerometer, lying flat; a Mac mini has none.
    using Model = MacModel;

    /// One input report as the driver hands it over: the kernel's result code, 0 for success.
    struct Report {
        QByteArray bytes;
        std::int32_t result = 0;
    };

    static constexpr std::size_t reportLength = 22;

    /// A report of the acceleration `x`, `y`, `z` in g.
    static QByteArray report(double x, double y, double z);
    /// The report of a Mac at rest tilted back by `degrees` from lying flat, under a total
    /// acceleration of `magnitude` g.
    static QByteArray tiltReport(double degrees, double magnitude = 1.0);

    SimulatedHid(MainLoop& loop, SimulatedRegistry& registry, Model model);
    ~SimulatedHid() override;

    std::unique_ptr<HidDevice> makeDevice(const RegistryEntry& service) override;

    /// Lets the sensor report the Mac at rest at that angle, with the little noise of a real
    /// sensor, for as long as it is read.
    void setTilt(double degrees);
    /// Lets the sensor send these reports, in order, and then nothing.
    void setReports(std::vector<Report> reports);

    std::optional<EntryID> deviceService() const { return device_; }
    std::optional<EntryID> driverService() const { return driver_; }

    void setFaults(HidFaults faults);
    /// What was asked of the devices lately, in order: the latest `RecentRecord::capacity` calls.
    QStringList calls() const;
    /// The reports delivered so far.
    int reportsDelivered() const;

private:
    class Device;

    void record(const QString& call);
    HidFaults faults() const;
    /// The driver's interval while it is a positive number.
    std::optional<std::chrono::microseconds> reportInterval() const;
    std::optional<Report> nextReport();

    MainLoop& loop_;
    SimulatedRegistry& registry_;
    std::optional<EntryID> device_;
    std::optional<EntryID> driver_;

    mutable std::mutex mutex_;
    HidFaults faults_;
    std::optional<double> tilt_;
    std::deque<Report> script_;
    std::uint64_t samples_ = 0;
    RecentRecord calls_;
    int reportsDelivered_ = 0;
};

} // namespace velmora
