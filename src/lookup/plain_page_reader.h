// SPDX-License-Identifier: MIT
#pragma once

#include "lookup/schedule_parser.h"

#include <optional>
#include <string_view>

namespace ostrel {

// The records of a page whose tree is plain nesting, read straight from its tokens without building the tree; the
// same result parse_schedule_tree gives. Nothing when the page holds anything the tree builder might shape
// otherwise (an end tag that does not close the element open, foreign content, a table-related tag out of place,
// a character it would replace) or whose tree might not be built within its budget: such a page goes to the tree.
// html_utf8: valid UTF-8.
std::optional<ParseResult> read_plain_page(std::string_view html_utf8, std::string_view station_name);

} // namespace ostrel
