/*
 * Runs a PowerSourceMonitor against a simulated Mac whose battery properties sit in a simulated
 * registry and whose clock moves only when a test advances the loop. Reported sources go into a
 * vector, so the tests compare the whole sequence of reports. A reading first makes a source the
 * candidate, and a second reading one confirmationDelay later has to agree before the callback
 * runs. Tests therefore set the source, edit the registry where needed, start the monitor and then
 * advance the loop. The table-driven suites describe the expected result as a change to a baseline
 * source.
 */
#include "platform/PowerSourceMonitor.h"

#include "harness/Testing.h"
#include "model/UIString.h"
#include "support/MainLoop.h"
#include "system/simulated/SimulatedPower.h"
#include "system/simulated/SimulatedRegistry.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the namespace
// of PowerSource and outside the unnamed one below. An empty optional prints as "none", which
// keeps it apart from a zero or an empty string.
void PrintTo(const PowerSource& source, std::ostream* stream) {
    const auto optional = [](const auto& value) {
        return value ? testing::PrintToString(*value) : std::string("none");
    };
    *stream << "{kind " << rawValue(source.id.kind).toStdString() << ", vendor "
            << optional(source.id.vendor) << ", product " << optional(source.id.product)
            << ", millivolts " << testing::PrintToString(source.id.millivolts) << ", adapterName "
            << optional(source.id.adapterName) << ", name " << optional(source.name)
            << ", dualRole " << optional(source.dualRole) << ", unconstrained "
            << optional(source.unconstrained) << ", hasBattery " << source.hasBattery
            << ", revision " << optional(source.deviceRevision) << "}";
}

