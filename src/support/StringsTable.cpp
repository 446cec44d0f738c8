#include "support/StringsTable.h"

#include "support/Text.h"

#include <QStringDecoder>

namespace velmora {
namespace {

/// Reads the entries of a strings file one token at a time.
class Scanner {
public:
    explicit Scanner(const QString& text) : text_(text) {}

    bool atEnd() {
        skipBlanksAndComments();
        return position_ >= text_.size();
    }

    bool consume(QChar expected) {
        skipBlanksAndComments();
        if (position_ < text_.size() && text_[position_] == expected) {
            ++position_;
            return true;
        }
        return false;
    }

    std::optional<QString> quoted() {
        if (!consume(u'"')) {
            return std::nullopt;
        }
        QString value;
        while (position_ < text_.size()) {
            const QChar character = text_[position_++];
            if (character == u'"') {
                return value;
            }
            if (character != u'\\') {
                value += character;
                continue;
            }
            if (position_ >= text_.size()) {
                return std::nullopt;
            }
            const QChar escaped = text_[position_++];
            value += escaped == u'n' ? QChar(u'\n') : escaped == u't' ? QChar(u'\t') : escaped;
        }
        return std::nullopt;
    }

private:
    void skipBlanksAndComments() {
        while (position_ < text_.size()) {
            if (text_[position_].isSpace()) {
                ++position_;
            } else if (text_.mid(position_, 2) == u"/*") {
                const qsizetype end = text_.indexOf(u"*/", position_ + 2);
                position_ = end < 0 ? text_.size() : end + 2;
            } else if (text_.mid(position_, 2) == u"//") {
                const qsizetype end = text_.indexOf(u'\n', position_);
                position_ = end < 0 ? text_.size() : end + 1;
            } else {
                return;
            }
        }
    }

    const QString& text_;
    qsizetype position_ = 0;
};

std::optional<QString> decode(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16);
        QString text = decoder(bytes);
        return decoder.hasError() ? std::nullopt : std::optional(text);
    }
    return decodeUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
}

} // namespace

std::optional<StringsTable> StringsTable::load(const QString& path) {
    const auto bytes = readFile(path);
    return bytes ? parse(*bytes) : std::nullopt;
}

std::optional<StringsTable> StringsTable::parse(const QByteArray& bytes) {
    const auto text = decode(bytes);
    if (!text) {
        return std::nullopt;
    }
    StringsTable table;
    Scanner scanner(*text);
    while (!scanner.atEnd()) {
        const auto key = scanner.quoted();
        if (!key || !scanner.consume(u'=')) {
            return std::nullopt;
        }
        const auto value = scanner.quoted();
        if (!value || !scanner.consume(u';')) {
            return std::nullopt;
        }
        table.texts_.insert(*key, *value);
    }
    return table;
}

std::optional<QString> StringsTable::text(const QString& key) const {
    const auto found = texts_.constFind(key);
    return found == texts_.cend() ? std::nullopt : std::optional(*found);
}

} // namespace velmora
