#include "support/Overloaded.h"
#include "support/PropertyList.h"
#include "support/PropertyListFormats.h"

#include <QLocale>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

// An XML property list: one value inside a <plist> element. The forms of numbers, dates and data
// that are read are those that the common readers of the format accept, spaces and underscores
// in numbers included, so that a file written by hand or by another tool reads as it does there.
// The document itself is checked before Qt's reader sees it, in time linear in its size: that
// reader unfolds declared entities and compares the attributes of an element with one another,
// so that a few hundred kilobytes could take gigabytes or minutes at every launch.

namespace velmora::PropertyList {
namespace {

constexpr int secondsPerDay = 86'400;
constexpr int secondsPerHour = 3'600;
constexpr int secondsPerMinute = 60;
constexpr int firstYear = 1;
constexpr int lastYear = 9'999;

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar, and back.
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const int shiftedMonth = month > 2 ? month - 3 : month + 9;
    const std::int64_t dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - 719'468;
}

struct CivilDate {
    std::int64_t year;
    int month;
    int day;
};

CivilDate civilFromDays(std::int64_t days) {
    days += 719'468;
    const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
    const std::int64_t dayOfEra = days - era * 146'097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1'460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {.year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0), .month = month, .day = day};
}

const std::int64_t referenceDay = daysFromCivil(2001, 1, 1);

