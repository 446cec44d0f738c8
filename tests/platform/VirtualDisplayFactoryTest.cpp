/*
 * Checks the making of a virtual display through private Objective-C classes, using a simulated
 * runtime that records each message sent. Before anything is sent, the factory compares the
 * classes with the shape it expects; it then fills a descriptor, makes the display, applies
 * settings and reads the display ID. The tests look at both ends of that path: the values and
 * messages that reached the classes, and the displays that are online afterwards. Failures at
 * different stages must leave no virtual display behind.
 */
#include "platform/VirtualDisplayFactory.h"

#include "harness/Testing.h"
#include "system/simulated/SimulatedVirtualDisplays.h"

#include <functional>

namespace velmora {
namespace {

using Architecture = SimulatedVirtualDisplays::Architecture;
using Faults = SimulatedVirtualDisplays::Faults;
using Kind = SimulatedDisplay::Kind;

// The process name becomes the name of the display, and the bundle identifier decides its product
// ID.
const VirtualDisplayOwner owner{.processName = "Velmora",
                                .bundleIdentifier = "app.velmora.Velmora"};

/// A Mac mini, which has no display, with the private classes of either architecture.
struct Rig {
    // The body takes away display 1, so a test starts with none online.
    explicit Rig(Architecture architecture = Architecture::appleSilicon)
        : classes(runtime, displays, architecture) {
        displays.remove(1);
    }

    // Filters a fresh snapshot by kind and returns copies, so an earlier result does not change
    // when a display goes away.
    std::vector<SimulatedDisplay> virtualDisplays() const {
        std::vector<SimulatedDisplay> found;
        for (const SimulatedDisplay& display : displays.snapshot()) {
            if (display.kind == Kind::virtualDisplay) {
                found.push_back(display);
            }
        }
        return found;
    }

