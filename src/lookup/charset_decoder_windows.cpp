// SPDX-License-Identifier: MIT
#include "lookup/charset_decoder.h"

#include <QFile>
#include <QStringDecoder>
#include <array>
#include <memory>
#include <unicode/ucnv.h>
#include <unicode/udata.h>

namespace ostrel {
namespace {

// ICU's data, cut down to its converters and their alias table, is embedded; ICU reads it in place for the life
// of the process, so it is loaded once and never freed.
bool converter_data_loaded()
{
    static const bool loaded = [] {
        QFile file(QStringLiteral(":/icu/converters.dat"));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        static const QByteArray data = file.readAll();
        UErrorCode status = U_ZERO_ERROR;
        udata_setCommonData(data.constData(), &status);
        return U_SUCCESS(status) != 0;
    }();
    return loaded;
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter open_converter(const QByteArray& name)
{
    if (!converter_data_loaded())
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.constData(), &status));
    if (status != U_ZERO_ERROR && status != U_AMBIGUOUS_ALIAS_WARNING)
        return nullptr;
    return converter;
}

bool is_qt_builtin(const QByteArray& name)
{
    return QStringConverter::encodingForName(name.constData()).has_value();
}

} // namespace

QByteArray charset_standard_name(const QByteArray& label)
{
    if (label.isEmpty())
        return {};
    if (is_qt_builtin(label))
        return QStringDecoder(label.constData()).name();
    const Converter converter = open_converter(label);
    if (!converter)
        return {};
    // Qt names an ICU converter by its MIME name, else its IANA name.
    UErrorCode status = U_ZERO_ERROR;
    const char* icu_name = ucnv_getName(converter.get(), &status);
    const char* name = ucnv_getStandardName(icu_name, "MIME", &status);
    if (U_FAILURE(status) || !name) {
        status = U_ZERO_ERROR;
        name = ucnv_getStandardName(icu_name, "IANA", &status);
    }
    return name && U_SUCCESS(status) ? QByteArray(name) : label;
}

QString decode_charset(const QByteArray& standard_name, const QByteArray& bytes)
{
    if (is_qt_builtin(standard_name))
        return QStringDecoder(standard_name.constData(), QStringConverter::Flag::Stateless).decode(bytes);
    const Converter converter = open_converter(standard_name);
    if (!converter)
        return {};
    // As Qt converts: ICU's substituting callback for invalid bytes, no flush, and the bytes of a character cut off
    // at the end dropped, since the body is whole. The text is made in pieces, so no size is guessed up front; ICU
    // reports a full piece as an overflow, and any other error fails the read, as an unknown set does.
    QString text;
    text.reserve(bytes.size());
    std::array<UChar, 16384> piece;
    const char* source = bytes.constData();
    const char* const end = source + bytes.size();
    for (;;) {
        UChar* target = piece.data();
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(converter.get(), &target, piece.data() + piece.size(), &source, end, nullptr, false, &status);
        if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR)
            return {};
        text.append(reinterpret_cast<const QChar*>(piece.data()), target - piece.data());
        if (status != U_BUFFER_OVERFLOW_ERROR)
            return text;
    }
}

} // namespace ostrel
