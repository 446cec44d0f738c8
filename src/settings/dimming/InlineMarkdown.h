#pragma once

#include <QString>

#include <optional>

namespace velmora {

/// The rich text of a help text written with inline Markdown: **strong**, *emphasis* or
/// _emphasis_, and `code`; blanks and line breaks stay as written, and everything else is plain
/// text, HTML included. None when a marker is left open, so that the caller shows the text as it
/// stands rather than a guess.
std::optional<QString> inlineMarkdownToRichText(const QString& markdown);

} // namespace velmora
