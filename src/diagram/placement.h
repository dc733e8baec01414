// SPDX-License-Identifier: MIT
#pragma once

#include "diagram/diagram.h"
#include "routes/route_book.h"

namespace ostrel::diagram {

// The gap, in seconds, given to a pair of neighbouring stations that no train runs between directly.
inline constexpr int kUnrunGapSeconds = 10 * 60;

// The line placed down the diagram. With km at every station, by km from the first, used exactly (a line whose km
// fall is placed by how far they fall). Otherwise by the ruler of the routes: for each pair of neighbours, the
// shortest time any train takes from its departure at one to its arrival at the other with no call between, in
// either direction; a pair no train runs directly gets kUnrunGapSeconds and a note.
PlacedLine place_line(Line line, const RouteBook& routes);

} // namespace ostrel::diagram
