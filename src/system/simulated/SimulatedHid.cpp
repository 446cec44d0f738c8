/*
 * Plays a motion sensor: encodes accelerations as raw report bytes and hands them to a reader at
 * the pace set in the registry. The constructor registers the services, and `makeDevice` gives out
 * a `Device` for the accelerometer's. The reader opens it, schedules a handler and enters
 * `runLoop`, which draws reports one at a time from `nextReport`, either scripted or made up
 * around a tilt. The interval is looked up again before each report, so a change takes effect
 * during a reading. `SimulatedHid` guards its faults, reports and call record with one mutex; each
 * `Device` guards its stop flag with another.
 */
#include "system/simulated/SimulatedHid.h"

#include "support/MainLoop.h"

#include <QThread>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <numbers>
#include <span>

namespace velmora {
namespace {

const QString reportIntervalKey = QStringLiteral("ReportInterval");

constexpr double unitsPerG = 65536;
// Each axis takes four bytes, so the three fill bytes 6 to 17 without a gap; `report` leaves the
// other bytes zero.
constexpr std::size_t xOffset = 6;
constexpr std::size_t yOffset = 10;
constexpr std::size_t zOffset = 14;

// A sensor at rest never reads quite the same twice: a few hundredths of a degree and a few
// thousandths of a g either way, in a fixed pattern so that every run is the same.
constexpr std::array angleNoise = {0.0, 0.04, -0.03, 0.07, -0.06, 0.02, -0.05};
// Seven angles against five magnitudes: the pair repeats only after 35 samples. Both start at 0,
// so the very first sample is exact.
constexpr std::array magnitudeNoise = {0.0, 0.003, -0.002, 0.004, -0.004};

void writeAcceleration(QByteArray& bytes, std::size_t offset, double g) {
    const double units =
        std::clamp(std::round(g * unitsPerG), double(std::numeric_limits<std::int32_t>::min()),
                   double(std::numeric_limits<std::int32_t>::max()));
    const auto bits = std::bit_cast<std::uint32_t>(static_cast<std::int32_t>(units));
    constexpr unsigned byteBits = 8;
    constexpr std::uint32_t byteMask = 0xFF;
    for (std::size_t index = 0; index < 4; ++index) {
        // Lowest byte first, in two's complement: -1 g is -65536, or 0xFFFF0000, and is written as
        // 00 00 FF FF.
        bytes[static_cast<qsizetype>(offset + index)] =
            static_cast<char>((bits >> (byteBits * index)) & byteMask);
    }
}

SimulatedRegistry::Entry spuDevice(const QString& product, std::int64_t usage) {
    constexpr std::int64_t vendorUsagePage = 0xFF00;
    return {.classes = {"AppleSPUHIDDevice", "IOService"},
            .properties = {{"Product", product},
                           {"Transport", "SPU"},
                           {"PrimaryUsagePage", vendorUsagePage},
                           {"PrimaryUsage", usage}}};
}

/// The drivers sleep until someone asks for reports.
SimulatedRegistry::Entry spuDriver(const QString& product, SimulatedRegistry::EntryID device) {
    return {.classes = {"AppleSPUHIDDriver", "IOService"},
            .properties = {{"Product", product}, {reportIntervalKey, 0}},
            .parent = device};
}

} // namespace

/// The accelerometer as one reading holds it. It must not outlive the `SimulatedHid`.
class SimulatedHid::Device : public HidDevice {
public:
    explicit Device(SimulatedHid& hid) : hid_(hid) {}

    ~Device() override {
        // Undoes only the steps that succeeded, in reverse order, so the record of a device that
        // was never opened ends without a "close".
        if (scheduled_) {
            hid_.record("unschedule");
        }
        if (open_) {
            hid_.record("close");
        }
    }

    bool open() override {
        if (hid_.faults().refuseOpen) {
            return false;
        }
        open_ = true;
        hid_.record("open");
        return true;
    }

    bool schedule(std::size_t reportLength, ReportHandler handler) override {
        // One copy serves both checks, so a `setFaults` from another thread cannot change them
        // halfway through.
        const HidFaults faults = hid_.faults();
        if (faults.refuseSchedule) {
            return false;
        }
        bufferLength_ = reportLength;
        handler_ = std::move(handler);
        scheduled_ = true;
        hid_.record(QString("schedule %1").arg(reportLength));
        // `driver_` keeps its ID, but the registry no longer has the entry, so `reportInterval`
        // finds nothing and the run loop stays silent to its end.
        if (faults.driverVanishes && hid_.driver_) {
            hid_.registry_.remove(*hid_.driver_);
        }
        return true;
    }

