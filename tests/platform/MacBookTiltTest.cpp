/*
 * Checks how accelerometer reports become a decision between tilted, flat and undecided, and how
 * the device is borrowed and given back on the way. A simulated registry and HID layer supply the
 * reports and record the calls made on them. A reading is started with the previous decision and a
 * callback, and its answer arrives once the main loop has settled. Tables of cases cover
 * availability, steady angles, lists of reports and failures, while single tests follow the report
 * interval, a silent sensor and the destruction of the sensor during readings.
 */
#include "platform/MacBookTilt.h"

#include "harness/Testing.h"
#include "support/MainLoop.h"
#include "system/simulated/SimulatedHid.h"
#include "system/simulated/SimulatedRegistry.h"

#include <QCoreApplication>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

namespace velmora {
namespace {

using Decision = MacBookTilt::Decision;
using Report = SimulatedHid::Report;
using Setup = std::function<void(SimulatedRegistry&, SimulatedHid&)>;

// Flat holds the value false, while undecided holds no value. Compare with these constants: a
// Decision used directly as a condition only tells whether there is a value, so flat would pass as
// true.
constexpr Decision tilted = true;
constexpr Decision flat = false;
constexpr Decision undecided = std::nullopt;

/// Reports of a Mac at rest at these angles.
std::vector<Report> atAngles(const std::vector<double>& degrees) {
    std::vector<Report> reports;
    for (const double angle : degrees) {
        reports.push_back({.bytes = SimulatedHid::tiltReport(angle)});
    }
    return reports;
}

/// `count` angles evenly from `first` to `last`.
std::vector<double> spread(double first, double last, int count) {
    std::vector<double> angles;
    for (int index = 0; index < count; ++index) {
        // Both ends are included: spread(12.5, 15, 3) gives 12.5, 13.75 and 15. The count must be
        // at least 2, because the distance is divided by count - 1.
        angles.push_back(first + (last - first) * index / (count - 1));
    }
    return angles;
}

// Takes the first list by value and appends to that copy, so the caller's list stays as it was.
std::vector<Report> joined(std::vector<Report> first, const std::vector<Report>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

/// Takes one reading and gives its answer, which must come once, on the main thread.
Decision read(MainLoop& loop, MacBookTilt& tilt, Decision previous) {
    std::vector<Decision> answers;
    tilt.reader(previous, [&answers](Decision answer) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        answers.push_back(answer);
    });
    // The callback writes to a local vector by reference, so the answer has to arrive here, before
    // the function returns.
    loop.settle();
    EXPECT_EQ(answers.size(), 1U);
    // The check above does not stop the function, and front() on an empty vector is undefined. A
    // missing answer is therefore returned as undecided, with the failure already recorded.
    return answers.empty() ? undecided : answers.front();
}

class MacBookTiltTest : public testing::Test {
protected:
    // The order of declaration matters: each member is built from those above it, and the sensor
    // is destroyed first, while the loop, registry and device it uses still exist.
    MainLoop loop{MainLoop::Clock::manual};
    SimulatedRegistry registry;
    SimulatedHid hid{loop, registry, SimulatedHid::Model::macBook};
    MacBookTilt tilt{loop, registry, hid};

    // The namespace is spelled out because this member hides the free function of the same name.
    Decision read(Decision previous = undecided) { return velmora::read(loop, tilt, previous); }

    Value interval() const {
        const auto driver = registry.entry(*hid.driverService());
        // Gives an absent Value once the driver's entry is gone.
        return driver ? driver->properties.at("ReportInterval") : Value();
    }

