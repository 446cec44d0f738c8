/*
 * Converts between raw bytes or text and Qt types, reporting refused input as an empty optional,
 * so that an empty string or file stays distinct from a failure.
 */
#include "support/Text.h"

#include <QFile>
#include <QStringDecoder>

namespace velmora {
namespace {

bool isHexDigit(QChar character) {
    const char16_t code = character.unicode();
    return (code >= u'0' && code <= u'9') || (code >= u'a' && code <= u'f') ||
           (code >= u'A' && code <= u'F');
}

} // namespace

std::optional<QUuid> parseUuid(QStringView text) {
    static constexpr qsizetype length = 36;
    if (text.size() != length) {
        return std::nullopt;
    }
    // `fromString` reports malformed text only as a null UUID, which text of all zeros also gives,
    // so the form is settled here first.
    for (qsizetype index = 0; index < length; ++index) {
        const bool isHyphenPlace = index == 8 || index == 13 || index == 18 || index == 23;
        const bool isHyphen = text[index] == u'-';
        if (isHyphenPlace != isHyphen || (!isHyphen && !isHexDigit(text[index]))) {
            return std::nullopt;
        }
    }
    return QUuid::fromString(text);
}

QString uuidText(const QUuid& uuid) {
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QString> decodeUtf8(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder's call is lazy: conversion to `QString` does the work, so it must precede
    // `hasError()`.
    QString text = decoder(bytes);
    return decoder.hasError() ? std::nullopt : std::optional(std::move(text));
}

std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? std::optional(file.readAll()) : std::nullopt;
}

} // namespace velmora
