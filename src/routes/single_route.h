// SPDX-License-Identifier: MIT
#pragma once

#include "model/station_call.h"
#include "routes/route.h"

#include <string_view>
#include <vector>

namespace ostrel {

class StationOrder;

// The route of the train whose calls these are: one number's, or a train's under two numbers with the first
// number's calls first. Calls repeated (the same station and times) count once, the first of them. `label` is the
// number the problems name; `order`, where given, orders the stations of a run over a day.
Route single_route(std::string_view label, std::vector<const StationCall*> calls, const StationOrder* order = nullptr);

} // namespace ostrel
