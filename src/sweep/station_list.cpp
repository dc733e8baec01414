// SPDX-License-Identifier: MIT
#include "sweep/station_list.h"

#include "export/unreadable.h"
#include "lookup/capped_file.h"
#include "lookup/charset_decoder.h"
#include "lookup/page_size_cap.h"

#include <QStringDecoder>
#include <vector>

namespace ostrel {

namespace {

// One reading of a list: its names with their line numbers, or the first line it cannot read.
struct Reading {
    QStringList names;
    int bad_line = 0; // 1-based; 0 when every line reads
    qsizetype han = 0;
    qsizetype non_ascii = 0;
};

bool is_han(char32_t c)
{
    return QChar::script(c) == QChar::Script_Han;
}

bool is_name_character(char32_t c)
{
    if (is_han(c) || c == U' ' || c == U'\u3000')
        return true;
    const QChar::Category category = QChar::category(c);
    return (category >= QChar::Number_DecimalDigit && category <= QChar::Number_Other) ||
           (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other) ||
           (category >= QChar::Punctuation_Connector && category <= QChar::Punctuation_Other);
}

// Punctuation alone is no name: "路" in GBK reads as "·" in UTF-8.
bool is_sensible_name(const QString& name)
{
    bool has_word = false;
    for (const char32_t c : name.toUcs4()) {
        if (!is_name_character(c))
            return false;
        has_word = has_word || is_han(c) || QChar::isLetterOrNumber(c);
    }
    return has_word;
}

// Byte-order marks opening a line, as where lists were joined, are no part of a name.
QString without_leading_marks(QString text)
{
    qsizetype marks = 0;
    while (marks < text.size() && text[marks] == QChar::ByteOrderMark)
        ++marks;
    return text.remove(0, marks);
}

std::optional<QString> decoded_line(const QByteArray& line, ListEncoding encoding)
{
    if (encoding == ListEncoding::Gbk) {
        // GB18030 is GBK's superset; it makes U+FFFD of what it cannot read. A lead byte cut off at the end would
        // vanish without one, so the line keeps its line feed while it is decoded.
        QString text = decode_charset("GB18030", line + '\n');
        if (text.contains(QChar::ReplacementCharacter) || !text.endsWith(u'\n'))
            return std::nullopt;
        text.chop(1);
        return without_leading_marks(text);
    }
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(line);
    return decoder.hasError() ? std::nullopt : std::optional(without_leading_marks(text));
}

// Neither encoding puts a line feed byte inside a character, so the lines split before decoding.
Reading read_lines(const QList<QByteArray>& lines, ListEncoding encoding, bool judge)
{
    Reading reading;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const std::optional<QString> text = decoded_line(lines[index], encoding);
        const QString name = text ? text->trimmed() : QString();
        if (!text || (judge && !name.isEmpty() && !is_sensible_name(name))) {
            reading.bad_line = static_cast<int>(index + 1);
            return reading;
        }
        if (name.isEmpty())
            continue;
        reading.names.append(name);
        for (const char32_t c : name.toUcs4()) {
            reading.non_ascii += c > 0x7F ? 1 : 0;
            reading.han += is_han(c) ? 1 : 0;
        }
    }
    return reading;
}

// A file with a byte-order mark says its encoding; every line must then read in it.
std::optional<QStringList> marked_names(const QByteArray& bytes, QStringConverter::Encoding encoding, QString& error)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless); // which drops the mark
    const QString text = decoder.decode(bytes);
    const QStringList lines = text.split(u'\n');
    QStringList names;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString line = without_leading_marks(lines[index]);
        if (line.contains(QChar::ReplacementCharacter)) {
            error = QStringLiteral("第%1行不是有效的%2文本")
                        .arg(index + 1)
                        .arg(QString::fromLatin1(QStringConverter::nameForEncoding(encoding)));
            return std::nullopt;
        }
        if (const QString name = line.trimmed(); !name.isEmpty())
            names.append(name);
    }
    return names;
}

bool more_chinese(const Reading& a, const Reading& b)
{
    return a.han * b.non_ascii > b.han * a.non_ascii;
}

QString encoding_name(ListEncoding encoding)
{
    return encoding == ListEncoding::Gbk ? QStringLiteral("GBK") : QStringLiteral("UTF-8");
}

} // namespace

std::optional<ListEncoding> list_encoding_named(const QString& name)
{
    const QString lower = name.toLower();
    if (lower == u"utf-8" || lower == u"utf8")
        return ListEncoding::Utf8;
    if (lower == u"gbk")
        return ListEncoding::Gbk;
    return std::nullopt;
}

std::optional<QStringList> station_names(const QByteArray& bytes, ListEncoding encoding, QString& error)
{
    if (encoding == ListEncoding::Detect) {
        if (const auto marked = QStringConverter::encodingForData(bytes))
            return marked_names(bytes, *marked, error);
    }
    if (encoding == ListEncoding::Utf8 && bytes.startsWith("\xEF\xBB\xBF"))
        return station_names(bytes.sliced(3), encoding, error);
    const QList<QByteArray> lines = bytes.split('\n');
    if (encoding != ListEncoding::Detect) {
        // Said outright: any text that reads in it is taken as it reads.
        Reading reading = read_lines(lines, encoding, false);
        if (reading.bad_line > 0) {
            error = QStringLiteral("第%1行不是有效的%2文本").arg(reading.bad_line).arg(encoding_name(encoding));
            return std::nullopt;
        }
        return reading.names;
    }
    Reading utf8 = read_lines(lines, ListEncoding::Utf8, true);
    Reading gbk = read_lines(lines, ListEncoding::Gbk, true);
    if (utf8.bad_line == 0 && (gbk.bad_line != 0 || !more_chinese(gbk, utf8)))
        return utf8.names;
    if (gbk.bad_line == 0)
        return gbk.names;
    // The reading that got further is the likelier one; its first bad line is where the list goes wrong.
    error = QStringLiteral("第%1行既不是UTF-8也不是GBK编码的站名（可用 --encoding 指明编码）")
                .arg(std::max(utf8.bad_line, gbk.bad_line));
    return std::nullopt;
}

std::optional<QStringList> read_station_list(const QString& path, ListEncoding encoding, QString& error)
{
    QString reason;
    const std::optional<QByteArray> bytes = read_capped_file(path, kPageSizeCap, reason);
    if (!bytes) {
        error = QStringLiteral("无法读取站名文件 %1：%2").arg(path, reason);
        return std::nullopt;
    }
    auto names = station_names(*bytes, encoding, reason);
    if (!names)
        error = QStringLiteral("站名文件 %1 %2").arg(path, reason);
    return names;
}

} // namespace ostrel
