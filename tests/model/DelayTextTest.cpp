/*
 * Checks the texts for delays in both directions: seconds turned into words or a clock, and typed
 * text turned back into seconds. Between the two stands the sentence that describes the dim delay
 * in use. The tables hold the values on both sides of each limit, where the form of the text
 * changes or an entry stops being accepted.
 */
#include "model/DelayText.h"

#include "harness/Testing.h"
#include "model/PowerPreferences.h"
#include "model/UIString.h"

#include <QLocale>

namespace velmora {
namespace {

TEST(DelayText, DurationsReadAsSecondsMinutesOrAClock) {
    struct Case {
        std::int64_t seconds;
        QString expected;
    };
    // Up to and including an hour the text is in words, so 3600 is 60 minutes; from 3601 on it is
    // a clock. The hours of the clock are not folded into days: 90061 is 25 times 3600 plus 61,
    // hence 25:01:01.
    const Case cases[] = {
        {0, localized(UIString::never)},
        {-5, localized(UIString::never)},
        {1, localized(UIString::seconds, {{"seconds", "1"}})},
        {45, localized(UIString::seconds, {{"seconds", "45"}})},
        {60, localized(UIString::minutes, {{"minutes", "1"}})},
        {90, localized(UIString::minutesSeconds, {{"minutes", "1"}, {"seconds", "30"}})},
        {3599, localized(UIString::minutesSeconds, {{"minutes", "59"}, {"seconds", "59"}})},
        {3600, localized(UIString::minutes, {{"minutes", "60"}})},
        {3601, "1:00:01"},
        {86400, "24:00:00"},
        {90061, "25:01:01"},
        {3600 * 12345 + 600 + 9, "12345:10:09"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(durationText(test.seconds), test.expected) << test.seconds;
    }
    // The table compares with the same localized texts and would accept any wording. This pins one
    // of them down as it appears.
    EXPECT_EQ(durationText(90), "1 min 30 sec");
}

TEST(DelayText, LongDurationsAreWrittenInTheLocalesDigits) {
    // Holds the default locale as it is now, to be put back before the expectation, so that later
    // tests do not run in Arabic.
    const QLocale english;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const QString text = durationText(3601);
    QLocale::setDefault(english);
    EXPECT_EQ(text, QString::fromUtf16(u"\u0661:\u0660\u0660:\u0660\u0661"));
}

TEST(DelayText, TheDescriptionNamesTheDimDelayOfTheEffectiveRole) {
    // No override is set here, and the description follows the battery delay of 0. Had it taken
    // the other role, it would speak of 300 seconds.
    PowerPreferences preferences{.batterySeconds = 0, .wallSeconds = 300};
    EXPECT_EQ(preferences.delayDescription(), localized(UIString::neverDim));
    // A negative delay, which only a damaged store holds, dims as little as none.
    preferences.batterySeconds = -5;
    EXPECT_EQ(preferences.delayDescription(), localized(UIString::neverDim));
    // The override changes the role in effect, so the 300 seconds now count and the negative
    // battery delay no longer matters.
    preferences.menuOverride = PowerRole::wall;
    EXPECT_EQ(preferences.delayDescription(),
              localized(UIString::dimAfterDelay,
                        {{"delay", localized(UIString::minutes, {{"minutes", "5"}})}}));
}

TEST(DelayText, AnEntryIsDigitsOfAnyScriptFromOneSecondToADay) {
    struct Case {
        QString text;
        std::optional<std::int64_t> seconds;
    };
    // The upper limit is 24 times 3600, or 86400. Leading zeros do not count, however many, so the
    // length of the text says nothing about its value. A superscript two and a Roman five have a
    // numeric value but are no decimal digits, and half of a surrogate pair is no character at
    // all. The two longest numbers would overflow if the limit were checked only after a
    // multiplication.
    const Case cases[] = {
        {"86400", 86400},
        {"1", 1},
        {"0090", 90},
        {QString(40, u'0') + "7", 7},
        {QString::fromUtf16(u"\u0661\u0662\u0660"), 120},
        // Devanagari 4, Latin 5.
        {QString::fromUtf16(u"\u096A5"), 45},
        // Mathematical bold digits lie beyond the basic plane.
        {QString::fromUtf16(u"\U0001D7D7\U0001D7CE"), 90},
        {"86401", std::nullopt},
        {"0", std::nullopt},
        {"", std::nullopt},
        {"90 ", std::nullopt},
        {" 90", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"1.5", std::nullopt},
        {"1,000", std::nullopt},
        {QString::fromUtf16(u"\u00B2"), std::nullopt},
        {QString::fromUtf16(u"\u2164"), std::nullopt},
        {QString(QChar(0xD835)) + "5", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"9223372036854775807", std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(parseDelaySeconds(test.text), test.seconds) << test.text.toStdString();
    }
}

} // namespace
} // namespace velmora