int daysInMonth(int year, int month) {
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

bool isAsciiDigit(QChar character, int base = 10) {
    const char16_t unit = character.unicode();
    if (unit >= u'0' && unit <= u'9') {
        return true;
    }
    const char16_t lower = unit | 0x20;
    return base == 16 && lower >= u'a' && lower <= u'f';
}

/// The digits of a run such as "1_000", where single underscores may stand between digits;
/// nothing when the run is no such thing. An empty run has no digits.
std::optional<QString> digitsOf(QStringView run, int base = 10) {
    QString digits;
    for (qsizetype index = 0; index < run.size(); ++index) {
        if (isAsciiDigit(run[index], base)) {
            digits += run[index];
        } else if (run[index] != u'_' || digits.isEmpty() || index + 1 == run.size() ||
                   !isAsciiDigit(run[index + 1], base)) {
            return std::nullopt;
        }
    }
    return digits;
}

/// A decimal integer with an optional sign, or a hexadecimal one after "0x"; both may hold
/// underscores between digits, and a decimal one spaces around it.
Value parseInteger(QStringView text) {
    const bool hexadecimal = text.startsWith(u"0x", Qt::CaseInsensitive);
    QStringView rest = hexadecimal ? text.mid(2) : text.trimmed();
    while (!rest.isEmpty() && rest.back().isSpace()) {
        rest.chop(1);
    }
    bool negative = false;
    if (hexadecimal && rest.startsWith(u'_')) {
        rest = rest.mid(1);
    } else if (!hexadecimal && (rest.startsWith(u'-') || rest.startsWith(u'+'))) {
        negative = rest.startsWith(u'-');
        rest = rest.mid(1);
    }
    const int base = hexadecimal ? 16 : 10;
    const QString digits = digitsOf(rest, base).value_or(QString());
    bool fits = false;
    const std::uint64_t magnitude = digits.toULongLong(&fits, base);
    if (digits.isEmpty() || !fits) {
        return {};
    }
    if (!negative) {
        return magnitude;
    }
    constexpr std::uint64_t largestNegative = std::uint64_t{1} << 63;
    if (magnitude > largestNegative) {
        return {};
    }
    return magnitude == largestNegative ? std::numeric_limits<std::int64_t>::min()
                                        : -static_cast<std::int64_t>(magnitude);
}

/// A decimal real such as "-1_0.5e3", ".5" or "5.", or an infinity or NaN by name.
Value parseReal(QStringView text) {
    QStringView rest = text.trimmed();
    const bool negative = rest.startsWith(u'-');
    if (negative || rest.startsWith(u'+')) {
        rest = rest.mid(1);
    }
    const double sign = negative ? -1.0 : 1.0;
    if (rest.compare(u"inf", Qt::CaseInsensitive) == 0 ||
        rest.compare(u"infinity", Qt::CaseInsensitive) == 0) {
        return sign * std::numeric_limits<double>::infinity();
    }
    if (rest.compare(u"nan", Qt::CaseInsensitive) == 0) {
        return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
    }
    const qsizetype exponentAt = rest.indexOf(u'e', 0, Qt::CaseInsensitive);
    const QStringView mantissa = exponentAt < 0 ? rest : rest.first(exponentAt);
    const qsizetype pointAt = mantissa.indexOf(u'.');
    const QStringView whole = pointAt < 0 ? mantissa : mantissa.first(pointAt);
    const QStringView fraction = pointAt < 0 ? QStringView() : mantissa.mid(pointAt + 1);
    const std::optional<QString> wholeDigits = digitsOf(whole);
    const std::optional<QString> fractionDigits = digitsOf(fraction);
    if (!wholeDigits || !fractionDigits || (wholeDigits->isEmpty() && fractionDigits->isEmpty())) {
        return {};
    }
    QString exponentDigits = "0";
    bool negativeExponent = false;
    if (exponentAt >= 0) {
        QStringView exponent = rest.mid(exponentAt + 1);
        negativeExponent = exponent.startsWith(u'-');
        if (negativeExponent || exponent.startsWith(u'+')) {
            exponent = exponent.mid(1);
        }
        exponentDigits = digitsOf(exponent).value_or(QString());
        if (exponentDigits.isEmpty()) {
            return {};
        }
        while (exponentDigits.size() > 1 && exponentDigits.startsWith(u'0')) {
            exponentDigits.remove(0, 1);
        }
    }
    // Digits on both sides of the point, which every conversion accepts.
    const QString written = (negative ? "-0" : "0") + *wholeDigits + "." + *fractionDigits + "0e" +
                            (negativeExponent ? "-" : "") + exponentDigits;
    bool ok = false;
    const double value = written.toLatin1().toDouble(&ok);
    if (ok) {
        return value;
    }
    // The conversion refuses only a number beyond the range of reals, which is an infinity when
    // its first digit stands left of the point and zero otherwise.
    const QString digits = *wholeDigits + *fractionDigits;
    const qsizetype firstNonZero =
        std::find_if(digits.begin(), digits.end(), [](QChar digit) { return digit != u'0'; }) -
        digits.begin();
    constexpr qsizetype saturated = 1'000'000;
    const qsizetype exponentValue =
        exponentDigits.size() > 6 ? saturated : exponentDigits.toLongLong();
    const qsizetype position =
        (negativeExponent ? -exponentValue : exponentValue) + wholeDigits->size() - firstNonZero;
    const double magnitude = position > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return sign * magnitude;
}

int number(QStringView digits) {
    int value = 0;
    for (const QChar digit : digits) {
        value = value * 10 + (digit.unicode() - u'0');
    }
    return value;
}

/// "2001-01-01T00:00:00Z" in UTC, in which the time may end after the hours or the minutes, or be
/// left out with its "T".
Value parseDate(QStringView text) {
    static constexpr QStringView pattern = u"0000-00-00T00:00:00Z";
    constexpr qsizetype dateLength = 10;
    constexpr qsizetype fieldLength = 3;
    const qsizetype length = text.size() - 1;
    if (length < dateLength || length > pattern.size() - 1 ||
        (length - dateLength) % fieldLength != 0 || !text.endsWith(u'Z')) {
        return {};
    }
    for (qsizetype index = 0; index < length; ++index) {
        if (pattern[index] == u'0' ? !isAsciiDigit(text[index]) : text[index] != pattern[index]) {
            return {};
        }
    }
    const auto field = [&](qsizetype start, qsizetype width = 2) {
        return start < length ? number(text.mid(start, width)) : 0;
    };
    const int year = field(0, 4);
    const int month = field(5);
    const int day = field(8);
    const int hour = field(11);
    const int minute = field(14);
    const int second = field(17);
    constexpr int lastHour = 23;
    constexpr int lastMinute = 59;
    if (year < firstYear || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        hour > lastHour || minute > lastMinute || second > lastMinute) {
        return {};
    }
    const std::int64_t seconds = (daysFromCivil(year, month, day) - referenceDay) * secondsPerDay +
                                 hour * secondsPerHour + minute * secondsPerMinute + second;
    return Value::Date{static_cast<double>(seconds)};
}

/// Base64 in lines of any length; the padding must be whole.
Value parseData(QStringView text) {
    QByteArray encoded;
    for (const QChar unit : text) {
        if (!unit.isSpace()) {
            encoded += unit.toLatin1();
            if (unit.unicode() > 0x7f) {
                return {};
            }
        }
    }
    constexpr qsizetype quantum = 4;
    if (encoded.size() % quantum != 0) {
        return {};
    }
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? Value(std::move(decoded.decoded)) : Value();
}

Value parseScalar(QStringView name, const QString& text) {
    if (name == u"string") {
        return text;
    }
    if (name == u"integer") {
        return parseInteger(text);
    }
    if (name == u"real") {
        return parseReal(text);
    }
    if (name == u"date") {
        return parseDate(text);
    }
    if (name == u"data") {
        return parseData(text);
    }
    if (name == u"true" || name == u"false") {
        return text.trimmed().isEmpty() ? Value(name == u"true") : Value();
    }
    return {};
}

/// Whether XML can hold the character: not U+0000 nor the other controls but tab and line breaks,
/// nor the two non-characters U+FFFE and U+FFFF.
bool isXmlCharacter(QChar unit) {
    constexpr char16_t firstPrintable = 0x20;
    const char16_t code = unit.unicode();
    return code >= firstPrintable ? code < 0xfffe : code == u'\t' || code == u'\n' || code == u'\r';
}

bool isXmlSpace(QChar unit) {
    return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r';
}

/// The encoding that the XML declaration at the start of `text` names; empty when it names none.
QStringView declaredEncoding(QStringView text) {
    static constexpr QStringView start = u"<?xml";
    static constexpr QStringView attribute = u"encoding";
    if (!text.startsWith(start) || text.size() == start.size() || !isXmlSpace(text[start.size()])) {
        return {};
    }
    const qsizetype end = text.indexOf(u"?>");
    const QStringView declaration = text.first(end < 0 ? text.size() : end);
    qsizetype at = declaration.indexOf(attribute);
    if (at < 0) {
        return {};
    }
    const auto skipSpaces = [&] {
        while (at < declaration.size() && isXmlSpace(declaration[at])) {
            ++at;
        }
    };
    at += attribute.size();
    skipSpaces();
    if (at == declaration.size() || declaration[at] != u'=') {
        return {};
    }
    ++at;
    skipSpaces();
    if (at == declaration.size() || (declaration[at] != u'"' && declaration[at] != u'\'')) {
        return {};
    }
    const qsizetype close = declaration.indexOf(declaration[at], at + 1);
    return close < 0 ? QStringView() : declaration.sliced(at + 1, close - at - 1);
}

/// The characters of an XML document: UTF-8, or UTF-16 after its byte-order mark, or ISO-8859-1
/// or US-ASCII where the declaration names them. Nothing for an encoding that the bytes do not
/// hold or that the mark belies, nor for any other encoding: in some of them, markup is not
/// ASCII, and Qt's reader would see what no check here saw.
std::optional<QString> documentText(const QByteArray& bytes) {
    using Encoding = QStringConverter::Encoding;
    const bool bigEndian = bytes.startsWith("\xfe\xff");
    const bool littleEndian = bytes.startsWith("\xff\xfe");
    const bool utf16 = bigEndian || littleEndian;
    // Without a mark, UTF-16 reads as UTF-8 that holds U+0000, which is no XML, as Python finds.
    QStringDecoder decoder(bigEndian      ? Encoding::Utf16BE
                           : littleEndian ? Encoding::Utf16LE
                                          : Encoding::Utf8);
    QString text = decoder.decode(bytes);
    // The declaration is ASCII, which reads the same in every encoding that is read here.
    const QStringView declared = declaredEncoding(text);
    const auto names = [declared](QStringView name) {
        return declared.compare(name, Qt::CaseInsensitive) == 0;
    };
    if (declared.isEmpty() ||
        (utf16 ? names(u"UTF-16") || names(bigEndian ? u"UTF-16BE" : u"UTF-16LE")
               : names(u"UTF-8"))) {
        return decoder.hasError() ? std::nullopt : std::optional(std::move(text));
    }
    if (utf16 || bytes.startsWith("\xef\xbb\xbf")) {
        return std::nullopt;
    }
    if (names(u"ISO-8859-1")) {
        return QString::fromLatin1(bytes);
    }
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char byte) {
        return static_cast<unsigned char>(byte) < 0x80;
    });
    return names(u"US-ASCII") && ascii ? std::optional(std::move(text)) : std::nullopt;
}

