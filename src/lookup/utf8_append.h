// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace ostrel {

// Appends the code point's UTF-8 bytes; the readers' text is UTF-8 throughout.
void append_utf8(std::string& out, char32_t c);

} // namespace ostrel
