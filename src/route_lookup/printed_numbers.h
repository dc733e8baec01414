// SPDX-License-Identifier: MIT
#pragma once

#include <set>
#include <string>
#include <vector>

namespace ostrel {

// The forms stored calls may print a train under when it is asked for as `asked`, without a slash number of the
// archive's: that text, each number in it ("K1/K4" holds two), and each in upper case.
std::set<std::string> plain_forms(const std::string& asked);

// The numbers of `slash_numbers` (the archive's numbers printed with a slash) that name a number of `asked` in either
// half, letter case ignored, with each one's other half, whose plain calls the route joins.
std::set<std::string> slash_forms(const std::string& asked, const std::vector<std::string>& slash_numbers);

} // namespace ostrel
