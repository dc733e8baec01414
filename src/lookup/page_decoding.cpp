#include "lookup/page_decoding.h"

#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>

namespace ostrel {
namespace {

// Pages declare their character set in the head; 4 KiB leaves room for a long head of scripts and styles.
constexpr qsizetype kDeclarationWindow = 4096;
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
    // Matches <meta charset="..."> and the charset inside <meta http-equiv="Content-Type" content="...">.
    static const QRegularExpression declaration(QStringLiteral(R"(<meta\b[^>]*?charset\s*=\s*["']?\s*([\w.:+-]+))"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QString head = QString::fromLatin1(body.first(std::min(body.size(), kDeclarationWindow)));
    const QByteArray name = declaration.match(head).captured(1).toLatin1();
    // A declaration found by reading the bytes as ASCII cannot be UTF-16 or UTF-32; browsers take UTF-8 then.
    const QByteArray lower = name.toLower();
    if (lower.startsWith("utf-16") || lower.startsWith("utf-32"))
        return "UTF-8";
    return name;
}

QStringDecoder decoder_for(const QByteArray& name)
{
    if (name.isEmpty())
        return QStringDecoder();
    QStringDecoder decoder(name.constData(), kWholeBody);
    // Sites labelled GB2312 or GBK often use characters only the larger sets have.
    if (decoder.isValid() && (qstricmp(decoder.name(), "GB2312") == 0 || qstricmp(decoder.name(), "GBK") == 0))
        return QStringDecoder("GB18030", kWholeBody);
    return decoder;
}

bool is_valid_utf8(const QByteArray& bytes, QStringConverter::Flags flags = kWholeBody)
{
    QStringDecoder decoder(QStringConverter::Utf8, flags | QStringConverter::Flag::ConvertInitialBom);
    [[maybe_unused]] const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// Valid UTF-8 but perhaps for a character cut off at the end, as when a server closed the connection early: that
// one character is lost, not the page's encoding.
bool looks_like_utf8(const QByteArray& bytes)
{
    return is_valid_utf8(bytes, QStringConverter::Flag::Default);
}

QByteArray to_utf8(QStringDecoder& decoder, const QByteArray& body)
{
    // Valid UTF-8 without a mark is already the result: share it instead of converting twice.
    if (qstrcmp(decoder.name(), "UTF-8") == 0 && !body.startsWith("\xEF\xBB\xBF") && is_valid_utf8(body))
        return body;
    const QString text = decoder.decode(body);
    return text.toUtf8();
}

} // namespace

QByteArray decode_page(const QByteArray& body, const QByteArray& content_type_header)
{
    if (const auto marked = QStringConverter::encodingForData(body)) {
        QStringDecoder decoder(*marked, kWholeBody);
        return to_utf8(decoder, body);
    }
    if (QStringDecoder declared = decoder_for(header_charset(content_type_header)); declared.isValid())
        return to_utf8(declared, body);
    if (QStringDecoder declared = decoder_for(meta_charset(body)); declared.isValid())
        return to_utf8(declared, body);
    if (looks_like_utf8(body)) {
        QStringDecoder utf8(QStringConverter::Utf8, kWholeBody);
        return to_utf8(utf8, body);
    }
    QStringDecoder gb18030("GB18030", kWholeBody);
    return to_utf8(gb18030, body);
}

} // namespace ostrel
