// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace ostrel {

// True when xml is well-formed XML 1.0 of the plain kind libxlsxwriter writes: the declaration it writes or none,
// one root element, elements, attributes, text and the predefined and character references, ASCII names, UTF-8 text.
// False when it is not, or when it uses anything else (comments, CDATA, processing instructions, a document type, a
// nesting deeper than 256): such a text may still be well formed, and a strict parser must decide. One pass over the
// bytes, with no tree and no copy; never true where a strict parser would find an error.
bool plainly_well_formed(std::string_view xml);

} // namespace ostrel