/// Where a scan stops on what no property list holds.
constexpr qsizetype refused = -1;

/// The most attributes that an element of a property list has: "version" on <plist>. Qt's reader
/// compares each attribute of an element with all those before it.
constexpr int maximumAttributes = 1;

/// Where the reference that starts with the '&' at `at` ends; `refused` unless it is a character
/// reference or one of the five entities that XML declares itself. Any other entity would need a
/// declaration, and with a document type outside the file, Qt's reader would read it as nothing.
qsizetype afterReference(QStringView text, qsizetype at) {
    static constexpr QStringView predefined[] = {u"amp", u"lt", u"gt", u"quot", u"apos"};
    qsizetype start = at + 1;
    const bool character = text.sliced(start).startsWith(u'#');
    int base = 10;
    if (character) {
        ++start;
        if (text.sliced(start).startsWith(u'x')) {
            base = 16;
            ++start;
        }
    }
    const auto inName = [&](QChar unit) {
        return character ? isAsciiDigit(unit, base) : unit >= u'a' && unit <= u'z';
    };
    qsizetype end = start;
    while (end < text.size() && inName(text[end])) {
        ++end;
    }
    const QStringView name = text.sliced(start, end - start);
    if (end == text.size() || text[end] != u';' || name.isEmpty() ||
        (!character &&
         std::find(std::begin(predefined), std::end(predefined), name) == std::end(predefined))) {
        return refused;
    }
    return end + 1;
}

