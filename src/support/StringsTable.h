#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace velmora {

/// The texts of one strings file: `"key" = "text";` entries with C escapes and comments, in UTF-8
/// or, with its byte order mark, UTF-16.
class StringsTable {
public:
    StringsTable() = default;

    /// Nothing when the file cannot be read or is not a strings file.
    static std::optional<StringsTable> load(const QString& path);
    static std::optional<StringsTable> parse(const QByteArray& bytes);

    std::optional<QString> text(const QString& key) const;
    qsizetype size() const { return texts_.size(); }

private:
    QHash<QString, QString> texts_;
};

} // namespace velmora
