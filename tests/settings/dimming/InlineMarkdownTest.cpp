/*
 * Pins inlineMarkdownToRichText from both sides: closed markers become tags in escaped text inside
 * one span, and a marker that stays open gives std::nullopt instead of a partial result.
 */
#include "settings/dimming/InlineMarkdown.h"

#include "harness/Testing.h"

namespace velmora {
namespace {

// Every result is wrapped in this span. HTML would otherwise show the two blanks of the fourth
// case as one.
constexpr auto open = "<span style=\"white-space: pre-wrap\">";
constexpr auto close = "</span>";

TEST(InlineMarkdown, MarksUpEmphasisAndKeepsEverythingElsePlain) {
    const std::pair<QString, QString> cases[] = {
        {"**Dim By** sets it.", "<b>Dim By</b> sets it."},
        {"*a* and _b_ and `c`", "<i>a</i> and <i>b</i> and <code>c</code>"},
        {"<b>x</b> & y", "&lt;b&gt;x&lt;/b&gt; &amp; y"},
        {"two  blanks\nand a break", "two  blanks<br>and a break"},
        {"snake_case_name", "snake_case_name"},
        {"\\*not\\*", "*not*"},
        // Block syntax is not read in a help text.
        {"# 1. - text", "# 1. - text"},
    };
    for (const auto& [markdown, html] : cases) {
        EXPECT_EQ(inlineMarkdownToRichText(markdown), open + html + close)
            << markdown.toStdString();
    }
}

TEST(InlineMarkdown, AMarkerLeftOpenIsReported) {
    // In the last input the pairs cross: ** closes while the inner * is still open, which also
    // counts as left open.
    for (const QString markdown : {"**Dim By sets it.", "a *b", "`code", "**a *b** c*"}) {
        EXPECT_EQ(inlineMarkdownToRichText(markdown), std::nullopt) << markdown.toStdString();
    }
}

} // namespace
} // namespace velmora
