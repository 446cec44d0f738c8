// One known power source's box: what it tells of the source's USB identity and voltages, its
// icon, and when it explains its role and offers to forget it. The vendor and product names come
// from the tables that the build put into the bundle.

#include "settings/dimming/PowerSourceRow.h"

#include "harness/Testing.h"
#include "platform/USBNames.h"
#include "system/Bundle.h"
#include "ui/PopUpButton.h"
#include "ui/Symbols.h"
#include "ui/WrappedText.h"

#include <QLabel>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QToolButton>

namespace velmora {
namespace {

using Kind = PowerSource::Kind;

// The table object is built on the first call and then shared by every row. The tests take the
// expected names from the same object, so they hold for whatever wording the tables carry.
const USBNames& names() {
    static const USBNames bundled{Bundle(VELMORA_BUNDLE)};
    return bundled;
}

// A supply with std::nullopt for an ID stands for one that did not tell it. It is unconstrained
// and assigned to wall power, so its role needs no explanation in the row.
SavedPowerSource external(std::optional<std::int64_t> vendor, std::optional<std::int64_t> product,
                          std::vector<std::int64_t> millivolts = {}) {
    return {.source = {.id = {.kind = Kind::external,
                              .vendor = vendor,
                              .product = product,
                              .millivolts = std::move(millivolts)},
                       .unconstrained = true},
            .assignment = PowerRole::wall};
}

// Which parts of a row are on show. The five flags are compared as one value, so a failure prints
// the whole combination and not just the first part that differs.
struct Shown {
    bool vendor;
    bool separator;
    bool productID;
    bool productName;
    bool details;

    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Shown.
void PrintTo(const Shown& shown, std::ostream* stream) {
    *stream << "{vendor " << shown.vendor << ", separator " << shown.separator << ", productID "
            << shown.productID << ", productName " << shown.productName << ", details "
            << shown.details << "}";
}

// The rows are never put on screen, where isVisible() would be false for every part. isVisibleTo()
// tells whether a part would show if the row did.
Shown shownParts(const PowerSourceRow& row) {
    return {row.vendorLabel().isVisibleTo(&row), row.separatorLabel().isVisibleTo(&row),
            row.productIDLabel().isVisibleTo(&row), row.productNameLabel().isVisibleTo(&row),
            row.details().isVisibleTo(&row)};
}

// Only the getter of the role is filled in, which is enough to display a row; a test that picks a
// role or forgets a source has to supply the actions for it. The getter holds a copy of the
// assignment and does not depend on the lifetime of `entry`.
std::unique_ptr<PowerSourceRow> rowFor(const SavedPowerSource& entry, bool isCurrent = true) {
    return std::make_unique<PowerSourceRow>(
        entry, isCurrent, names(),
        PowerSourceRow::Actions{
            .role = {.get = [assignment = entry.assignment] { return assignment; }}});
}

TEST(PowerSourceRow, TellsTheUSBIdentityAsFarAsItIsKnown) {
    {
        // 1452 is 0x05AC. The label shows what the table makes of the vendor, while the accessible
        // description gives the ID in hexadecimal.
        const auto row = rowFor(external(1452, std::nullopt));
        EXPECT_EQ(shownParts(*row), (Shown{true, false, false, false, true}));
        EXPECT_EQ(row->vendorLabel().text(), names().describeVendor(1452));
        EXPECT_EQ(row->vendorLabel().accessibleDescription(),
                  localized(UIString::usbVendorID, {{"id", "0x05AC"}}));
    }
    {
        // The visible text has the product ID in decimal, 4776, and the accessible description the
        // same number in hexadecimal: 0x12A8 is 18 * 256 + 168.
        const auto row = rowFor(external(std::nullopt, 4776));
        EXPECT_EQ(shownParts(*row), (Shown{false, false, true, false, true}));
        EXPECT_EQ(row->productIDLabel().text(), localized(UIString::productID, {{"id", "4776"}}));
        EXPECT_EQ(row->productIDLabel().accessibleDescription(),
                  localized(UIString::usbProductID, {{"id", "0x12A8"}}));
    }
    {
        // A product that the list does not name.
        const auto row = rowFor(external(1452, 0x7111));
        // The separator stands between vendor and product ID, so it shows only when both do.
        // 0x7111 is the 28945 expected below.
        EXPECT_EQ(shownParts(*row), (Shown{true, true, true, false, true}));
        EXPECT_EQ(row->productIDLabel().text(), localized(UIString::productID, {{"id", "28945"}}));
    }
    {
        const auto row = rowFor(external(1452, 4776));
        // Once the product has a name, one label carries both name and number, and it replaces the
        // separator and the label with the bare ID.
        EXPECT_EQ(shownParts(*row), (Shown{true, false, false, true, true}));
        const auto name = names().productName(1452, 4776, std::nullopt);
        // Fatal, because the name is dereferenced right below.
        ASSERT_TRUE(name);
        EXPECT_EQ(row->productNameLabel().text(),
                  localized(UIString::productName, {{"product", *name}, {"id", "4776"}}));
        EXPECT_EQ(row->productNameLabel().accessibleDescription(),
                  localized(UIString::productNameHelp, {{"id", "0x12A8"}}));
    }
    {
        // Names are looked up only for an external supply.
        SavedPowerSource ups = external(1452, 4776);
        // The IDs are those of the named product above, so the kind alone accounts for the bare
        // product ID that comes back here.
        ups.source.id.kind = Kind::ups;
        const auto row = rowFor(ups);
        EXPECT_EQ(shownParts(*row), (Shown{true, true, true, false, true}));
    }
    {
        const auto row = rowFor(external(std::nullopt, std::nullopt));
        // With neither an ID nor a voltage there is nothing to tell, and the whole details part
        // goes away.
        EXPECT_EQ(shownParts(*row), (Shown{false, false, false, false, false}));
    }
}

TEST(PowerSourceRow, ListsTheVoltagesInVoltsAsTheLocaleWritesAList) {
    // Millivolts go in and volts come out, with decimals only where they are needed: 5000 gives 5
    // and 20500 gives 20.5. The commas and the "and" expect an English locale.
    EXPECT_EQ(PowerSourceRow::voltageList({5000, 9000, 15000, 20000}), "5, 9, 15, and 20");
    EXPECT_EQ(PowerSourceRow::voltageList({5000, 20500}), "5 and 20.5");
    // The ID is padded to four hexadecimal digits, and a longer one is not cut: 0x1A becomes
    // 0x001A and 0x12345 keeps its five digits.
    EXPECT_EQ(PowerSourceRow::hexID(0x1A), "0x001A");
    EXPECT_EQ(PowerSourceRow::hexID(0x12345), "0x12345");

    // Without any ID, the voltages alone have to bring the details part back.
    const auto row = rowFor(external(std::nullopt, std::nullopt, {5000, 9000}));
    EXPECT_TRUE(row->voltageLabel().isVisibleTo(row.get()));
    EXPECT_TRUE(row->details().isVisibleTo(row.get()));
    EXPECT_EQ(row->voltageLabel().text(), localized(UIString::voltage, {{"voltages", "5 and 9"}}));
}

TEST(PowerSourceRow, ShowsTheInternalBatteryAsTheMacAndEverySupplyAsABolt) {
    SavedPowerSource battery{.source = {.id = {.kind = Kind::internalBattery}}};
    // The row lives until the end of the full expression, so its icon can be read from the
    // temporary.
    EXPECT_EQ(rowFor(battery)->icon().name(), "laptopcomputer");
    SavedPowerSource ups{.source = {.id = {.kind = Kind::ups}}, .assignment = PowerRole::powerBank};
    EXPECT_EQ(rowFor(ups)->icon().name(), "bolt.fill");
    EXPECT_EQ(rowFor(external(1, 2))->icon().name(), "bolt.fill");
}

// The reason shows when the internal battery has its battery role, and the forget button when the
// source is not the current one. The line that holds them shows when at least one of them does:
// "current battery as wall" has neither and loses the line, "earlier adapter" keeps it for the
// button alone.
TEST(PowerSourceRow, ExplainsOnlyTheAutomaticRoleAndOffersToForgetOnlyAnEarlierSource) {
    const SavedPowerSource battery{.source = {.id = {.kind = Kind::internalBattery}},
                                   .assignment = PowerRole::battery};
    SavedPowerSource reassigned = battery;
    reassigned.assignment = PowerRole::wall;
    // An unconstrained supply becomes wall power and needs no reason.
    const SavedPowerSource adapter = external(1452, 0x7111);

    struct Case {
        const char* name;
        SavedPowerSource entry;
        bool isCurrent;
        bool line;
        bool reason;
        bool forget;
    };
    const Case cases[] = {
        {"current battery", battery, true, true, true, false},
        {"current battery as wall", reassigned, true, false, false, false},
        {"current adapter", adapter, true, false, false, false},
        {"earlier battery", battery, false, true, true, true},
        {"earlier battery as wall", reassigned, false, true, false, true},
        {"earlier adapter", adapter, false, true, false, true},
    };
    for (const Case& each : cases) {
        const auto row = rowFor(each.entry, each.isCurrent);
        EXPECT_EQ(row->reasonLine().isVisibleTo(row.get()), each.line) << each.name;
        EXPECT_EQ(row->reasonLabel().isVisibleTo(row.get()), each.reason) << each.name;
        EXPECT_EQ(row->forgetButton().isVisibleTo(row.get()), each.forget) << each.name;
        // The text matters only where the label is on show; the other cases leave it unchecked.
        if (each.reason) {
            EXPECT_EQ(row->reasonLabel().text(), localized(UIString::internalBatteryReason));
        }
    }
}

TEST(PowerSourceRow, ShowsANameFromOutsideAsPlainText) {
    SavedPowerSource entry = external(std::nullopt, std::nullopt);
    // The name is valid markup on purpose: read as rich text it would lose its tags and turn bold.
    entry.customName = "<b>A&B</b>";
    // Built as an earlier source, the kind of row that offers the forget button, whose name is
    // checked last.
    const auto row = rowFor(entry, false);
    EXPECT_EQ(row->nameLabel().text(), "<b>A&B</b>");
    EXPECT_EQ(row->renameButton().accessibleName(),
              localized(UIString::renameSourceLabel, {{"source", "<b>A&B</b>"}}));
    // What the tooltip shows, once its markup is read.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(row->renameButton().toolTip()).toPlainText(),
              localized(UIString::renameSourceLabel, {{"source", "<b>A&B</b>"}}));
    EXPECT_EQ(row->rolePicker().accessibleName(),
              localized(UIString::sourceModeLabel, {{"source", "<b>A&B</b>"}}));
    EXPECT_EQ(row->forgetButton().accessibleName(),
              localized(UIString::removeSourceHelp, {{"source", "<b>A&B</b>"}}));
}

} // namespace
} // namespace velmora