/// Whether each reference in `run`, which holds no markup, is one that needs no declaration.
bool hasOnlyPredefinedReferences(QStringView run) {
    for (qsizetype at = run.indexOf(u'&'); at >= 0; at = run.indexOf(u'&', at)) {
        at = afterReference(run, at);
        if (at == refused) {
            return false;
        }
    }
    return true;
}

/// Where the tag, or the document type, that starts with the '<' at `at` ends: after the first
/// '>' outside quotes. `refused` for an element with more attributes than a property list has,
/// and for a document type with declarations of its own, between brackets, which may declare
/// entities: a few kilobytes of them unfold into gigabytes, or into elements.
qsizetype afterTag(QStringView text, qsizetype at, bool documentType) {
    int quoted = 0;
    for (qsizetype index = at + 1; index < text.size(); ++index) {
        const QChar unit = text[index];
        if (unit == u'>') {
            return index + 1;
        }
        if (documentType && unit == u'[') {
            return refused;
        }
        if (unit == u'"' || unit == u'\'') {
            // Each attribute has a quoted value, and a document type holds only quoted names.
            const qsizetype close = text.indexOf(unit, index + 1);
            if (close < 0) {
                return refused;
            }
            if (!documentType &&
                (++quoted > maximumAttributes ||
                 !hasOnlyPredefinedReferences(text.sliced(index + 1, close - index - 1)))) {
                return refused;
            }
            index = close;
        }
    }
    return refused;
}

/// Where the markup that starts with the '<' at `at` ends, or `refused`. Each part ends where
/// XML ends it, so that Qt's reader finds the same parts or none.
qsizetype afterMarkup(QStringView text, qsizetype at) {
    struct Section {
        QStringView open;
        QStringView close;
    };
    static constexpr Section opaque[] = {{.open = u"<?", .close = u"?>"},
                                         {.open = u"<!--", .close = u"-->"},
                                         {.open = u"<![CDATA[", .close = u"]]>"},
                                         {.open = u"</", .close = u">"}};
    const QStringView rest = text.sliced(at);
    for (const auto& [open, close] : opaque) {
        if (rest.startsWith(open)) {
            const qsizetype found = text.indexOf(close, at + open.size());
            return found < 0 ? refused : found + close.size();
        }
    }
    if (rest.startsWith(u"<!DOCTYPE")) {
        return afterTag(text, at, true);
    }
    return rest.startsWith(u"<!") ? refused : afterTag(text, at, false);
}

