// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace ostrel {

// The character set a page's first 4 KiB declare, found as the HTML standard's prescan finds it: comments, `<!…>`,
// `<?…>` and `</…>` are passed over, and so is every other tag with its attributes, so a declaration inside a
// comment or an attribute's value counts for nothing. A `<meta>` declares through its charset attribute, or through
// a content attribute's "charset=" beside http-equiv="Content-Type"; a label the platform knows no character set
// for, or a tag cut off at the window's end, declares nothing and the scan goes on. The label is given trimmed and in
// lower case, as the prescan reads it; empty when nothing is declared.
QByteArray page_declared_charset(QByteArrayView body);

} // namespace ostrel
