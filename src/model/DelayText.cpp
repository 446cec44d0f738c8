#include "model/DelayText.h"

#include "model/UIString.h"
#include "support/Text.h"

#include <QChar>
#include <QLocale>

#include <algorithm>
#include <string>

namespace velmora {
namespace {

constexpr std::int64_t secondsPerMinute = 60;
constexpr std::int64_t secondsPerHour = 60 * secondsPerMinute;

QString localizedInteger(std::int64_t value) {
    return QLocale().toString(qlonglong(value));
}

/// What the locale writes between hours and minutes, taken from its own time format; a format
/// that spells the units out in words, rather than a separator, falls back to a colon.
QString timeSeparator(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    const qsizetype hours = format.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
    const qsizetype minutes = format.indexOf(QLatin1Char('m'), hours + 1);
    if (hours < 0 || minutes < 0) {
        return QStringLiteral(":");
    }
    qsizetype start = hours;
    while (start < minutes && format[start].toLower() == u'h') {
        ++start;
    }
    const QString separator = format.mid(start, minutes - start);
    const bool isPunctuation = !separator.isEmpty() && std::ranges::none_of(separator, [](QChar c) {
        return c.isLetterOrNumber() || c == u'\'';
    });
    return isPunctuation ? separator : QStringLiteral(":");
}

QString twoDigits(const QLocale& locale, std::int64_t value) {
    const QString digits = locale.toString(qlonglong(value));
    return value < 10 ? locale.zeroDigit() + digits : digits;
}

/// Hours, then minutes and seconds of two digits each, as a clock shows a duration.
QString hoursMinutesSeconds(std::int64_t seconds) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString separator = timeSeparator(locale);
    return locale.toString(qlonglong(seconds / secondsPerHour)) + separator +
           twoDigits(locale, seconds % secondsPerHour / secondsPerMinute) + separator +
           twoDigits(locale, seconds % secondsPerMinute);
}

} // namespace

QString durationText(std::int64_t seconds) {
    if (seconds < 1) {
        return localized(UIString::never);
    }
    if (seconds < secondsPerMinute) {
        return localized(UIString::seconds, {{"seconds", localizedInteger(seconds)}});
    }
    if (seconds <= secondsPerHour) {
        const std::int64_t minutes = seconds / secondsPerMinute;
        const std::int64_t remainder = seconds % secondsPerMinute;
        if (remainder == 0) {
            return localized(UIString::minutes, {{"minutes", localizedInteger(minutes)}});
        }
        return localized(UIString::minutesSeconds, {{"minutes", localizedInteger(minutes)},
                                                    {"seconds", localizedInteger(remainder)}});
    }
    return hoursMinutesSeconds(seconds);
}

std::optional<std::int64_t> parseDelaySeconds(const QString& text) {
    // Digits of every script count, each as its value; anything else, blanks and signs included,
    // makes the entry invalid. Unpaired surrogates come out of the conversion as U+FFFD.
    std::string digits;
    for (const char32_t character : text.toUcs4()) {
        if (!QChar::isDigit(character)) {
            return std::nullopt;
        }
        digits.push_back(char('0' + QChar::digitValue(character)));
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    const auto value = parseDecimal<std::int64_t>(digits);
    return value && *value >= 1 && *value <= maximumEnteredDelay ? value : std::nullopt;
}

} // namespace velmora
