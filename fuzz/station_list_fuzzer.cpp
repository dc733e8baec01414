// SPDX-License-Identifier: MIT
// The station-list reader behind -f on arbitrary bytes, in each of its three ways: told UTF-8, told GBK, and
// worked out from the bytes. Checked: a list or an error naming one of its lines, never both; names trimmed and
// never blank, one a line at most; a list worked out from the bytes is the one told UTF-8 or told GBK would give,
// or, behind a UTF-8 byte-order mark, the one told UTF-8 gives; valid UTF-8 told as such reads as a whole decode
// splits.
// Input: the list's bytes.

#include "cli/station_list.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using ostrel::cli::ListEncoding;

void require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "station_list_fuzzer: %s\n", what);
    std::abort();
}

struct Reading {
    std::optional<QStringList> names;
    QString error;
};

Reading read(const QByteArray& bytes, ListEncoding encoding)
{
    Reading reading;
    reading.names = ostrel::cli::station_names(bytes, encoding, reading.error);
    return reading;
}

void check_shape(const Reading& reading, qsizetype lines)
{
    if (!reading.names) {
        static const QRegularExpression line(QStringLiteral("^第(\\d+)行"));
        const QRegularExpressionMatch match = line.match(reading.error);
        require(match.hasMatch(), "an error that names the line");
        const qsizetype named = match.captured(1).toLongLong();
        require(named >= 1 && named <= lines, "the line named is one of the list's");
        return;
    }
    require(reading.names->size() <= lines, "at most one name a line");
    for (const QString& name : *reading.names) {
        require(!name.isEmpty() && name == name.trimmed(), "names trimmed and never blank");
        require(!name.contains(u'\n'), "a name within its line");
    }
}

// Valid UTF-8 decoded whole and split, byte-order marks opening a line passed over: what reading it line by line
// must give.
std::optional<QStringList> whole_utf8(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    QStringList names;
    for (QString line : text.split(u'\n')) {
        while (line.startsWith(QChar::ByteOrderMark))
            line.remove(0, 1);
        if (const QString name = line.trimmed(); !name.isEmpty())
            names.append(name);
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype lines = bytes.count('\n') + 1;
    const Reading utf8 = read(bytes, ListEncoding::Utf8);
    const Reading gbk = read(bytes, ListEncoding::Gbk);
    const Reading detected = read(bytes, ListEncoding::Detect);
    for (const Reading* reading : {&utf8, &gbk, &detected})
        check_shape(*reading, lines);

    if (const std::optional<QStringList> whole = whole_utf8(bytes))
        require(utf8.names == whole, "valid UTF-8 reads as its whole decode splits");
    else
        require(!utf8.names, "invalid UTF-8 refused when told UTF-8");

    if (!detected.names)
        return 0;
    if (QStringConverter::encodingForData(bytes)) {
        require(!bytes.startsWith("\xEF\xBB\xBF") || detected.names == utf8.names, "a UTF-8 mark's reading");
        return 0;
    }
    require(detected.names == utf8.names || detected.names == gbk.names,
            "a list worked out is the one told UTF-8 or told GBK gives");
    return 0;
}