    void setInterval(const Value& value) {
        registry.setProperty(*hid.driverService(), "ReportInterval", value);
    }
};

struct AvailabilityCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within the table.
    const char* name;
    SimulatedHid::Model model;
    Setup setup;
    bool available;
};

// GoogleTest finds this overload through the namespace of the type and prints the name in its
// messages; without it a struct like this is shown as raw bytes.
void PrintTo(const AvailabilityCase& availability, std::ostream* stream) {
    *stream << availability.name;
}

class MacBookTiltAvailabilityTest : public testing::TestWithParam<AvailabilityCase> {};

TEST_P(MacBookTiltAvailabilityTest, FindsTheAccelerometerByItsProduct) {
    MainLoop loop(MainLoop::Clock::manual);
    SimulatedRegistry registry;
    SimulatedHid hid(loop, registry, GetParam().model);
    // Runs before the sensor is built, so the sensor meets the altered machine from the start.
    GetParam().setup(registry, hid);
    MacBookTilt tilt(loop, registry, hid);

    EXPECT_EQ(tilt.isAvailable(), GetParam().available);
    if (!GetParam().available) {
        // A reading without a sensor must still answer, and must not repeat the previous decision.
        // It also has to leave the device layer untouched.
        EXPECT_EQ(read(loop, tilt, tilted), undecided);
        EXPECT_THAT(hid.calls(), testing::IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Macs, MacBookTiltAvailabilityTest,
    testing::Values(
        AvailabilityCase{"MacBook", SimulatedHid::Model::macBook, [](auto&, auto&) {}, true},
        AvailabilityCase{"MacMini", SimulatedHid::Model::macMini, [](auto&, auto&) {}, false},
        AvailabilityCase{"ProductOfAnotherType", SimulatedHid::Model::macBook,
                         [](SimulatedRegistry& registry, SimulatedHid& hid) {
                             // Only the type of the property changes here: a byte array must not
                             // be accepted as the product's name.
                             registry.setProperty(*hid.deviceService(), "Product",
                                                  QByteArray("accel"));
                         },
                         false},
        AvailabilityCase{"ServicesUnreadable", SimulatedHid::Model::macBook,
                         [](SimulatedRegistry& registry, SimulatedHid&) {
                             registry.setFaults({.refuseServices = true});
                         },
                         false}),
    [](const auto& info) { return std::string(info.param.name); });

struct SteadyCase {
    const char* name;
    double degrees;
    Decision previous;
    Decision expected;
    /// A report every 20 ms: 30 fill the whole reading, and 12 are enough for any answer.
    int reportsUsed;
};

void PrintTo(const SteadyCase& steady, std::ostream* stream) {
    *stream << steady.name;
}

// Adds only the parameter interface, because TestWithParam would bring in a second testing::Test
// base beside the one from the fixture.
class MacBookTiltSteadyTest : public MacBookTiltTest,
                              public testing::WithParamInterface<SteadyCase> {};

TEST_P(MacBookTiltSteadyTest, DecidesFromAMacAtRest) {
    hid.setTilt(GetParam().degrees);

    EXPECT_EQ(read(GetParam().previous), GetParam().expected);
    // Shows when the reading stopped and not only what it answered. At 20 ms a report, a
    // confirmation after 3 takes 60 ms and a decision after 12 takes 240 ms.
    EXPECT_EQ(hid.reportsDelivered(), GetParam().reportsUsed);
}

// Three reports suffice when they agree with the previous decision; a first decision or a change
// takes 12. At 10 degrees the reading gives up after 12, but at 70 degrees the reports do not
// count as rest, so it runs through all 30.
INSTANTIATE_TEST_SUITE_P(Angles, MacBookTiltSteadyTest,
                         testing::Values(SteadyCase{"TiltedAtFirst", 14, undecided, tilted, 12},
                                         SteadyCase{"FlatAtFirst", 3, undecided, flat, 12},
                                         SteadyCase{"InTheDeadBand", 10, undecided, undecided, 12},
                                         SteadyCase{"UprightIsNoRest", 70, undecided, undecided,
                                                    30},
                                         SteadyCase{"TiltedConfirmed", 14, tilted, tilted, 3},
                                         SteadyCase{"FlatConfirmed", 3, flat, flat, 3},
                                         SteadyCase{"ChangeToFlat", 3, tilted, flat, 12},
                                         SteadyCase{"ChangeToTilted", 14, flat, tilted, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SamplesCase {
    const char* name;
    std::vector<Report> reports;
    Decision previous;
    Decision expected;
};

void PrintTo(const SamplesCase& samples, std::ostream* stream) {
    *stream << samples.name;
}

class MacBookTiltSamplesTest : public MacBookTiltTest,
                               public testing::WithParamInterface<SamplesCase> {};

TEST_P(MacBookTiltSamplesTest, Decides) {
    hid.setReports(GetParam().reports);

    EXPECT_EQ(read(GetParam().previous), GetParam().expected);
}

// Drops the last byte, so the report has the wrong length although the rest of it is good.
Report cutShort(double degrees) {
    return {.bytes = SimulatedHid::tiltReport(degrees).chopped(1)};
}

Report failed(double degrees) {
    // The literal is above the range of a signed 32-bit integer, so the cast is needed; it gives
    // -536870212.
    constexpr std::int32_t ioError = static_cast<std::int32_t>(0xE00002BC);
    // The bytes are complete, so only the result tells that this report must be ignored.
    return {.bytes = SimulatedHid::tiltReport(degrees), .result = ioError};
}

// Angles that lie 2.9 degrees apart, as from 12.1 to 15, still decide, while 3.5 degrees, as from
// 12.5 to 16, are too scattered. Three samples can confirm the previous decision but not overturn
// it: 4, 5 and 6 after tilted give undecided. Rejected reports do not count as samples, so 11 good
// ones with three malformed ones remain one short of 12. In the last row the bad reports claim 1
// degree; if they counted, they would scatter the 13, 13 and 14 that confirm tilted.
INSTANTIATE_TEST_SUITE_P(
    Reports, MacBookTiltSamplesTest,
    testing::Values(
        SamplesCase{"TwelveTilted", atAngles(spread(12.1, 15, 12)), undecided, tilted},
        SamplesCase{"TwelveFlat", atAngles(spread(5, 7.9, 12)), undecided, flat},
        SamplesCase{"TwelveBetween", atAngles(spread(9, 11, 12)), undecided, undecided},
        SamplesCase{"TwelveScattered", atAngles(spread(12.5, 16, 12)), undecided, undecided},
        SamplesCase{"FlatButScattered", atAngles(spread(0, 4, 12)), undecided, undecided},
        SamplesCase{"ThreeConfirmTilted", atAngles(spread(12.5, 15, 3)), tilted, tilted},
        SamplesCase{"ThreeWithoutPrevious", atAngles(spread(12.5, 15, 3)), undecided, undecided},
        SamplesCase{"ThreeScattered", atAngles({12.5, 14, 16}), tilted, undecided},
        SamplesCase{"ThreeAgainstPrevious", atAngles(spread(4, 6, 3)), tilted, undecided},
        SamplesCase{"TwoAreTooFew", atAngles({13, 14}), tilted, undecided},
        // Had it read on, the flat samples would have scattered the angles.
        SamplesCase{"ConfirmedEarly",
                    joined(atAngles(spread(12.5, 15, 3)), atAngles(spread(0, 2, 9))), tilted,
                    tilted},
        SamplesCase{"MovedMacRejected",
                    joined(atAngles({13, 14}), {{.bytes = SimulatedHid::tiltReport(13, 1.09)},
                                                {.bytes = SimulatedHid::tiltReport(13, 0.91)},
                                                {.bytes = SimulatedHid::report(0, 0, 0)}}),
                    tilted, undecided},
        SamplesCase{
            "MalformedReportsIgnored",
            joined(atAngles(spread(12.5, 15, 11)), {cutShort(13), failed(13), {.bytes = {}}}),
            undecided, undecided},
        SamplesCase{"MalformedAmongGoodOnes",
                    joined(atAngles({13}), joined({cutShort(1), failed(1)}, atAngles({13, 14}))),
                    tilted, tilted}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MacBookTiltTest, RaisesAnIdleIntervalForTheReadingAndRestoresIt) {
    hid.setTilt(14);

    EXPECT_EQ(read(), tilted);
    // The interval is raised to 20000 only after scheduling. The stop appears because the reports
    // settle the answer before the 600 ms are over.
    EXPECT_THAT(hid.calls(), testing::ElementsAre("create", "open", "schedule 22",
                                                  "run 600 ms at interval 20000 on MacBookTilt",
                                                  "stop", "unschedule", "close"));
    // The raised interval must not outlast the reading, so the idle value 0 is back.
    EXPECT_EQ(interval(), Value(0));
}

TEST_F(MacBookTiltTest, LeavesAnIntervalThatOthersSet) {
    hid.setTilt(14);
    // An interval that is not 0 is in use by someone else: the reading runs at 10000 and leaves it
    // in place.
    setInterval(10000);
    EXPECT_EQ(read(), tilted);
    EXPECT_THAT(hid.calls(), testing::Contains("run 600 ms at interval 10000 on MacBookTilt"));
    EXPECT_EQ(interval(), Value(10000));

    // Back to idle, so that the next reading raises the interval itself and would have something
    // to restore.
    setInterval(0);
    hid.setFaults({.intervalSetDuringReading = 5000});
    EXPECT_EQ(read(), tilted);
    // Another user set 5000 while the reading ran. Putting back the 0 from before would undo that
    // change.
    EXPECT_EQ(interval(), Value(5000));
}

TEST_F(MacBookTiltTest, ASilentSensorGivesUndecidedAfterItsTime) {
    hid.setReports({});

    EXPECT_EQ(read(tilted), undecided);
    // The main loop's manual clock has not moved, so the 600 ms were not spent waiting on that
    // loop.
    EXPECT_EQ(loop.now(), 0ms);
    // There is no stop this time: nothing ended the run early, and the device is still unscheduled
    // and closed.
    EXPECT_THAT(hid.calls(), testing::ElementsAre("create", "open", "schedule 22",
                                                  "run 600 ms at interval 20000 on MacBookTilt",
                                                  "unschedule", "close"));
    EXPECT_EQ(interval(), Value(0));
}

struct FailureCase {
    const char* name;
    Setup setup;
    // The complete list in order, so a release step that is left out or made without its
    // counterpart fails the case.
    std::vector<QString> calls;
};

void PrintTo(const FailureCase& failure, std::ostream* stream) {
    *stream << failure.name;
}

class MacBookTiltFailureTest : public MacBookTiltTest,
                               public testing::WithParamInterface<FailureCase> {};

TEST_P(MacBookTiltFailureTest, GivesUndecidedAndReleasesTheDevice) {
    hid.setTilt(14);
    GetParam().setup(registry, hid);

    // The previous decision is tilted and the Mac is tilted too, so an answer of undecided can
    // only come from the failure.
    EXPECT_EQ(read(tilted), undecided);
    EXPECT_THAT(hid.calls(), testing::ElementsAreArray(GetParam().calls));
    // Some cases remove the driver, and then there is no interval left to look at.
    if (registry.entry(*hid.driverService())) {
        EXPECT_NE(interval(), Value(20000));
    }
}

// The rows follow the steps of a reading, each failing one step later or at another condition.
// What was acquired is released in reverse: a device that did not open is not closed, and
// unschedule follows only a schedule that succeeded.
INSTANTIATE_TEST_SUITE_P(
    Failures, MacBookTiltFailureTest,
    testing::Values(
        FailureCase{"NoDevice",
                    [](auto&, SimulatedHid& hid) { hid.setFaults({.refuseDevice = true}); },
                    {}},
        FailureCase{"DeviceDoesNotOpen",
                    [](auto&, SimulatedHid& hid) { hid.setFaults({.refuseOpen = true}); },
                    {"create"}},
        FailureCase{"NoDriver",
                    [](SimulatedRegistry& registry, SimulatedHid& hid) {
                        // The device still opens without its driver, so it has to be closed again.
                        registry.remove(*hid.driverService());
                    },
                    {"create", "open", "close"}},
        FailureCase{"IntervalOfAnotherType",
                    [](SimulatedRegistry& registry, SimulatedHid& hid) {
                        // The digits are those a reading would set, but as text. The reading must
                        // give up and not take them for a number.
                        registry.setProperty(*hid.driverService(), "ReportInterval", "20000");
                    },
                    {"create", "open", "close"}},
        FailureCase{"NoRunLoop",
                    [](auto&, SimulatedHid& hid) { hid.setFaults({.refuseSchedule = true}); },
                    {"create", "open", "close"}},
        FailureCase{"IntervalCannotBeSet",
                    [](auto&, SimulatedHid& hid) { hid.setFaults({.driverVanishes = true}); },
                    {"create", "open", "schedule 22", "unschedule", "close"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MacBookTiltLifetime, ReadingsUnderWayFinishWhenTheSensorGoes) {
    MainLoop loop(MainLoop::Clock::manual);
    SimulatedRegistry registry;
    SimulatedHid hid(loop, registry, SimulatedHid::Model::macBook);
    auto tilt = std::make_unique<MacBookTilt>(loop, registry, hid);
    hid.setTilt(14);
    std::vector<Decision> answers;
    tilt->reader(undecided, [&answers](Decision answer) { answers.push_back(answer); });
    // Two readings are started, so that the checks below can tell whether destruction deals with
    // both or just one.
    tilt->reader(tilted, [&answers](Decision answer) { answers.push_back(answer); });

    // Destruction has to wait for both readings: right after it, before the loop runs again, both
    // devices are closed and the interval is back at 0.
    tilt.reset();

    EXPECT_EQ(hid.calls().count("close"), 2);
    EXPECT_EQ(registry.entry(*hid.driverService())->properties.at("ReportInterval"), Value(0));
    // The answers are delivered by the main loop, so they arrive after the sensor is gone. The
    // callbacks must therefore not depend on it.
    loop.settle();
    EXPECT_THAT(answers, testing::ElementsAre(tilted, tilted));
}

} // namespace
} // namespace velmora
