#include "settings/general/SoftwareLicense.h"

#include "model/UIString.h"
#include "support/Text.h"

#include <vector>

namespace velmora {

std::span<const SoftwareLicense> SoftwareLicense::all() {
    // The localized cells are looked up once, when the list is first needed.
    static const std::vector<SoftwareLicense> licenses{
        // The update framework that the Mac build loads when the bundle carries it.
        {.id = "Sparkle", .name = "Sparkle", .license = "MIT"},
        {.id = "Sidecar-Bridge",
         .name = "Sidecar bridge",
         .license = localized(UIString::sourceNotice)},
        {.id = "USB-IF",
         .name = "USB Implementers Forum",
         .license = localized(UIString::sourceNotice)},
        {.id = "USB-ID-Repository", .name = "USB ID Repository", .license = "BSD 3-Clause"},
        {.id = "FreeBSD-usbdevs", .name = "BSD usbdevs", .license = "BSD 2-Clause"},
        {.id = "USB-Products",
         .name = localized(UIString::usbProductSources),
         .license = localized(UIString::sourceNotice)},
    };
    return licenses;
}

QString licenseTextPath(const Bundle& bundle, const QString& id) {
    return bundle.resourcePath("Licenses/" + id + ".txt");
}

std::optional<QString> loadLicenseText(const Bundle& bundle, const QString& id) {
    const auto bytes = readFile(licenseTextPath(bundle, id));
    if (!bytes) {
        return std::nullopt;
    }
    return decodeUtf8(*bytes);
}

} // namespace velmora
