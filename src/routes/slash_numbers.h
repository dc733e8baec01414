// SPDX-License-Identifier: MIT
#pragma once

#include "routes/second_numbers.h"

#include <vector>

namespace ostrel {

// Makes each number printed as "K1/K4" one route with the calls of K1 and K4 that name its start and end (the rule
// is stated with build_routes), kept by the slash number's entry; the two plain numbers' entries are marked joined.
void join_slash_numbers(std::vector<NumberedRoute>& numbers);

} // namespace ostrel
