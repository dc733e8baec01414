// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace ostrel {

// The character sets a page may name, as Qt reads them through ICU on Linux. Qt for Windows is built without ICU,
// so there ICU's converters are called directly, the way Qt calls them: both platforms decode alike.

// The standard name of the character set a label names ("gb2312" gives "GB2312"), or empty when unknown.
QByteArray charset_standard_name(const QByteArray& label);

// Decodes a whole body: bytes invalid in the set become U+FFFD, as Qt's stateless decoders make them.
QString decode_charset(const QByteArray& standard_name, const QByteArray& bytes);

} // namespace ostrel
