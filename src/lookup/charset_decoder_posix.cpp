// SPDX-License-Identifier: MIT
#include "lookup/charset_decoder.h"

#include <QStringDecoder>

namespace ostrel {

QByteArray charset_standard_name(const QByteArray& label)
{
    if (label.isEmpty())
        return {};
    const QStringDecoder decoder(label.constData());
    if (!decoder.isValid())
        return {};
    // A few of ICU's sets have neither a MIME nor an IANA name; the label still opens them.
    return decoder.name() ? QByteArray(decoder.name()) : label;
}

QString decode_charset(const QByteArray& standard_name, const QByteArray& bytes)
{
    QStringDecoder decoder(standard_name.constData(), QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace ostrel