    void runLoop(Duration limit) override {
        const auto interval = hid_.reportInterval();
        hid_.record(QString("run %1 ms at interval %2 on %3")
                        .arg(limit.count())
                        .arg(interval ? interval->count() : 0)
                        .arg(QThread::currentThread()->objectName()));
        // Comes after the record, which therefore shows the interval that the reader had set,
        // while the deliveries below follow this one.
        if (const std::int64_t other = hid_.faults().intervalSetDuringReading;
            other != 0 && hid_.driver_) {
            hid_.registry_.setProperty(*hid_.driver_, reportIntervalKey, other);
        }
        // A stop left over from an earlier run must not end this one at once.
        setStopped(false);
        const auto start = std::chrono::steady_clock::now();
        const std::chrono::microseconds total = limit;
        std::chrono::microseconds elapsed{};
        while (open_ && scheduled_) {
            const auto every = hid_.reportInterval();
            // A report due exactly at the end still arrives: 600 ms at an interval of 20000
            // microseconds gives 30 reports, the last at 600 ms.
            if (!every || elapsed + *every > total) {
                break;
            }
            elapsed += *every;
            // Deadlines count from the start of the run, so time spent in the handler does not
            // push later reports back. Waiting before drawing the report means that a stop leaves
            // it unused in the script.
            if (!waitUntil(start + elapsed)) {
                return;
            }
            const auto report = hid_.nextReport();
            if (!report) {
                break;
            }
            deliver(*report);
            // The handler may itself have called `stopRunLoop`, which works because `mutex_` is
            // not held during delivery. The run then ends without waiting out its time.
            if (isStopped()) {
                return;
            }
        }
        // A silent sensor keeps the run loop waiting for the rest of its time.
        waitUntil(start + total);
    }

    void stopRunLoop() override {
        hid_.record("stop");
        setStopped(true);
    }

private:
    /// The driver copies a report into the caller's buffer, so a longer one arrives cut short.
    void deliver(const Report& report) {
        const QByteArray bytes = report.bytes.left(static_cast<qsizetype>(bufferLength_));
        // The span points into `bytes`, which is gone after this call, so the handler must copy
        // what it wants to keep.
        handler_(report.result, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                          static_cast<std::size_t>(bytes.size())));
    }

    /// False when the run loop was stopped first. On the manual clock time does not pass.
    bool waitUntil(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        if (hid_.loop_.clock() == MainLoop::Clock::real) {
            // The condition is checked before sleeping and after each wake-up, so neither an
            // earlier stop nor a spurious wake-up is misread.
            stopChanged_.wait_until(lock, deadline, [this] { return stopped_; });
        }
        return !stopped_;
    }

    bool isStopped() {
        const std::lock_guard lock(mutex_);
        return stopped_;
    }

    void setStopped(bool stopped) {
        const std::lock_guard lock(mutex_);
        stopped_ = stopped;
        stopChanged_.notify_all();
    }

    SimulatedHid& hid_;
    std::size_t bufferLength_ = 0;
    ReportHandler handler_;
    bool open_ = false;
    bool scheduled_ = false;

    // The run loop may be stopped from another thread.
    std::mutex mutex_;
    std::condition_variable stopChanged_;
    bool stopped_ = false;
};

QByteArray SimulatedHid::report(double x, double y, double z) {
    QByteArray bytes(static_cast<qsizetype>(reportLength), '\0');
    writeAcceleration(bytes, xOffset, x);
    writeAcceleration(bytes, yOffset, y);
    writeAcceleration(bytes, zOffset, z);
    return bytes;
}

// Lying flat, gravity pulls along -z; tilting the Mac back about its hinge turns it towards -y.
QByteArray SimulatedHid::tiltReport(double degrees, double magnitude) {
    // At 30 degrees and 1 g, y is -0.5 and z about -0.866; at 90 degrees all of it lies on -y.
    const double radians = degrees * std::numbers::pi / 180;
    return report(0, -magnitude * std::sin(radians), -magnitude * std::cos(radians));
}

