// SPDX-License-Identifier: MIT
#pragma once

#include "diagram/diagram.h"
#include "routes/route_book.h"

#include <string>
#include <vector>

namespace ostrel::diagram {

// Every route calling at two or more of the line's stations, by number in code-point order:
// - its calls there in its own order, cut into pieces where it leaves the line and comes back: calls off the line
//   between two on it that return to the same station or go against its direction (other calls off the line are
//   stations the line leaves out); a piece of one call is not drawn;
// - 下行 when its last call on the line is at a later station than its first, 上行 otherwise;
// - its times from midnight of the day of its first call on the line, running on past 1440 after midnight;
// - the number it runs under on the line in the 下行 or 上行 slot; a train under two numbers puts each where its
//   parity says (odd 下行, even 上行), and where parity does not tell them apart, the first in its own direction.
// A call on the line with calls off it on both sides is in no piece; `notes` names the trains missing one.
std::vector<DiagramTrain> trains_on_line(const PlacedLine& line, const RouteBook& routes,
                                         std::vector<std::string>& notes);

} // namespace ostrel::diagram
