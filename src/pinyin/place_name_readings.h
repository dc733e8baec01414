// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// Adds the readings a character takes only inside certain place names, wherever `name` holds one of them.
// `readings` has one list per character of `name`; the texts added are static.
void add_place_name_readings(std::u32string_view name, std::vector<std::vector<std::string_view>>& readings);

} // namespace ostrel
