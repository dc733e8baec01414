// SPDX-License-Identifier: MIT
#pragma once

#include <set>
#include <string>
#include <vector>

namespace ostrel {

// The numbers stored calls may print a train under when it is asked for as `asked`: that text, each number in it
// ("K1/K4" holds two), each in upper case too, and every number of `slash_numbers` (the archive's numbers printed
// with a slash) naming one of them in either half, letter case ignored, with that number's other half.
std::set<std::string> printed_forms(const std::string& asked, const std::vector<std::string>& slash_numbers);

} // namespace ostrel
