#pragma once

#include "system/Bundle.h"

#include <QString>

#include <optional>
#include <span>

namespace velmora {

/// One acknowledgement of the About pane: software or data whose notice ships with the
/// application, in the bundle's "Licenses" folder.
struct SoftwareLicense {
    /// The identity, and the base name of the notice's text file.
    QString id;
    /// Shown in the list and in the sheet, as it stands.
    QString name;
    /// A licence name, or the localized hint that the notice says what applies.
    QString license;

    /// Every acknowledgement, in the order in which the About pane lists them; built once.
    static std::span<const SoftwareLicense> all();

    bool operator==(const SoftwareLicense&) const = default;
};

/// Where the notice of acknowledgement `id` lies in `bundle`.
QString licenseTextPath(const Bundle& bundle, const QString& id);
/// The whole notice as UTF-8 text; nothing when the file is missing, unreadable or not UTF-8.
std::optional<QString> loadLicenseText(const Bundle& bundle, const QString& id);

} // namespace velmora
