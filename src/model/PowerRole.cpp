/*
 * Ties each power role to its stored text and to the key of its shown name through one table,
 * which the lookups in both directions share, so a role added to the enum also needs a row here.
 */
#include "model/PowerRole.h"

#include "support/RawValues.h"

namespace velmora {
namespace {

struct RoleNames {
    PowerRole value;
    const char16_t* rawValue;
    UIString title;
};

constexpr RoleNames roleNames[] = {
    {PowerRole::battery, u"battery", UIString::macBattery},
    {PowerRole::powerBank, u"powerBank", UIString::powerBank},
    {PowerRole::wall, u"wall", UIString::wallPower},
};

} // namespace

QString rawValue(PowerRole role) {
    return rawValueIn(roleNames, role);
}

std::optional<PowerRole> powerRoleFromRawValue(const QString& text) {
    return valueNamed(roleNames, text);
}

UIString titleKey(PowerRole role) {
    return entryFor(roleNames, role).title;
}

QString title(PowerRole role) {
    return localized(titleKey(role));
}

} // namespace velmora
