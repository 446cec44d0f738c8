/*
 * Keeps the chosen visibility in memory and in the settings storage, and tells listeners when it
 * changes. One table ties each choice to its stored text and its title, and the conversions in
 * both directions search it.
 */
#include "model/MenuBarSettings.h"

#include "model/UIString.h"
#include "support/RawValues.h"

namespace velmora {
namespace {

using Visibility = MenuBarSettings::Visibility;

struct VisibilityNames {
    Visibility value;
    const char16_t* rawValue;
    UIString title;
};

// The raw values are what the settings storage holds, so changing one makes a choice stored
// earlier read as `always`.
constexpr VisibilityNames visibilityNames[] = {
    {Visibility::always, u"always", UIString::always},
    {Visibility::whenDetected, u"whenDetected", UIString::whenDetected},
    {Visibility::whenConnected, u"whenConnected", UIString::whenConnected},
    {Visibility::never, u"never", UIString::never},
};

Visibility storedVisibility(const SettingsStorage& defaults) {
    const std::optional<QString> stored = defaults.object(MenuBarSettings::key).asString();
    if (!stored) {
        return Visibility::always;
    }
    return visibilityFromRawValue(*stored).value_or(Visibility::always);
}

} // namespace

MenuBarSettings::MenuBarSettings(SettingsStorage& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults), visibility_(storedVisibility(defaults)) {}

void MenuBarSettings::setVisibility(Visibility visibility) {
    if (visibility == visibility_) {
        return;
    }
    // Memory and storage are both updated before anyone is told, so a listener that reads either
    // one sees the new choice. The signal goes out before `onChange` runs.
    visibility_ = visibility;
    defaults_.set(rawValue(visibility), key);
    emit visibilityChanged();
    if (onChange) {
        onChange();
    }
}

QString rawValue(Visibility visibility) {
    return rawValueIn(visibilityNames, visibility);
}

std::optional<Visibility> visibilityFromRawValue(const QString& text) {
    return valueNamed(visibilityNames, text);
}

QString title(Visibility visibility) {
    return localized(entryFor(visibilityNames, visibility).title);
}

} // namespace velmora
