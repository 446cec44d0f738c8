/*
 * Turns bold, italic and code markers into HTML for a label in one pass from left to right. A
 * stack of open markers decides whether a marker opens or closes a tag. Other characters are
 * escaped on the way, so the text cannot bring in tags of its own. If a marker or code span is
 * still open at the end, there is no result and the caller has to show the text differently.
 */
#include "settings/dimming/InlineMarkdown.h"

#include <QStringList>

#include <vector>

namespace velmora {
namespace {

struct Marker {
    QString text;
    const char* open;
    const char* close;
};

const std::vector<Marker>& markers() {
    // Longest first, so that ** is not read as two *.
    static const std::vector<Marker> all = {
        {QStringLiteral("**"), "<b>", "</b>"},
        {QStringLiteral("__"), "<b>", "</b>"},
        {QStringLiteral("*"), "<i>", "</i>"},
        {QStringLiteral("_"), "<i>", "</i>"},
    };
    return all;
}

QString escaped(QChar character) {
    switch (character.unicode()) {
    case '<':
        return QStringLiteral("&lt;");
    case '>':
        return QStringLiteral("&gt;");
    case '&':
        return QStringLiteral("&amp;");
    case '"':
        return QStringLiteral("&quot;");
    case '\n':
        return QStringLiteral("<br>");
    default:
        return QString(character);
    }
}

} // namespace

std::optional<QString> inlineMarkdownToRichText(const QString& markdown) {
    QString html;
    std::vector<const Marker*> open;
    bool inCode = false;
    for (qsizetype at = 0; at < markdown.size();) {
        const QChar character = markdown[at];
        // A backslash makes the punctuation after it literal, so \* gives a plain asterisk. Before
        // a letter, at the end of the text or inside code, the backslash itself is kept.
        if (character == u'\\' && at + 1 < markdown.size() && markdown[at + 1].isPunct() &&
            !inCode) {
            html += escaped(markdown[at + 1]);
            at += 2;
            continue;
        }
        if (character == u'`') {
            html += inCode ? QStringLiteral("</code>") : QStringLiteral("<code>");
            inCode = !inCode;
            ++at;
            continue;
        }
        const Marker* found = nullptr;
        if (!inCode) {
            for (const Marker& marker : markers()) {
                if (QStringView(markdown).sliced(at).startsWith(marker.text)) {
                    found = &marker;
                    break;
                }
            }
        }
        // A lone _ inside a word, as in snake_case, is a letter.
        if (found && found->text.startsWith(u'_') && at > 0 &&
            markdown[at - 1].isLetterOrNumber() && at + found->text.size() < markdown.size() &&
            markdown[at + found->text.size()].isLetterOrNumber()) {
            found = nullptr;
        }
        if (!found) {
            html += escaped(character);
            ++at;
            continue;
        }
        // Only the innermost marker can be closed, which keeps the tags nested. In "*a **b* c**"
        // the second single asterisk therefore opens a new tag, and the text ends unbalanced.
        // Comparing pointers works because markers() returns one static list.
        if (!open.empty() && open.back() == found) {
            html += QLatin1String(found->close);
            open.pop_back();
        } else {
            html += QLatin1String(found->open);
            open.push_back(found);
        }
        at += found->text.size();
    }
    if (inCode || !open.empty()) {
        return std::nullopt;
    }
    return QStringLiteral("<span style=\"white-space: pre-wrap\">") + html +
           QStringLiteral("</span>");
}

} // namespace velmora