/// Whether Qt's reader may see `text`: only characters that XML holds (it lets some controls
/// through in names), no document type with declarations of its own, no reference to an entity
/// that would need one, and no more attributes on an element than a property list has. Each
/// character is looked at a bounded number of times.
bool isPlainXml(QStringView text) {
    if (!std::all_of(text.begin(), text.end(), isXmlCharacter) || !isWritableText(text)) {
        return false;
    }
    qsizetype at = 0;
    while (true) {
        const qsizetype open = text.indexOf(u'<', at);
        const qsizetype runEnd = open < 0 ? text.size() : open;
        if (!hasOnlyPredefinedReferences(text.sliced(at, runEnd - at))) {
            return false;
        }
        if (open < 0) {
            return true;
        }
        at = afterMarkup(text, open);
        if (at == refused) {
            return false;
        }
    }
}

/// Reads with a stack of its own, which the depth limit keeps short.
class XmlReader {
public:
    explicit XmlReader(const QString& text) : xml_(text) {}

    Value read() {
        while (!xml_.atEnd()) {
            if (!step(xml_.readNext())) {
                return {};
            }
        }
        return !xml_.hasError() && closed_ ? std::move(root_) : Value();
    }

private:
    struct Container {
        bool isDictionary;
        Value::Array elements;
        Value::Dictionary entries;
        std::optional<QString> key;
    };

    bool step(QXmlStreamReader::TokenType token) {
        switch (token) {
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::ProcessingInstruction:
            return true;
        case QXmlStreamReader::Characters:
            return xml_.isWhitespace();
        case QXmlStreamReader::StartElement:
            return start();
        case QXmlStreamReader::EndElement:
            return end();
        default:
            return false;
        }
    }

    bool start() {
        // The whole name, prefix and all: a property list has no namespaces. A copy, as the
        // reader reuses its buffer for the next token.
        const QString name = xml_.qualifiedName().toString();
        if (!open_) {
            open_ = name == u"plist" && !closed_;
            return open_;
        }
        if (name == u"array" || name == u"dict") {
            if (stack_.size() >= static_cast<std::size_t>(maximumDepth) || !expectsValue()) {
                return false;
            }
            stack_.push_back({.isDictionary = name == u"dict"});
            return true;
        }
        const QString text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml_.hasError()) {
            return false;
        }
        if (name == u"key") {
            if (stack_.empty() || !stack_.back().isDictionary || stack_.back().key) {
                return false;
            }
            stack_.back().key = text;
            return true;
        }
        return add(parseScalar(name, text));
    }

    bool end() {
        if (stack_.empty()) {
            // The end of <plist>, which must hold a value.
            open_ = false;
            closed_ = true;
            return !root_.isAbsent();
        }
        Container container = std::move(stack_.back());
        stack_.pop_back();
        if (!container.isDictionary) {
            return add(std::move(container.elements));
        }
        return !container.key && add(std::move(container.entries));
    }

    /// Whether a value may start here: the only one in <plist>, any in an array, and one after
    /// each key in a dictionary.
    bool expectsValue() const {
        if (stack_.empty()) {
            return root_.isAbsent();
        }
        return !stack_.back().isDictionary || stack_.back().key.has_value();
    }

    bool add(Value value) {
        if (value.isAbsent() || !expectsValue()) {
            return false;
        }
        if (stack_.empty()) {
            root_ = std::move(value);
        } else if (Container& container = stack_.back(); container.isDictionary) {
            // As in any reader that fills a dictionary in order, the last of two equal keys wins.
            container.entries.insert_or_assign(*std::exchange(container.key, std::nullopt),
                                               std::move(value));
        } else {
            container.elements.push_back(std::move(value));
        }
        return true;
    }

    QXmlStreamReader xml_;
    std::vector<Container> stack_;
    Value root_;
    bool open_ = false;
    bool closed_ = false;
};

class XmlWriter {
public:
    XmlWriter() : xml_(&bytes_) {
        xml_.setAutoFormatting(true);
        xml_.setAutoFormattingIndent(-1); // One tab for each level.
    }