namespace {

using Source = SimulatedPower::Source;

// Only the kind is given, so a battery reading is expected to carry no IDs, voltages or name.
const PowerSource internalBattery = {.id = {.kind = PowerSource::Kind::internalBattery}};
const PowerSource ups = {.id = {.kind = PowerSource::Kind::ups}};

/// Apple's 96 W adapter as the simulated Mac describes it.
PowerSource appleAdapter() {
    // The baseline of the external readings. adapterName stays unset because vendor and product
    // already identify the adapter, and the name is only a detail beside them.
    return {.id = {.kind = PowerSource::Kind::external,
                   .vendor = 0x05AC,
                   .product = 0x7111,
                   .millivolts = {5000, 9000, 15000, 20500}},
            .name = "96W USB-C Power Adapter",
            .dualRole = false,
            .unconstrained = true};
}

// Has no name, and differs from the adapter in having a battery and in being able to both give and
// take power.
PowerSource powerBank() {
    return {.id = {.kind = PowerSource::Kind::external,
                   .vendor = 0x3A17,
                   .product = 0x0042,
                   .millivolts = {5000, 9000, 12000, 15000, 20000}},
            .dualRole = true,
            .unconstrained = false,
            .hasBattery = true};
}

/// What is left of the adapter when no port partner is used.
void withoutPartner(PowerSource& source) {
    // Vendor, product, dual role, unconstrained power and battery are read from the port partner,
    // so they go. The name and the voltages come from the adapter's own details and stay.
    source.id.vendor.reset();
    source.id.product.reset();
    // Without USB IDs the lower-case name becomes part of the identity: "96W USB-C Power Adapter"
    // gives "96w usb-c power adapter". The source must have a name here, as the optional is
    // dereferenced unchecked.
    source.id.adapterName = source.name->toLower();
    source.dualRole.reset();
    source.unconstrained.reset();
    source.hasBattery = false;
}

// Returns a copy that callers can edit and write back. The value must hold a dictionary, because
// the result of asDictionary is dereferenced without a check.
Value::Dictionary dictionary(const Value& value) {
    return *value.asDictionary();
}

using Edit = std::function<void(Value::Dictionary&)>;

// The edit works on a copy, so nothing changes in the battery until the last line stores it.
// "AdapterDetails" must already be a dictionary.
void editAdapter(Value::Dictionary& battery, const Edit& edit) {
    Value::Dictionary details = dictionary(battery["AdapterDetails"]);
    edit(details);
    battery["AdapterDetails"] = details;
}

/// Edits the entry of a port in "FedDetails" or "PortControllerInfo".
void editPort(Value::Dictionary& battery, const QString& key, std::size_t port, const Edit& edit) {
    // The list and its entry are both copies, so the changes are stored in two steps: the entry
    // into the list, then the list into the battery.
    Value::Array ports = *battery[key].asArray();
    Value::Dictionary entry = dictionary(ports.at(port));
    edit(entry);
    ports.at(port) = entry;
    battery[key] = ports;
}

// The simulated partner sits at port 0, and both lists describe a port at the same index. A case
// that edits the two lists therefore changes one and the same partner.
void editPartnerPort(Value::Dictionary& battery, const Edit& edit) {
    editPort(battery, "FedDetails", 0, edit);
}

void editPartnerController(Value::Dictionary& battery, const Edit& edit) {
    editPort(battery, "PortControllerInfo", 0, edit);
}

// Takes Values instead of integers so that a case can put numbers of different types into one
// menu. The current is the same in each entry, as the expectations cover the voltages alone.
Value voltageMenu(const std::vector<Value>& millivolts) {
    Value::Array menu;
    for (const Value& voltage : millivolts) {
        menu.emplace_back(Value::Dictionary{{"MaxVoltage", voltage}, {"MaxCurrent", 3000}});
    }
    return menu;
}

/// A partner's Power Delivery source capabilities, of which only the first counts.
Value capabilities(std::initializer_list<Value> each) {
    // Takes Values so that a case can place a string beside the numbers.
    return Value::Array(each);
}

// A fixed supply keeps its voltage in units of 50 mV from bit 10 upwards: 0x19000 >> 10 is 100,
// and 100 * 50 mV is 5000 mV. In the next constant 0x2D000 >> 10 is 180, which gives 9000 mV.
constexpr std::int64_t fixed5V = 0x19000;
constexpr std::int64_t fixed9V = 0x2D000;
// The top two bits tell the type of supply: 00 is fixed, 10 is variable. The constant needs the
// 64-bit type to stay positive, since bit 31 is the sign bit of a 32-bit integer.
constexpr std::int64_t variableSupply = 0x80000000;
// This flag and the next have their meaning only in the capability of a fixed supply. In that of a
// variable supply the same bits belong to the maximum voltage.
constexpr std::int64_t dualRoleBit = 1 << 29;
constexpr std::int64_t unconstrainedBit = 1 << 27;

// The order of the members matters. The simulated power is built from the loop and the registry,
// and the monitor from all three, so it comes last and is destroyed first, while everything that
// it and its callback refer to still exists.
class PowerSourceMonitorTest : public testing::Test {
protected:
    MainLoop loop{MainLoop::Clock::manual};
    SimulatedRegistry registry;
    SimulatedPower power{loop, registry, SimulatedPower::Model::macBook};
    std::vector<PowerSource> reported;
    // Constructed but not started, so a test can still choose the source, edit the registry or set
    // faults before the first reading.
    PowerSourceMonitor monitor{loop, power, registry,
                               [this](const PowerSource& source) { reported.push_back(source); }};

    // Takes the monitor through two readings, the one that finds the candidate and the one that
    // confirms it. A test that counts type queries starts from 2 after this call.
    void startAndConfirm() {
        monitor.start();
        loop.advance(PowerSourceMonitor::confirmationDelay);
    }

    // Edits a copy of the battery's properties and writes back each key that the copy holds. A key
    // that the edit erases would thus keep its old value in the registry, so cases set an empty
    // Value or one of another type instead.
    void editBattery(const Edit& edit) {
        const auto id = *power.batteryService();
        Value::Dictionary properties = registry.entry(id)->properties;
        edit(properties);
        for (const auto& [key, value] : properties) {
            registry.setProperty(id, key, value);
        }
    }

