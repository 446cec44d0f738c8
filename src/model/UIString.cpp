/*
 * Finds the text for a key in the strings tables of a bundle and fills in its placeholders. The
 * free functions share one catalog, built at the first lookup from the configured folder or the
 * running bundle. Each lookup nests its fallbacks, from the user's language through English down
 * to the key itself, so a missing table or entry still gives something to show.
 */
#include "model/UIString.h"

#include "system/Bundle.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>

#include <iterator>
#include <mutex>

namespace velmora {
namespace {

// This array and the next expand the same list as the enum, so a key's numeric value is its index
// in both.
constexpr UIString keys[] = {
#define VELMORA_UI_STRING_KEY(key) UIString::key,
    VELMORA_UI_STRINGS(VELMORA_UI_STRING_KEY)
#undef VELMORA_UI_STRING_KEY
};

constexpr const char* rawValues[] = {
#define VELMORA_UI_STRING_RAW_VALUE(key) #key,
    VELMORA_UI_STRINGS(VELMORA_UI_STRING_RAW_VALUE)
#undef VELMORA_UI_STRING_RAW_VALUE
};

const auto tableName = QStringLiteral("Localizable.strings");
const auto developmentLanguage = QStringLiteral("en");

/// A bundle's lookup: its text for `key`, else the fallback, else the key itself.
QString lookUp(const std::optional<StringsTable>& table, const QString& key,
               const QString& fallback = {}) {
    if (table) {
        if (auto text = table->text(key)) {
            return *text;
        }
    }
    return fallback.isEmpty() ? key : fallback;
}

std::optional<StringsTable> loadTable(const QDir& resources, const QString& language) {
    return StringsTable::load(resources.filePath(language + ".lproj/" + tableName));
}

/// The first preferred language that the bundle has, by its full name or by the language alone;
/// the development language when it has none of them.
QString chooseLanguage(const QDir& resources, const QStringList& preferredLanguages) {
    // For example, "pt-BR" becomes "pt_BR" and is tried as pt_BR.lproj, then as pt.lproj, before
    // the next preferred language gets its turn.
    for (QString language : preferredLanguages) {
        language.replace(u'-', u'_');
        for (const QString& candidate : {language, language.section(u'_', 0, 0)}) {
            if (resources.exists(candidate + ".lproj")) {
                return candidate;
            }
        }
    }
    return developmentLanguage;
}

std::mutex pathMutex;
QString configuredResourcesPath;

// The static is initialized once, even when several threads ask first at the same time. The path
// is read only then, so a later useTextsFrom() changes nothing.
const TextCatalog& applicationCatalog() {
    static const TextCatalog catalog = [] {
        const std::lock_guard lock(pathMutex);
        const QString path = configuredResourcesPath.isEmpty() ? Bundle::main().resourcePath({})
                                                               : configuredResourcesPath;
        return TextCatalog(path, QLocale().uiLanguages());
    }();
    return catalog;
}

} // namespace

QString rawValue(UIString key) {
    return QString::fromLatin1(rawValues[static_cast<std::size_t>(key)]);
}

std::optional<UIString> uiStringFromRawValue(const QString& text) {
    for (std::size_t index = 0; index < std::size(rawValues); ++index) {
        if (text == QLatin1String(rawValues[index])) {
            return keys[index];
        }
    }
    return std::nullopt;
}

std::span<const UIString> allUIStrings() {
    return keys;
}

TextCatalog::TextCatalog(const QString& resourcesPath, const QStringList& preferredLanguages) {
    const QDir resources(resourcesPath);
    english_ = loadTable(resources, developmentLanguage);
    const QString language = chooseLanguage(resources, preferredLanguages);
    // English serves as both tables when it is the chosen language, which saves reading the file
    // twice.
    preferred_ = language == developmentLanguage ? english_ : loadTable(resources, language);
}

QString TextCatalog::localized(UIString key, const TextArguments& arguments) const {
    const QString name = rawValue(key);
    // Without an English table this stays empty, and lookUp() then falls back to the key.
    const QString english = english_ ? lookUp(english_, name) : QString();
    return substitutePlaceholders(lookUp(preferred_, name, english), arguments);
}

// Builds the choice from the last resort upwards. For `attempts` and 1 the order of preference is
// "attempts.1" and "attempts" in the user's language, then the same two in English, then the bare
// key.
QString TextCatalog::localized(UIString key, std::int64_t count) const {
    const QString name = rawValue(key);
    const QString counted = name + u'.' + QString::number(count);
    QString text;
    if (english_) {
        text = lookUp(english_, counted, lookUp(english_, name));
    }
    text = lookUp(preferred_, counted, lookUp(preferred_, name, text));
    return substitutePlaceholders(text, {{"count", QLocale().toString(qlonglong(count))}});
}

QString localized(UIString key, const TextArguments& arguments) {
    return applicationCatalog().localized(key, arguments);
}

QString localized(UIString key, std::int64_t count) {
    return applicationCatalog().localized(key, count);
}

// With "{name} on {port}" and only name = "iPad", the first match adds "iPad" and moves `copied`
// to 6. The second has no value and leaves `copied` there, so the tail " on {port}" is added as
// written.
QString substitutePlaceholders(const QString& text, const TextArguments& arguments) {
    if (arguments.empty()) {
        return text;
    }
    static const QRegularExpression placeholder(R"(\{(\w+)\})",
                                                QRegularExpression::UseUnicodePropertiesOption);
    QString result;
    qsizetype copied = 0;
    for (auto match = placeholder.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        const auto value = arguments.find(found.captured(1));
        if (value == arguments.end()) {
            continue;
        }
        result += text.mid(copied, found.capturedStart() - copied);
        result += value->second;
        copied = found.capturedEnd();
    }
    return result + text.mid(copied);
}

void useTextsFrom(const QString& resourcesPath) {
    const std::lock_guard lock(pathMutex);
    configuredResourcesPath = resourcesPath;
}

} // namespace velmora
