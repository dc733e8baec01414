// SPDX-License-Identifier: MIT
#pragma once

#include "network_generator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::bench {

// Trains along one line, its stations given in order: each runs a stretch of three or more of them, 下行 or 上行,
// calling at its stretch's two ends and at about two in three of the stations between; some run past midnight.
// Numbered C1, C2, … (no generated network uses C). The same arguments always give the same trains.
std::vector<NetworkTrain> line_trains(const std::vector<std::string>& stations, int trains, std::uint64_t seed);

} // namespace ostrel::bench