    // The simulated classes are constructed from the two members above them, so they have to be
    // declared last; they are then also destroyed first.
    SimulatedDisplays displays;
    SimulatedRuntime runtime;
    SimulatedVirtualDisplays classes;
};

TEST(VirtualDisplayFactory, MakesTheDisplayWithItsFixedPropertiesOnEitherArchitecture) {
    for (const Architecture architecture : {Architecture::intel, Architecture::appleSilicon}) {
        Rig rig(architecture);
        ASSERT_TRUE(virtualDisplayAPIAvailable(rig.runtime));
        // Since the check leaves the record empty, the message list compared further down belongs
        // to the creation alone.
        EXPECT_TRUE(rig.runtime.messages().isEmpty()) << "the check sends nothing";

        auto display = createVirtualDisplay(rig.runtime, owner);
        ASSERT_TRUE(display);
        // The ID is the key for looking up what the display was made with, and 0 stands for
        // failure, so the test can't go on without a valid one.
        ASSERT_NE(display->displayID, 0u);
        const auto made = rig.classes.madeWith(display->displayID);
        ASSERT_TRUE(made);
        const auto& descriptor = made->descriptor;
        EXPECT_EQ(descriptor.queue, rig.runtime.mainDispatchQueue());
        EXPECT_EQ(descriptor.name, "Velmora");
        EXPECT_EQ(descriptor.vendorID, 0x564Cu);
        EXPECT_EQ(descriptor.productID, 1u);
        EXPECT_EQ(descriptor.serialNum, 1u);
        // The pixel limits are twice the single mode in each direction, 2 × 1366 = 2732 and 2 ×
        // 1024 = 2048, which gives the HiDPI mode two pixels for each point.
        EXPECT_EQ(descriptor.maxPixelsWide, 2732u);
        EXPECT_EQ(descriptor.maxPixelsHigh, 2048u);
        EXPECT_EQ(descriptor.sizeInMillimeters, (Size{263.0, 197.0}));
        EXPECT_EQ(descriptor.whitePoint, (Point{0.3127, 0.329}));
        EXPECT_EQ(descriptor.redPrimary, (Point{0.64, 0.33}));
        EXPECT_EQ(descriptor.greenPrimary, (Point{0.3, 0.6}));
        EXPECT_EQ(descriptor.bluePrimary, (Point{0.15, 0.06}));
        EXPECT_EQ(made->settings.hiDPI, 1u);
        EXPECT_THAT(made->settings.modes,
                    testing::ElementsAre(SimulatedVirtualDisplays::Mode{1366, 1024, 60.0}));

        // The descriptor is complete before the display is made from it.
        EXPECT_EQ(rig.runtime.messages(),
                  (QStringList{
                      "-CGVirtualDisplayDescriptor init",
                      "-CGVirtualDisplayDescriptor setQueue:",
                      "-CGVirtualDisplayDescriptor setName:",
                      "-CGVirtualDisplayDescriptor setVendorID:",
                      "-CGVirtualDisplayDescriptor setProductID:",
                      "-CGVirtualDisplayDescriptor setSerialNum:",
                      "-CGVirtualDisplayDescriptor setMaxPixelsWide:",
                      "-CGVirtualDisplayDescriptor setMaxPixelsHigh:",
                      "-CGVirtualDisplayDescriptor setSizeInMillimeters:",
                      "-CGVirtualDisplayDescriptor setWhitePoint:",
                      "-CGVirtualDisplayDescriptor setRedPrimary:",
                      "-CGVirtualDisplayDescriptor setGreenPrimary:",
                      "-CGVirtualDisplayDescriptor setBluePrimary:",
                      "-CGVirtualDisplayMode initWithWidth:height:refreshRate:",
                      "-CGVirtualDisplaySettings init",
                      "-CGVirtualDisplaySettings setHiDPI:",
                      "-CGVirtualDisplaySettings setModes:",
                      "-CGVirtualDisplay initWithDescriptor:",
                      "-CGVirtualDisplay applySettings:",
                      "-CGVirtualDisplay displayID",
                  }));

        const auto online = rig.virtualDisplays();
        ASSERT_EQ(online.size(), 1u);
        EXPECT_EQ(online[0].id, display->displayID);
        EXPECT_EQ(online[0].name, "Velmora");
        // The frame is measured in points, so it matches the mode and not the pixel limits.
        EXPECT_EQ(online[0].frame.size(), (Size{1366, 1024}));

        // The returned object owns the display, and releasing it is what takes the display
        // offline.
        display.reset();
        EXPECT_TRUE(rig.virtualDisplays().empty()) << "it goes with its last reference";
    }
}

TEST(VirtualDisplayFactory, AClassOfAnotherShapeStopsItBeforeAnyMessage) {
    // Each change spoils one detail of classes that otherwise fit. An encoding begins with the
    // return type, so "i16@0:8" returns a signed integer where "I" would be an unsigned one. The
    // last case adds a trailing space and nothing else, which shows that encodings are compared as
    // whole strings.
    const std::pair<const char*, std::function<void(Rig&)>> changes[] = {
        {"a class missing", [](Rig& rig) { rig.runtime.removeClass("CGVirtualDisplayMode"); }},
        {"a setter missing",
         [](Rig& rig) {
             rig.runtime.removeInstanceMethod("CGVirtualDisplayDescriptor", "setSerialNum:");
         }},
        {"a signed display ID",
         [](Rig& rig) { rig.classes.reencode("CGVirtualDisplay", "displayID", "i16@0:8"); }},
        {"an integer for the boolean",
         [](Rig& rig) {
             rig.classes.reencode("CGVirtualDisplay", "applySettings:", "i24@0:8@16");
         }},
        {"an unreadable encoding",
         [](Rig& rig) {
             rig.runtime.addInstanceMethod("CGVirtualDisplayDescriptor",
                                           "setQueue:", {.encoding = std::nullopt});
         }},
        {"one character more",
         [](Rig& rig) {
             rig.classes.reencode("CGVirtualDisplayDescriptor", "sizeInMillimeters",
                                  "{CGSize=dd}16@0:8 ");
         }},
    };
    for (const auto& [name, change] : changes) {
        // A new rig for each change, so that a failure can come from that change alone.
        Rig rig;
        change(rig);
        EXPECT_FALSE(virtualDisplayAPIAvailable(rig.runtime)) << name;
        EXPECT_FALSE(createVirtualDisplay(rig.runtime, owner)) << name;
        // The refusal has to come before the first message, because a call through a mismatched
        // signature could misread its arguments or its result.
        EXPECT_TRUE(rig.runtime.messages().isEmpty()) << name;
        EXPECT_TRUE(rig.virtualDisplays().empty()) << name;
    }
}

TEST(VirtualDisplayFactory, ARefusalOrAnExceptionLeavesNoDisplay) {
    // The first two cases fail by their answer and the others by an exception at the named
    // selector. They are spread over the whole sequence: "setWhitePoint:" comes while the
    // descriptor is being filled, and "displayID" is the last message, sent when the display has
    // been made and its settings applied, so it has to be given up again.
    const std::pair<const char*, Faults> cases[] = {
        {"settings refused", {.refuseSettings = true}},
        {"display ID 0", {.zeroDisplayID = true}},
        {"raised in a setter", {.raiseIn = "setWhitePoint:"}},
        {"raised in an initialiser", {.raiseIn = "initWithWidth:height:refreshRate:"}},
        {"raised while applying", {.raiseIn = "applySettings:"}},
        {"raised reading the ID", {.raiseIn = "displayID"}},
    };
    for (const auto& [name, faults] : cases) {
        Rig rig;
        rig.classes.setFaults(faults);
        EXPECT_FALSE(createVirtualDisplay(rig.runtime, owner)) << name;
        EXPECT_TRUE(rig.virtualDisplays().empty()) << name;
    }
}

TEST(VirtualDisplayFactory, ADebugBuildMakesAnotherProduct) {
    // The ending ".debug" must match exactly: "debugging" merely begins the same way and gets 1,
    // as does an empty identifier.
    const std::pair<QString, std::uint32_t> cases[] = {
        {"app.velmora.Velmora", 1},
        {"app.velmora.Velmora.debug", 2},
        {"app.velmora.Velmora.debugging", 1},
        {"", 1},
    };
    for (const auto& [identifier, product] : cases) {
        Rig rig;
        const auto display = createVirtualDisplay(
            rig.runtime, {.processName = "Velmora", .bundleIdentifier = identifier});
        ASSERT_TRUE(display) << identifier.toStdString();
        EXPECT_EQ(rig.classes.madeWith(display->displayID)->descriptor.productID, product)
            << identifier.toStdString();
        // The product ID is checked a second time as the model number in the list of displays,
        // which is where code outside the factory would see it.
        EXPECT_EQ(rig.displays.modelNumber(display->displayID), product)
            << identifier.toStdString();
    }
}

TEST(VirtualDisplayFactory, AProtocolCheckNeedsAClassAndMethods) {
    Rig rig;
    // The check works on the class itself, so no display has to be made for it.
    const ObjectRef display = rig.runtime.findClass("CGVirtualDisplay");
    EXPECT_TRUE(classImplementsProtocol(rig.runtime, display, VLDisplay));
    // The class exists but lacks methods that the other protocol asks for.
    EXPECT_FALSE(classImplementsProtocol(rig.runtime, display, VLDisplayMode));
    EXPECT_FALSE(classImplementsProtocol(rig.runtime, nullptr, VLDisplay));
    // A protocol without methods is refused, although a plain loop over zero methods would find
    // nothing missing and accept it.
    EXPECT_FALSE(classImplementsProtocol(rig.runtime, display, {.name = "Empty", .methods = {}}));
}

} // namespace
} // namespace velmora
