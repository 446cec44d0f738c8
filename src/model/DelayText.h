#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace velmora {

/// Delays that a user may type, in seconds: up to a day.
inline constexpr std::int64_t maximumEnteredDelay = 24 * 60 * 60;

/// A number of seconds as a short localized text: never, seconds, minutes with seconds up to an
/// hour, and above an hour the locale's hours-minutes-seconds form.
QString durationText(std::int64_t seconds);

/// The seconds typed into a delay field: decimal digits of any script and nothing else, 1 to
/// `maximumEnteredDelay`. Nothing when the entry is not accepted.
std::optional<std::int64_t> parseDelaySeconds(const QString& text);

} // namespace velmora
