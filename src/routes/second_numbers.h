// SPDX-License-Identifier: MIT
#pragma once

#include "model/station_call.h"
#include "routes/route.h"

#include <vector>

namespace ostrel {

// One train number's calls and the route made of them alone.
struct NumberedRoute {
    std::vector<const StationCall*> calls;
    Route route;
    bool joined = false; // its calls now belong to the route of the number the train started under
};

// Finds the trains seen under two numbers (the rule is stated with build_routes) and makes each one route, kept by
// the first number; the second is marked joined. A number that fits more than one other gets a problem instead.
// Those printed with a slash ("K1/K4") are joined first, by join_slash_numbers.
void join_second_numbers(std::vector<NumberedRoute>& numbers);

} // namespace ostrel
