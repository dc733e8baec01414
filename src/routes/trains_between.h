// SPDX-License-Identifier: MIT
#pragma once

#include "routes/route_book.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace ostrel {

// A train that calls at one station and later at another, for a between-stations list.
struct TrainBetween {
    const Route* route = nullptr;
    std::size_t from_stop = 0;
    std::size_t to_stop = 0;
    int minutes = 0; // from the departure at one to the arrival at the other
};

// The trains calling at `from` and later at `to`, by departure time at `from` (time of day), then number.
std::vector<TrainBetween> trains_between(const RouteBook& book, std::string_view from, std::string_view to);

// The trains calling at both whose route cannot tell whether they go from `from` to `to`, since the day of a call
// there is unsure: they are named, never passed over. By number.
std::vector<const Route*> trains_unsure_between(const RouteBook& book, std::string_view from, std::string_view to);

} // namespace ostrel