SimulatedHid::SimulatedHid(MainLoop& loop, SimulatedRegistry& registry, Model model)
    : loop_(loop), registry_(registry) {
    // Without the services `device_` stays empty, and `makeDevice` then refuses every service.
    if (model != Model::macBook) {
        return;
    }
    // The gyroscope comes first, as on a Mac: only "Product" tells the two apart.
    constexpr std::int64_t gyroscopeUsage = 9;
    constexpr std::int64_t accelerometerUsage = 3;
    const EntryID gyroscope = registry_.add(spuDevice("gyro", gyroscopeUsage));
    registry_.add(spuDriver("gyro", gyroscope));
    // A device goes in before its driver, which names it as parent. Only the accelerometer's IDs
    // are kept, so `makeDevice` turns the gyroscope's service away.
    device_ = registry_.add(spuDevice("accel", accelerometerUsage));
    driver_ = registry_.add(spuDriver("accel", *device_));
    tilt_ = 0;
}

SimulatedHid::~SimulatedHid() = default;

std::unique_ptr<HidDevice> SimulatedHid::makeDevice(const RegistryEntry& service) {
    if (!device_ || service.entryID() != device_ || faults().refuseDevice) {
        return nullptr;
    }
    record("create");
    return std::make_unique<Device>(*this);
}

void SimulatedHid::setTilt(double degrees) {
    const std::lock_guard lock(mutex_);
    tilt_ = degrees;
    // A leftover script would win over the tilt in `nextReport`. The sample count is not reset, so
    // the noise carries on where it was.
    script_.clear();
}

void SimulatedHid::setReports(std::vector<Report> reports) {
    const std::lock_guard lock(mutex_);
    // With no tilt to fall back on, `nextReport` returns nothing once the script is used up.
    tilt_.reset();
    script_.assign(std::make_move_iterator(reports.begin()),
                   std::make_move_iterator(reports.end()));
}

void SimulatedHid::setFaults(HidFaults faults) {
    const std::lock_guard lock(mutex_);
    faults_ = faults;
}

QStringList SimulatedHid::calls() const {
    const std::lock_guard lock(mutex_);
    return calls_.entries();
}

int SimulatedHid::reportsDelivered() const {
    const std::lock_guard lock(mutex_);
    return reportsDelivered_;
}

void SimulatedHid::record(const QString& call) {
    const std::lock_guard lock(mutex_);
    calls_.add(call);
}

HidFaults SimulatedHid::faults() const {
    const std::lock_guard lock(mutex_);
    return faults_;
}

std::optional<std::chrono::microseconds> SimulatedHid::reportInterval() const {
    const auto driver = driver_ ? registry_.entry(*driver_) : std::nullopt;
    if (!driver) {
        return std::nullopt;
    }
    const auto found = driver->properties.find(reportIntervalKey);
    const auto micros = found == driver->properties.end() ? std::nullopt : found->second.asNumber();
    // Longer than any reading: the sensor is as good as silent.
    constexpr double longestInterval = 1e12;
    // Written as a negation so that NaN is refused too. Anything below 1 would be cut to 0
    // microseconds, and `runLoop` would never get nearer to its limit.
    if (!micros || !(*micros >= 1)) {
        return std::nullopt;
    }
    // The cap, about 11.6 days, also keeps a huge number within what the integer can hold.
    return std::chrono::microseconds(static_cast<std::int64_t>(std::min(*micros, longestInterval)));
}

std::optional<SimulatedHid::Report> SimulatedHid::nextReport() {
    const std::lock_guard lock(mutex_);
    if (!script_.empty()) {
        Report next = std::move(script_.front());
        script_.pop_front();
        ++reportsDelivered_;
        return next;
    }
    if (!tilt_) {
        return std::nullopt;
    }
    // Sample 9 takes angle noise 9 % 7 = 2 and magnitude noise 9 % 5 = 4, so a tilt of 100 is
    // reported as 99.97 degrees at 0.996 g.
    const std::uint64_t sample = samples_++;
    const double angle = *tilt_ + angleNoise.at(sample % angleNoise.size());
    const double magnitude = 1 + magnitudeNoise.at(sample % magnitudeNoise.size());
    ++reportsDelivered_;
    return Report{.bytes = tiltReport(angle, magnitude)};
}

} // namespace velmora
