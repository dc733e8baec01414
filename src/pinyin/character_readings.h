// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>
#include <vector>

namespace ostrel {

// The readings of a Han character in today's Mandarin (classical ones only for a character that has no other), without
// tones, in ASCII lower case (ü as both v and u), in alphabetical order; none for a character without one. The texts
// are static.
std::vector<std::string_view> character_readings(char32_t code_point);

} // namespace ostrel
