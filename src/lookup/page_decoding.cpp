// SPDX-License-Identifier: MIT
#include "lookup/page_decoding.h"

#include "lookup/charset_decoder.h"
#include "lookup/declared_charset.h"

#include <QList>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <vector>

namespace ostrel {
namespace {

// The body is decoded whole: a character cut off at its end is invalid, not one waiting for more bytes.
constexpr auto kWholeBody = QStringConverter::Flag::Stateless;

QByteArray unquoted(QByteArray value)
{
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.sliced(1, value.size() - 2).trimmed();
    return value;
}

QByteArray header_charset(const QByteArray& content_type)
{
    const QList<QByteArray> parts = content_type.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype equals = parts[i].indexOf('=');
        if (equals > 0 && parts[i].first(equals).trimmed().compare("charset", Qt::CaseInsensitive) == 0)
            return unquoted(parts[i].sliced(equals + 1));
    }
    return {};
}

QByteArray meta_charset(const QByteArray& body)
{
    const QByteArray name = page_declared_charset(body);
    // A declaration found by reading the bytes as ASCII cannot be UTF-16 or UTF-32; browsers take UTF-8 then.
    const QByteArray lower = name.toLower();
    if (lower.startsWith("utf-16") || lower.startsWith("utf-32"))
        return "UTF-8";
    return name;
}

// The character set to read a page in, for the label it carries; empty when the label names none known.
QByteArray charset_for(const QByteArray& label)
{
    const QByteArray name = charset_standard_name(label);
    // Sites labelled GB2312 or GBK often use characters only the larger sets have.
    if (qstricmp(name.constData(), "GB2312") == 0 || qstricmp(name.constData(), "GBK") == 0)
        return "GB18030";
    return name;
}

// Decoded a piece at a time into one small buffer: the page's whole text in UTF-16, twice its size in fresh memory,
// was built only to be thrown away. Pieces end before a byte that starts a character (or cannot continue one), so no
// valid sequence is split and every piece but the last is read as complete; the last is read with `flags`.
bool is_valid_utf8(QByteArrayView bytes, QStringConverter::Flags flags = kWholeBody)
{
    constexpr qsizetype kPiece = 8192;
    constexpr qsizetype kLongestSequence = 4;
    std::vector<QChar> buffer;
    qsizetype start = 0;
    do {
        qsizetype end = std::min(bytes.size(), start + kPiece);
        // Continuation bytes are 10xxxxxx; more than three in a row are invalid wherever the cut falls.
        for (int back = 1; back < kLongestSequence && end < bytes.size() && end > start + 1 &&
                           (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80;
             ++back)
            --end;
        const bool last = end == bytes.size();
        QStringDecoder decoder(QStringConverter::Utf8,
                               (last ? flags : kWholeBody) | QStringConverter::Flag::ConvertInitialBom);
        const QByteArrayView piece = bytes.sliced(start, end - start);
        buffer.resize(static_cast<std::size_t>(decoder.requiredSpace(piece.size())));
        decoder.appendToBuffer(buffer.data(), piece);
        if (decoder.hasError())
            return false;
        start = end;
    } while (start < bytes.size());
    return true;
}

// Valid UTF-8 but perhaps for a character cut off at the end, as when a server closed the connection early: that
// one character is lost, not the page's encoding.
bool looks_like_utf8(const QByteArray& bytes)
{
    return is_valid_utf8(bytes, QStringConverter::Flag::Default);
}

QByteArray to_utf8(const QByteArray& charset, const QByteArray& body)
{
    // Valid UTF-8 without a mark is already the result: share it instead of converting twice.
    if (charset == "UTF-8" && !body.startsWith("\xEF\xBB\xBF") && is_valid_utf8(body))
        return body;
    return decode_charset(charset, body).toUtf8();
}

} // namespace

QByteArray decode_page(const QByteArray& body, const QByteArray& content_type_header)
{
    if (const auto marked = QStringConverter::encodingForData(body))
        return to_utf8(QStringConverter::nameForEncoding(*marked), body);
    if (const QByteArray declared = charset_for(header_charset(content_type_header)); !declared.isEmpty())
        return to_utf8(declared, body);
    if (const QByteArray declared = charset_for(meta_charset(body)); !declared.isEmpty())
        return to_utf8(declared, body);
    if (looks_like_utf8(body))
        return to_utf8("UTF-8", body);
    return to_utf8("GB18030", body);
}

} // namespace ostrel
