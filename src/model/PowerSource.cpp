#include "model/PowerSource.h"

#include "support/RawValues.h"

#include <QHashFunctions>
#include <QLocale>

#include <algorithm>
#include <array>

namespace velmora {
namespace {

struct KindName {
    PowerSource::Kind value;
    const char16_t* rawValue;
};

constexpr KindName kindNames[] = {
    {PowerSource::Kind::internalBattery, u"internalBattery"},
    {PowerSource::Kind::ups, u"ups"},
    {PowerSource::Kind::external, u"external"},
};

// The adapter with the swapped identifiers: what it reports, and what it really is.
constexpr std::int64_t swappedVendor = 0x1A29;
constexpr std::int64_t swappedProduct = 0x0100;
constexpr std::int64_t swappedRevision = 0x8326;
constexpr std::int64_t repairedVendor = 0x291A;
constexpr std::int64_t repairedProduct = 0x0001;
constexpr std::int64_t repairedRevision = 0x2683;
constexpr std::array<std::int64_t, 4> swappedAdapterMillivolts = {5000, 9000, 15000, 20000};

/// Names that portable batteries give themselves, in lower case.
constexpr const char16_t* portableBatteryNames[] = {u"power bank", u"powerbank", u"battery pack",
                                                    u"portable battery"};

bool hasPortableBatteryName(const PowerSource& source) {
    if (!source.name) {
        return false;
    }
    const QString name = QLocale().toLower(*source.name);
    return std::ranges::any_of(portableBatteryNames, [&](const char16_t* words) {
        return name.contains(QStringView(words));
    });
}

/// Without the revision to go by, only the reading itself can tell the adapter: it gives no name,
/// no battery and no dual role, and exactly its four voltages.
bool looksLikeSwappedAdapter(const PowerSource& source) {
    return !source.name && !source.hasBattery && !source.dualRole.value_or(false) &&
           std::ranges::equal(source.id.millivolts, swappedAdapterMillivolts);
}

void repairIdentity(PowerSource::ID& id) {
    id.vendor = repairedVendor;
    id.product = repairedProduct;
    id.adapterName.reset();
}

} // namespace

QString rawValue(PowerSource::Kind kind) {
    return rawValueIn(kindNames, kind);
}

std::optional<PowerSource::Kind> powerSourceKindFromRawValue(const QString& text) {
    return valueNamed(kindNames, text);
}

std::size_t qHash(const PowerSource::ID& id, std::size_t seed) {
    // An absent value hashes apart from every present one.
    const auto optionalHash = [](const auto& value) {
        return value ? ::qHash(*value) ^ 0x9E3779B9U : std::size_t(0);
    };
    return qHashMulti(
        seed, static_cast<int>(id.kind), optionalHash(id.vendor), optionalHash(id.product),
        qHashRange(id.millivolts.begin(), id.millivolts.end()), optionalHash(id.adapterName));
}

PowerSource::Classification PowerSource::automaticRole() const {
    switch (id.kind) {
    case Kind::internalBattery:
        return {PowerRole::battery, localized(UIString::internalBatteryReason)};
    case Kind::ups:
        return {PowerRole::powerBank, localized(UIString::backupSupplyReason)};
    case Kind::external:
        break;
    }
    if (hasBattery) {
        return {PowerRole::powerBank, localized(UIString::capacityReason)};
    }
    if (hasPortableBatteryName(*this)) {
        return {PowerRole::powerBank, localized(UIString::portableNameReason)};
    }
    if (unconstrained == false) {
        return {PowerRole::powerBank, localized(UIString::limitedSupplyReason)};
    }
    // A partner that can also take power is most likely a battery itself, though it says nothing.
    if (dualRole == true) {
        return {PowerRole::powerBank, std::nullopt};
    }
    return {PowerRole::wall, std::nullopt};
}

QString PowerSource::displayName() const {
    switch (id.kind) {
    case Kind::internalBattery:
        return localized(UIString::macBattery);
    case Kind::ups:
        return localized(UIString::backupSupply);
    case Kind::external:
        break;
    }
    if (name) {
        return *name;
    }
    return localized(id.millivolts.empty() ? UIString::externalPower : UIString::usbAdapter);
}

bool PowerSource::repairSwappedIdentifiers(const RevisionLookup& lookupRevision) {
    if (id.kind != Kind::external || id.vendor != swappedVendor || id.product != swappedProduct) {
        return false;
    }
    if (!deviceRevision && lookupRevision) {
        deviceRevision = lookupRevision(swappedVendor, swappedProduct);
    }
    if (deviceRevision) {
        // Another revision is another device that happens to report the same identifiers.
        if (*deviceRevision != swappedRevision) {
            return false;
        }
        deviceRevision = repairedRevision;
    } else if (!looksLikeSwappedAdapter(*this)) {
        return false;
    }
    repairIdentity(id);
    return true;
}

QString SavedPowerSource::displayName() const {
    return customName ? *customName : source.displayName();
}

} // namespace velmora
