#include "platform/MacBookTilt.h"

#include "system/Hid.h"
#include "system/IORegistry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

namespace velmora {
namespace {

const QString deviceClass = QStringLiteral("AppleSPUHIDDevice");
const QString driverClass = QStringLiteral("AppleSPUHIDDriver");
const QString accelerometerProduct = QStringLiteral("accel");
const QString reportIntervalKey = QStringLiteral("ReportInterval");

/// Microseconds between reports while a reading runs; the driver sends none while it is 0.
constexpr std::int64_t activeReportInterval = 20000;

// The sensor's input report: x, y and z as signed 32-bit little-endian values in 1/65536 g.
constexpr std::size_t reportLength = 22;
constexpr std::size_t xOffset = 6;
constexpr std::size_t yOffset = 10;
constexpr std::size_t zOffset = 14;
constexpr double gPerUnit = 1.0 / 65536;
constexpr std::int32_t success = 0;

// A Mac at rest feels 1 g, with the screen side up.
constexpr double lowestZ = -0.45;
constexpr double lowestMagnitude = 0.92;
constexpr double highestMagnitude = 1.08;

constexpr std::size_t samplesForNewDecision = 12;
constexpr std::size_t samplesToConfirm = 3;
constexpr double largestSpreadDegrees = 3;
constexpr double tiltedDegrees = 12;
constexpr double flatDegrees = 8;

double acceleration(std::span<const std::uint8_t> report, std::size_t offset) {
    std::uint32_t bits = 0;
    for (std::size_t index = 0; index < 4; ++index) {
        constexpr unsigned byteBits = 8;
        bits |= std::uint32_t(report[offset + index]) << (byteBits * index);
    }
    return std::bit_cast<std::int32_t>(bits) * gPerUnit;
}

/// The tilt angles of one reading, in degrees, in the order the reports came.
class Samples {
public:
    explicit Samples(MacBookTilt::Decision previous) : previous_(previous) {}

    void append(std::span<const std::uint8_t> report) {
        if (report.size() != reportLength) {
            return;
        }
        const double x = acceleration(report, xOffset);
        const double y = acceleration(report, yOffset);
        const double z = acceleration(report, zOffset);
        const double horizontal = std::hypot(x, z);
        const double magnitude = std::hypot(horizontal, y);
        // Written so that a NaN fails the test too.
        if (!(z < lowestZ && magnitude >= lowestMagnitude && magnitude <= highestMagnitude)) {
            return;
        }
        angles_.push_back(std::atan2(-y, horizontal) * 180 / std::numbers::pi);
    }

    bool canStopEarly() const {
        return angles_.size() >= samplesForNewDecision ||
               (angles_.size() >= samplesToConfirm && confirmsPrevious());
    }

    /// A first decision, or a change, needs the full count of samples; keeping the previous one
    /// needs only a few.
    MacBookTilt::Decision decision() const {
        if (angles_.size() >= samplesForNewDecision) {
            return levelDecision();
        }
        if (angles_.size() >= samplesToConfirm && confirmsPrevious()) {
            return previous_;
        }
        return std::nullopt;
    }

private:
    double smallest() const { return std::ranges::min(angles_); }
    double largest() const { return std::ranges::max(angles_); }
    bool isSteady() const { return largest() - smallest() <= largestSpreadDegrees; }

    /// Between the two thresholds the answer stays open, so that it does not flicker.
    MacBookTilt::Decision levelDecision() const {
        if (!isSteady()) {
            return std::nullopt;
        }
        if (smallest() >= tiltedDegrees) {
            return true;
        }
        if (largest() <= flatDegrees) {
            return false;
        }
        return std::nullopt;
    }

    bool confirmsPrevious() const { return previous_ && levelDecision() == previous_; }

    const MacBookTilt::Decision previous_;
    std::vector<double> angles_;
};

} // namespace

MacBookTilt::MacBookTilt(MainLoop& loop, IORegistry& registry, Hid& hid)
    : reader([this](Decision previous, Completion completion) {
          enqueueMeasurement(previous, std::move(completion));
      }),
      loop_(loop),
      registry_(registry),
      hid_(hid),
      queue_(loop, "MacBookTilt", SerialQueue::Priority::utility) {}

MacBookTilt::~MacBookTilt() = default;

bool MacBookTilt::isAvailable() const {
    if (!isAvailable_) {
        isAvailable_ = accelerometerService(deviceClass) != nullptr;
    }
    return *isAvailable_;
}

void MacBookTilt::enqueueMeasurement(Decision previous, Completion completion) {
    queue_.async([this, previous, completion = std::move(completion)] {
        measureAndResume(previous, completion);
    });
}

void MacBookTilt::measureAndResume(Decision previous, const Completion& completion) {
    const Decision result = measure(previous);
    loop_.post([completion, result] { completion(result); });
}

/// The first service of the class that names itself the accelerometer: the gyroscope and others
/// share its classes.
std::unique_ptr<RegistryEntry> MacBookTilt::accelerometerService(const QString& className) const {
    const auto services = registry_.services(className);
    if (!services) {
        return nullptr;
    }
    while (auto service = services->next()) {
        if (service->property("Product").asString() == accelerometerProduct) {
            return service;
        }
    }
    return nullptr;
}

MacBookTilt::Decision MacBookTilt::measure(Decision previous) const {
    // Before the device, whose report handler refers to it.
    Samples samples(previous);
    const auto deviceService = accelerometerService(deviceClass);
    if (!deviceService) {
        return std::nullopt;
    }
    const auto device = hid_.makeDevice(*deviceService);
    if (!device || !device->open()) {
        return std::nullopt;
    }
    const auto driver = accelerometerService(driverClass);
    if (!driver) {
        return std::nullopt;
    }
    const Value interval = driver->property(reportIntervalKey);
    const auto intervalNumber = interval.asNumber();
    if (!intervalNumber) {
        return std::nullopt;
    }
    const bool scheduled = device->schedule(
        reportLength,
        [&samples, &device = *device](std::int32_t result, std::span<const std::uint8_t> report) {
            if (result != success || report.size() != reportLength) {
                return;
            }
            samples.append(report);
            if (samples.canStopEarly()) {
                device.stopRunLoop();
            }
        });
    if (!scheduled) {
        return std::nullopt;
    }
    // An idle driver sends nothing; one that runs already is left at the pace someone chose.
    const bool wasIdle = std::trunc(*intervalNumber) == 0;
    if (wasIdle && !driver->setProperty(reportIntervalKey, activeReportInterval)) {
        return std::nullopt;
    }
    device->runLoop(runTime);
    const Decision result = samples.decision();
    // Another process that changed the interval meanwhile keeps its own.
    if (wasIdle && driver->property(reportIntervalKey).asNumber() == activeReportInterval) {
        driver->setProperty(reportIntervalKey, interval);
    }
    return result;
}

} // namespace velmora
