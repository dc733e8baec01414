// SPDX-License-Identifier: MIT
#pragma once

#include "model/station_call.h"
#include "routes/route.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class StationOrder;

struct PlacedCalls {
    std::vector<RouteStop> stops;      // in order along the run
    std::vector<std::string> problems; // the calls left out, and why
    std::vector<RouteStop> unplaced;   // those calls, as their pages give them
};

// One train's calls laid out in order along its run, given the start and end station its pages agree on (the rules
// are stated with build_routes). `label` is the number the problems name. `order`, where given, is what other
// trains show of the order of stations, for a run over a day.
PlacedCalls place_calls(std::string_view label, std::span<const StationCall* const> calls, std::string_view start,
                        std::string_view end, const StationOrder* order = nullptr);

} // namespace ostrel
