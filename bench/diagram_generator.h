// SPDX-License-Identifier: MIT
#pragma once

#include "diagram/diagram.h"

#include <cstdint>

namespace ostrel::bench {

// A small line of five stations by kilometres, a train of every class on it: G1 down with stops, D5 up skipping a
// station, C2001 down over one pair, Z281/Z284 down past midnight changing its number, 6001 up in two pieces.
diagram::Diagram sample_diagram();

// A line of `stations` stations by kilometres with about `trains` trains of every class both ways, some past
// midnight: the same diagram for the same arguments.
diagram::Diagram generated_diagram(std::size_t stations, std::size_t trains, std::uint64_t seed = 38);

} // namespace ostrel::bench