    std::optional<QByteArray> write(const Value& value) {
        xml_.writeStartDocument();
        xml_.writeStartElement("plist");
        xml_.writeAttribute("version", "1.0");
        if (!writeValue(value)) {
            return std::nullopt;
        }
        xml_.writeEndElement();
        xml_.writeEndDocument();
        return bytes_;
    }

private:
    /// A parser reads each carriage return as a line feed unless it is written as a reference.
    bool writeText(const char* element, const QString& text) {
        if (!std::all_of(text.begin(), text.end(), isXmlCharacter)) {
            return false;
        }
        xml_.writeStartElement(element);
        bool first = true;
        for (const QStringView line : QStringView(text).split(u'\r')) {
            if (!std::exchange(first, false)) {
                xml_.writeEntityReference("#13");
            }
            xml_.writeCharacters(line.toString());
        }
        xml_.writeEndElement();
        return true;
    }

    bool writeDate(Value::Date date) {
        // Whole seconds, after rounding to microseconds as the common readers hold dates.
        constexpr double microsecondsPerSecond = 1e6;
        const double start =
            static_cast<double>((daysFromCivil(firstYear, 1, 1) - referenceDay) * secondsPerDay);
        const double end =
            static_cast<double>((daysFromCivil(lastYear + 1, 1, 1) - referenceDay) * secondsPerDay);
        const double seconds = date.secondsSinceReference;
        if (!(seconds >= start && seconds < end)) {
            return false;
        }
        double whole = std::floor(seconds);
        if (std::nearbyint((seconds - whole) * microsecondsPerSecond) == microsecondsPerSecond) {
            whole += 1;
        }
        if (whole >= end) {
            return false;
        }
        const auto total = static_cast<std::int64_t>(whole);
        const std::int64_t days = static_cast<std::int64_t>(std::floor(whole / secondsPerDay));
        const auto time = static_cast<int>(total - days * secondsPerDay);
        const CivilDate civil = civilFromDays(days + referenceDay);
        xml_.writeTextElement("date", QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ",
                                                        static_cast<int>(civil.year), civil.month,
                                                        civil.day, time / secondsPerHour,
                                                        time % secondsPerHour / secondsPerMinute,
                                                        time % secondsPerMinute));
        return true;
    }

    void writeReal(double real) {
        // The shortest form that reads back as the same real, and a sign for a negative zero.
        QString text = QString::number(real, 'g', QLocale::FloatingPointShortest);
        if (real == 0 && std::signbit(real)) {
            text = "-0.0";
        }
        xml_.writeTextElement("real", text);
    }

    bool writeValue(const Value& value) {
        return std::visit(
            Overloaded{
                [](std::monostate) { return false; },
                [this](bool boolean) {
                    xml_.writeEmptyElement(boolean ? "true" : "false");
                    return true;
                },
                [this](std::int64_t integer) {
                    xml_.writeTextElement("integer", QString::number(integer));
                    return true;
                },
                [this](std::uint64_t integer) {
                    xml_.writeTextElement("integer", QString::number(integer));
                    return true;
                },
                [this](double real) {
                    writeReal(real);
                    return true;
                },
                [this](const QString& text) { return writeText("string", text); },
                [this](const QByteArray& data) {
                    xml_.writeTextElement("data", QString::fromLatin1(data.toBase64()));
                    return true;
                },
                [this](Value::Date date) { return writeDate(date); },
                [this](const Value::Array& elements) { return writeArray(elements); },
                [this](const Value::Dictionary& entries) { return writeDictionary(entries); }},
            value.variant());
    }

    bool writeArray(const Value::Array& elements) {
        if (elements.empty()) {
            xml_.writeEmptyElement("array");
            return true;
        }
        xml_.writeStartElement("array");
        for (const Value& element : elements) {
            if (!writeValue(element)) {
                return false;
            }
        }
        xml_.writeEndElement();
        return true;
    }

    bool writeDictionary(const Value::Dictionary& entries) {
        if (entries.empty()) {
            xml_.writeEmptyElement("dict");
            return true;
        }
        xml_.writeStartElement("dict");
        for (const auto& [key, value] : entries) {
            if (!writeText("key", key) || !writeValue(value)) {
                return false;
            }
        }
        xml_.writeEndElement();
        return true;
    }

    QByteArray bytes_;
    QXmlStreamWriter xml_;
};

} // namespace

Value parseXml(const QByteArray& bytes) {
    const std::optional<QString> text = documentText(bytes);
    if (!text || !isPlainXml(*text)) {
        return {};
    }
    return XmlReader(*text).read();
}

std::optional<QByteArray> serializeXml(const Value& value) {
    return XmlWriter().write(value);
}

} // namespace velmora::PropertyList
