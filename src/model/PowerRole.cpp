#include "model/PowerRole.h"

#include <algorithm>

namespace velmora {
namespace {

struct RoleNames {
    PowerRole role;
    const char16_t* rawValue;
    UIString title;
};

constexpr RoleNames roleNames[] = {
    {PowerRole::battery, u"battery", UIString::macBattery},
    {PowerRole::powerBank, u"powerBank", UIString::powerBank},
    {PowerRole::wall, u"wall", UIString::wallPower},
};

const RoleNames& namesOf(PowerRole role) {
    return *std::ranges::find(roleNames, role, &RoleNames::role);
}

} // namespace

QString rawValue(PowerRole role) {
    return QString::fromUtf16(namesOf(role).rawValue);
}

std::optional<PowerRole> powerRoleFromRawValue(const QString& text) {
    const auto found = std::ranges::find_if(
        roleNames, [&](const RoleNames& names) { return text == QStringView(names.rawValue); });
    return found == std::end(roleNames) ? std::nullopt : std::optional(found->role);
}

UIString titleKey(PowerRole role) {
    return namesOf(role).title;
}

QString title(PowerRole role) {
    return localized(titleKey(role));
}

} // namespace velmora