    // Sets only the given keys and leaves the partner's other properties alone, so a second call
    // can override part of the first. A partner must be attached, as its service is dereferenced
    // unchecked.
    void setPartner(const Value::Dictionary& properties) {
        for (const auto& [key, value] : properties) {
            registry.setProperty(*power.partnerService(), key, value);
        }
    }
};

TEST_F(PowerSourceMonitorTest, ReportsTheFirstSourceOnceItIsConfirmed) {
    monitor.start();
    // One millisecond short of the delay there must be no report. Together with the next step this
    // pins the moment of the report exactly.
    loop.advance(PowerSourceMonitor::confirmationDelay - 1ms);
    EXPECT_THAT(reported, testing::IsEmpty());

    loop.advance(1ms);
    EXPECT_THAT(reported, testing::ElementsAre(internalBattery));

    // Another minute with an unchanged source must not repeat the report.
    loop.advance(60s);
    EXPECT_THAT(reported, testing::ElementsAre(internalBattery));
}

// One simulated source with the reading expected from it and the role and reason that
// automaticRole should derive. An empty reason means that the classification must carry none.
struct KindCase {
    const char* name;
    Source source;
    PowerSource expected;
    PowerRole role;
    std::optional<UIString> reason;
};

// Without an overload for its type GoogleTest would print the parameter as raw bytes.
void PrintTo(const KindCase& kind, std::ostream* stream) {
    *stream << kind.name;
}

// The base fixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second testing::Test.
class PowerSourceKindTest : public PowerSourceMonitorTest,
                            public testing::WithParamInterface<KindCase> {};

TEST_P(PowerSourceKindTest, ReadsAndClassifiesTheSource) {
    // The source is chosen before the start, so it is the first one seen and the only one
    // reported.
    ASSERT_TRUE(power.setSource(GetParam().source));
    startAndConfirm();

    // An assertion instead of an expectation, because front() below needs an element.
    ASSERT_THAT(reported, testing::ElementsAre(GetParam().expected));
    const auto reason = GetParam().reason;
    EXPECT_EQ(reported.front().automaticRole(),
              (PowerSource::Classification{
                  GetParam().role, reason ? std::optional(localized(*reason)) : std::nullopt}));
}

// GoogleTest accepts only letters, digits and underscores in the generated names and requires them
// to be unique, so the name of a case must keep to that.
INSTANTIATE_TEST_SUITE_P(
    Sources, PowerSourceKindTest,
    testing::Values(
        KindCase{"Battery", Source::battery, internalBattery, PowerRole::battery,
                 UIString::internalBatteryReason},
        KindCase{"Wall", Source::wall, appleAdapter(), PowerRole::wall, std::nullopt},
        KindCase{"Bank", Source::bank, powerBank(), PowerRole::powerBank, UIString::capacityReason},
        KindCase{"UPS", Source::ups, ups, PowerRole::powerBank, UIString::backupSupplyReason}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds its own objects, as the fixture is tied to the MacBook model.
TEST(PowerSourceMonitorMacMini, ReadsTheBuiltInSupplyWithoutABattery) {
    MainLoop loop(MainLoop::Clock::manual);
    SimulatedRegistry registry;
    SimulatedPower power(loop, registry, SimulatedPower::Model::macMini);
    std::vector<PowerSource> reported;
    PowerSourceMonitor monitor(loop, power, registry,
                               [&](const PowerSource& source) { reported.push_back(source); });
    // This model has neither an internal battery nor a power bank as its source, and setSource
    // tells so by returning false. The supply it starts with stays in use.
    EXPECT_FALSE(power.setSource(Source::battery));
    EXPECT_FALSE(power.setSource(Source::bank));

    monitor.start();
    loop.advance(PowerSourceMonitor::confirmationDelay);
    ASSERT_TRUE(power.setSource(Source::ups));
    loop.advance(PowerSourceMonitor::confirmationDelay);

    // The built-in supply gives nothing but its kind. With no name to show, displayName falls back
    // to the general text for external power.
    const PowerSource builtIn = {.id = {.kind = PowerSource::Kind::external}};
    EXPECT_THAT(reported, testing::ElementsAre(builtIn, ups));
    EXPECT_EQ(reported.front().displayName(), localized(UIString::externalPower));
}

TEST_F(PowerSourceMonitorTest, ConfirmsAnAnnouncedChangeWithoutSamplingInBetween) {
    startAndConfirm();
    // The change comes shortly before the timer's tick, which must not sample either.
    loop.advance(PowerSourceMonitor::samplingInterval - 1s - loop.now());
    ASSERT_TRUE(power.setSource(Source::wall));
    power.announceChange();
    loop.settle();
    // Settling has let the announcement be handled, so this count already includes the reading
    // that made the adapter the candidate. The confirmation must add exactly one more, although
    // the sampling timer ticks in between.
    const int samples = power.typeQueries();

    loop.advance(PowerSourceMonitor::confirmationDelay - 1ms);
    EXPECT_EQ(power.typeQueries(), samples);
    EXPECT_THAT(reported, testing::ElementsAre(internalBattery));

    loop.advance(1ms);
    EXPECT_EQ(power.typeQueries(), samples + 1);
    EXPECT_THAT(reported, testing::ElementsAre(internalBattery, appleAdapter()));
}

// With D for the delay, the wall adapter becomes the candidate at 0 and the bank replaces it at 1
// s. The reading at D finds the bank, which then needs a full delay of its own and is reported at
// 2D, not at 1 s + D.
TEST_F(PowerSourceMonitorTest, ADifferentSourceAtConfirmationWaitsForItsOwn) {
    startAndConfirm();
    ASSERT_TRUE(power.setSource(Source::wall));
    loop.advance(1s);
    ASSERT_TRUE(power.setSource(Source::bank));

    // Reaches D, the moment at which the wall adapter would have been confirmed.
    loop.advance(PowerSourceMonitor::confirmationDelay - 1s);
    loop.advance(PowerSourceMonitor::confirmationDelay - 1ms);
    EXPECT_THAT(reported, testing::ElementsAre(internalBattery));

    loop.advance(1ms);
    EXPECT_THAT(reported, testing::ElementsAre(internalBattery, powerBank()));
}

TEST_F(PowerSourceMonitorTest, TheConfirmingReadingNeedsOnlyTheSameIdentity) {
    startAndConfirm();
    ASSERT_TRUE(power.setSource(Source::wall));
    // Lets the adapter become the candidate under its old name. Without this step the edit could
    // come before the first reading, and both readings would agree in any case.
    loop.settle();
    editBattery([](Value::Dictionary& battery) {
        editAdapter(battery,
                    [](Value::Dictionary& details) { details["Name"] = "Travel Adapter"; });
    });
    loop.advance(PowerSourceMonitor::confirmationDelay);

    // The name is not part of the identity, so the confirmation succeeds, and the report carries
    // the details of the later reading.
    PowerSource renamed = appleAdapter();
    renamed.name = "Travel Adapter";
    EXPECT_THAT(reported, testing::ElementsAre(internalBattery, renamed));
}

TEST_F(PowerSourceMonitorTest, AFlipBackBeforeConfirmationIsDropped) {
    startAndConfirm();
    ASSERT_TRUE(power.setSource(Source::wall));
    loop.advance(1s);
    ASSERT_TRUE(power.setSource(Source::battery));
    loop.advance(PowerSourceMonitor::confirmationDelay - 1s);

    // Only the repeating sampling timer is left. The reading at the confirmation matched the
    // current source, so the candidate was dropped without starting another delay.
    EXPECT_THAT(loop.pendingTimers(), testing::ElementsAre(PowerSourceMonitor::samplingInterval));
    loop.advance(60s);
    EXPECT_THAT(reported, testing::ElementsAre(internalBattery));
}

TEST_F(PowerSourceMonitorTest, NewDetailsOfTheSameSourceAreReportedAgain) {
    ASSERT_TRUE(power.setSource(Source::wall));
    startAndConfirm();
    // The edit goes straight into the registry and announces nothing. The identity stays the same,
    // yet the changed name has to lead to a second report after the usual confirmation.
    editBattery([](Value::Dictionary& battery) {
        editAdapter(battery,
                    [](Value::Dictionary& details) { details["Name"] = "Travel Adapter"; });
    });

    // Noticed by the timer alone.
    loop.advance(PowerSourceMonitor::samplingInterval + PowerSourceMonitor::confirmationDelay);

    PowerSource renamed = appleAdapter();
    renamed.name = "Travel Adapter";
    EXPECT_THAT(reported, testing::ElementsAre(appleAdapter(), renamed));
}

TEST_F(PowerSourceMonitorTest, AnUnreadableReadingClearsTheCandidateAndKeepsTheCurrentSource) {
    // Either the system gives no information at all, or it names a providing type that the monitor
    // doesn't know. Both must count as no reading.
    const PowerFaults faults[] = {{.noInformation = true}, {.providingType = "Off Line"}};
    for (const PowerFaults& fault : faults) {
        SCOPED_TRACE(fault.noInformation ? "no information" : "unknown type");
        // Hides the fixture's monitor, which is not started in this test. Each fault thus meets a
        // new monitor that has no current source yet.
        PowerSourceMonitor monitor(loop, power, registry,
                                   [&](const PowerSource& source) { reported.push_back(source); });
        // Removes the reports of the previous round, which would otherwise precede those compared
        // below.
        reported.clear();
        ASSERT_TRUE(power.setSource(Source::battery));
        monitor.start();
        loop.advance(PowerSourceMonitor::confirmationDelay);
        ASSERT_TRUE(power.setSource(Source::wall));
        loop.settle();

        // The fault comes while the adapter is a candidate but not yet confirmed. The minute that
        // follows must neither confirm it nor report anything in place of the battery.
        power.setFaults(fault);
        loop.advance(60s);
        EXPECT_THAT(reported, testing::ElementsAre(internalBattery));

        power.setFaults({});
        power.announceChange();
        // The earlier candidate is gone, so the adapter is found anew and goes through a whole
        // confirmation.
        loop.advance(PowerSourceMonitor::confirmationDelay);
        EXPECT_THAT(reported, testing::ElementsAre(internalBattery, appleAdapter()));
    }
}

TEST_F(PowerSourceMonitorTest, WithoutNotificationsTheTimerNoticesChanges) {
    // Set before the start, so that the monitor is refused when it asks for notifications and has
    // only its timer.
    power.setFaults({.refuseNotifications = true});
    startAndConfirm();
    ASSERT_TRUE(power.setSource(Source::wall));

    // Subtracting now() turns the step into a target time: the loop stops 1 ms before the first
    // tick, however long the confirmation took. The two queries are those of the start, so the new
    // source is still unnoticed.
    loop.advance(PowerSourceMonitor::samplingInterval - 1ms - loop.now());
    EXPECT_EQ(power.typeQueries(), 2);
    // The first millisecond brings the tick that finds the adapter, and the delay brings its
    // confirmation.
    loop.advance(1ms + PowerSourceMonitor::confirmationDelay);
    EXPECT_THAT(reported, testing::ElementsAre(internalBattery, appleAdapter()));
}

TEST_F(PowerSourceMonitorTest, StopEndsThePendingConfirmationAndTheWatch) {
    monitor.start();
    loop.settle();
    // Taken after the first reading, so any later query would show that the stopped monitor still
    // samples.
    const int samples = power.typeQueries();
    // An announcement already on its way to the main thread finds the watch gone.
    power.announceChange();
    monitor.stop();
    EXPECT_THAT(loop.pendingTimers(), testing::IsEmpty());

    ASSERT_TRUE(power.setSource(Source::wall));
    loop.advance(60s);
    EXPECT_EQ(power.typeQueries(), samples);
    EXPECT_THAT(reported, testing::IsEmpty());
}

TEST_F(PowerSourceMonitorTest, AMonitorDroppedWithoutStoppingLeavesNothingBehind) {
    // Held by pointer so that it can be destroyed in the middle of the test, with a confirmation
    // and an announcement outstanding. The fixture's own monitor is not started, so any timer left
    // over would belong to this one.
    auto dropped = std::make_unique<PowerSourceMonitor>(
        loop, power, registry, [this](const PowerSource& source) { reported.push_back(source); });
    dropped->start();
    power.announceChange();
    dropped.reset();

    EXPECT_THAT(loop.pendingTimers(), testing::IsEmpty());
    ASSERT_TRUE(power.setSource(Source::wall));
    loop.advance(60s);
    EXPECT_THAT(reported, testing::IsEmpty());
}

// The first function changes the battery's properties, the second changes appleAdapter() into the
// source that should be read from them. An empty second function means that the edit must make no
// difference.
struct ReadingCase {
    const char* name;
    Edit battery;
    std::function<void(PowerSource&)> expected;
};

void PrintTo(const ReadingCase& reading, std::ostream* stream) {
    *stream << reading.name;
}

class ExternalReadingTest : public PowerSourceMonitorTest,
                            public testing::WithParamInterface<ReadingCase> {};

TEST_P(ExternalReadingTest, ReadsWhatTheRegistryTells) {
    ASSERT_TRUE(power.setSource(Source::wall));
    // Edited before the start, so that both the first and the confirming reading see the changed
    // properties.
    editBattery(GetParam().battery);
    startAndConfirm();

    PowerSource expected = appleAdapter();
    GetParam().expected(expected);
    EXPECT_THAT(reported, testing::ElementsAre(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Details, ExternalReadingTest,
    testing::Values(
        ReadingCase{"GenericNameGivesWayToTheDescription",
                    [](auto& battery) {
                        // A generic name is passed over in favour of the description, and the
                        // spaces and the line break around that are trimmed.
                        editAdapter(battery, [](auto& details) {
                            details["Name"] = "PD CHARGER";
                            details["Description"] = "  Travel Adapter\n";
                        });
                    },
                    [](auto& source) { source.name = "Travel Adapter"; }},
        ReadingCase{"BlankNameIsSkipped",
                    [](auto& battery) {
                        // A name of nothing but spaces counts as missing, so the description is
                        // used here too.
                        editAdapter(battery, [](auto& details) {
                            details["Name"] = "   ";
                            details["Description"] = "Dock";
                        });
                    },
                    [](auto& source) { source.name = "Dock"; }},
        ReadingCase{"NameOfAnotherTypeIsNoName",
                    [](auto& battery) {
                        // The number is not turned into the text "96".
                        editAdapter(battery, [](auto& details) { details["Name"] = 96; });
                    },
                    [](auto& source) { source.name.reset(); }},
        ReadingCase{"VoltagesSortedWithoutDuplicatesOrZero",
                    [](auto& battery) {
                        // The menu comes out as 5000, 9000, 15000: sorted, with one 9000 and
                        // without the zero. 12e3 is a floating-point number and is left out
                        // although it is whole, while the other entries remain.
                        editAdapter(battery, [](auto& details) {
                            details["UsbHvcMenu"] = voltageMenu({15000, 9000, 9000, 0, 5000, 12e3});
                        });
                    },
                    [](auto& source) { source.id.millivolts = {5000, 9000, 15000}; }},
        ReadingCase{"MenuWithAnEntryOfAnotherType",
                    [](auto& battery) {
                        // An entry that is no dictionary spoils the whole menu, so even the valid
                        // 5000 is dropped. A voltage that can't be used costs only its own entry,
                        // as the case before shows.
                        editAdapter(battery, [](auto& details) {
                            details["UsbHvcMenu"] =
                                Value::Array{Value::Dictionary{{"MaxVoltage", 5000}}, "9000"};
                        });
                    },
                    [](auto& source) { source.id.millivolts.clear(); }},
        ReadingCase{"AdapterDetailsOfAnotherTypeComeFromThePowerSources",
                    [](auto& battery) { battery["AdapterDetails"] = "none"; }, [](auto&) {}},
        ReadingCase{"TwoConnectedPartnersGiveNone",
                    [](auto& battery) {
                        // A partner is put together from both lists, so port 0 is copied to port 1
                        // in each. With two partners nothing tells which one supplies the Mac, so
                        // neither is used.
                        for (const char* key : {"FedDetails", "PortControllerInfo"}) {
                            Value::Array ports = *battery[key].asArray();
                            ports.at(1) = ports.at(0);
                            battery[key] = ports;
                        }
                    },
                    withoutPartner},
        ReadingCase{"PortThatTheMacSuppliesIsNoPartner",
                    [](auto& battery) {
                        editPartnerPort(battery, [](auto& port) { port["FedPortPowerRole"] = 1; });
                    },
                    withoutPartner},
        ReadingCase{"PortWithoutPowerIsNoPartner",
                    [](auto& battery) {
                        editPartnerController(
                            battery, [](auto& port) { port["PortControllerMaxPower"] = 0; });
                    },
                    withoutPartner},
        ReadingCase{"ConnectedAsABooleanIsNoPartner",
                    [](auto& battery) {
                        // The flag counts only as a number, so true is not taken for 1.
                        editPartnerPort(battery,
                                        [](auto& port) { port["FedExternalConnected"] = true; });
                    },
                    withoutPartner},
        ReadingCase{"PortsOfAnotherTypeGiveNoPartner",
                    [](auto& battery) { battery["FedDetails"] = Value::Array{1, 2, 3}; },
                    withoutPartner},
        ReadingCase{"ChargeAloneTellsOfABattery",
                    [](auto& battery) {
                        // A capacity of 0 says nothing of a battery, but a state of charge is
                        // enough by itself.
                        editPartnerPort(battery, [](auto& port) {
                            port["FedDesignCapacity"] = 0;
                            port["FedStateOfCharge"] = 55;
                        });
                    },
                    [](auto& source) { source.hasBattery = true; }},
        ReadingCase{"CapacityOutOfRangeIsNoBattery",
                    [](auto& battery) {
                        // 65535 has all 16 bits set and is not taken as a capacity. The charge is
                        // emptied as well, as it could otherwise tell of a battery.
                        editPartnerPort(battery, [](auto& port) {
                            port["FedDesignCapacity"] = 65535;
                            port["FedStateOfCharge"] = Value();
                        });
                    },
                    [](auto&) {}},
        ReadingCase{"DualRoleFromTheCapability",
                    [](auto& battery) {
                        // With the port's own flag gone, the dual role is read from bit 29 of the
                        // first capability. Bit 27 is set too, so that unconstrained stays true
                        // and only one field changes.
                        editPartnerPort(battery,
                                        [](auto& port) { port["FedDualRolePower"] = Value(); });
                        editPartnerController(battery, [](auto& port) {
                            port["PortControllerPortPDO"] =
                                capabilities({fixed5V | dualRoleBit | unconstrainedBit});
                        });
                    },
                    [](auto& source) { source.dualRole = true; }},
        ReadingCase{"DualRoleFlagOverridesTheCapability",
                    [](auto& battery) {
                        // The port's flag wins over bit 29. The capability is still read for bit
                        // 27, which is missing here, so unconstrained becomes false and not
                        // unknown.
                        editPartnerPort(battery,
                                        [](auto& port) { port["FedDualRolePower"] = false; });
                        editPartnerController(battery, [](auto& port) {
                            port["PortControllerPortPDO"] = capabilities({fixed5V | dualRoleBit});
                        });
                    },
                    [](auto& source) { source.unconstrained = false; }},
        ReadingCase{"CapabilityOfAnotherVoltage",
                    [](auto& battery) {
                        // The flags are read only from a fixed supply of 5 V. At 9 V bit 27 is
                        // ignored and unconstrained is unknown, while the dual role still comes
                        // from the port's flag.
                        editPartnerController(battery, [](auto& port) {
                            port["PortControllerPortPDO"] =
                                capabilities({fixed9V | unconstrainedBit});
                        });
                    },
                    [](auto& source) { source.unconstrained.reset(); }},
        ReadingCase{"CapabilityOfAVariableSupply",
                    [](auto& battery) {
                        // The voltage bits match those of 5 V, so only the type in the top bits
                        // can rule this capability out.
                        editPartnerController(battery, [](auto& port) {
                            port["PortControllerPortPDO"] =
                                capabilities({variableSupply | fixed5V | unconstrainedBit});
                        });
                    },
                    [](auto& source) { source.unconstrained.reset(); }},
        ReadingCase{"CapabilitiesThatAreNotAllNumbers",
                    [](auto& battery) {
                        // Only the first capability is used, yet one entry that is no number makes
                        // the whole list unusable.
                        editPartnerController(battery, [](auto& port) {
                            port["PortControllerPortPDO"] =
                                capabilities({fixed5V | unconstrainedBit, "9V"});
                        });
                    },
                    [](auto& source) { source.unconstrained.reset(); }},
        ReadingCase{"AdapterWithoutUsbIDsIsToldByName",
                    [](auto& battery) {
                        // Both 0 and 0xFFFF stand for a missing ID. The partner itself is still
                        // used, so its dual role and unconstrained power remain.
                        editPartnerPort(battery, [](auto& port) {
                            port["FedVendorID"] = 0;
                            port["FedProductID"] = 0xFFFF;
                        });
                    },
                    [](auto& source) {
                        source.id.vendor.reset();
                        source.id.product.reset();
                        source.id.adapterName = "96w usb-c power adapter";
                    }},
        ReadingCase{"AdapterWithAVendorIDIsNotToldByName",
                    [](auto& battery) {
                        // The string is not read as a number. The vendor alone is enough to keep
                        // the name out of the identity.
                        editPartnerPort(battery, [](auto& port) { port["FedProductID"] = "7111"; });
                    },
                    [](auto& source) { source.id.product.reset(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The adapter that reports its vendor and product IDs with their bytes swapped.
constexpr std::int64_t swappedVendor = 0x1A29;
constexpr std::int64_t swappedProduct = 0x0100;

struct RepairCase {
    const char* name;
    /// The partner's own service; its IDs are the adapter's unless given here.
    Value::Dictionary partner;
    // Runs after the test has replaced the adapter's details, so it changes the generic
    // description and the four voltages set there.
    Edit adapter;
    std::function<void(PowerSource&)> expected;
};

void PrintTo(const RepairCase& repair, std::ostream* stream) {
    *stream << repair.name;
}

class IdentityRepairTest : public PowerSourceMonitorTest,
                           public testing::WithParamInterface<RepairCase> {};

TEST_P(IdentityRepairTest, LooksTheRevisionUpInTheRegistry) {
    ASSERT_TRUE(power.setSource(Source::wall));
    const Edit& editDetails = GetParam().adapter;
    editBattery([&](Value::Dictionary& battery) {
        editAdapter(battery, [&](Value::Dictionary& details) {
            // Replaces all the details, so the simulated adapter's real name is gone. A generic
            // description and exactly these voltages are what lets the IDs be repaired even
            // without a revision.
            details = {{"Description", "pd charger"},
                       {"UsbHvcMenu", voltageMenu({5000, 9000, 15000, 20000})}};
            editDetails(details);
        });
        editPartnerPort(battery, [](Value::Dictionary& port) {
            port["FedVendorID"] = swappedVendor;
            port["FedProductID"] = swappedProduct;
        });
    });
    // First gives the partner's service the same swapped IDs as the port, so that the lookup finds
    // it. The case's own properties follow and may override them; in the other order they would be
    // lost.
    setPartner({{"Vendor ID", swappedVendor}, {"Product ID", swappedProduct}});
    setPartner(GetParam().partner);
    startAndConfirm();

    // The source as it is read without any repair. It has no name, since the description is a
    // generic one.
    PowerSource expected = {.id = {.kind = PowerSource::Kind::external,
                                   .vendor = swappedVendor,
                                   .product = swappedProduct,
                                   .millivolts = {5000, 9000, 15000, 20000}},
                            .dualRole = false,
                            .unconstrained = true};
    GetParam().expected(expected);
    EXPECT_THAT(reported, testing::ElementsAre(expected));
}

// The IDs with their two bytes exchanged: 0x1A29 becomes 0x291A, and 0x0100 becomes 0x0001.
void repaired(PowerSource& source) {
    source.id.vendor = 0x291A;
    source.id.product = 0x0001;
}

// A revision that is found decides alone: 0x8326 means a repair, 0x0105 leaves the IDs as they
// are. When none is found, the IDs are repaired only if the adapter has no name of its own and
// offers exactly 5, 9, 15 and 20 V.
INSTANTIATE_TEST_SUITE_P(
    Lookups, IdentityRepairTest,
    testing::Values(
        RepairCase{"SwappedRevision",
                   {{"Metadata", Value::Dictionary{{"bcdDevice", 0x8326}}}},
                   [](auto&) {},
                   [](auto& source) {
                       repaired(source);
                       // The revision is swapped like the IDs: 0x8326 is reported as 0x2683.
                       source.deviceRevision = 0x2683;
                   }},
        RepairCase{"AnotherRevisionIsAnotherDevice",
                   {{"Metadata", Value::Dictionary{{"bcdDevice", 0x0105}}}},
                   [](auto&) {},
                   [](auto& source) { source.deviceRevision = 0x0105; }},
        RepairCase{"NoPartnerWithTheseIDs",
                   {{"Vendor ID", 0x05AC}, {"Product ID", 0x7111}},
                   [](auto&) {},
                   repaired},
        RepairCase{"MetadataOfAnotherType", {{"Metadata", "none"}}, [](auto&) {}, repaired},
        RepairCase{"NotFoundAndNamed",
                   {{"Vendor ID", 0x05AC}},
                   [](auto& details) { details["Name"] = "Nano Charger"; },
                   [](auto& source) { source.name = "Nano Charger"; }},
        RepairCase{"NotFoundWithOtherVoltages",
                   {{"Vendor ID", 0x05AC}},
                   [](auto& details) { details["UsbHvcMenu"] = voltageMenu({5000, 9000, 15000}); },
                   [](auto& source) { source.id.millivolts = {5000, 9000, 15000}; }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
