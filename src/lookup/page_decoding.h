// SPDX-License-Identifier: MIT
#pragma once

#include "lookup/declared_charset.h"

#include <QByteArray>

namespace ostrel {

// Turns the body of a page into UTF-8. The first rule that names a usable character set wins:
// 1. a byte-order mark (UTF-8, UTF-16, UTF-32), as browsers do, since it cannot be there by accident;
// 2. the charset parameter of the Content-Type header;
// 3. the declaration the HTML standard's prescan finds in the first 4 KiB (page_declared_charset);
// 4. bytes that are valid UTF-8, but perhaps for a character cut off at the end, are read as UTF-8;
// 5. anything else is read as GB18030, the superset of what Chinese sites send undeclared.
// Names the platform does not know are passed over. GB2312 and GBK are read as GB18030, their superset.
// Bytes invalid in the chosen character set become U+FFFD.
QByteArray decode_page(const QByteArray& body, const QByteArray& content_type_header);

} // namespace ostrel
