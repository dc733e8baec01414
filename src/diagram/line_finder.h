// SPDX-License-Identifier: MIT
#pragma once

#include "routes/route_book.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::diagram {

struct FoundLine {
    std::vector<std::string> stations;    // FROM first, TO last
    std::vector<std::string> disagreeing; // a sentence for each train whose order the line does not keep
    std::vector<std::string> left_out;    // a sentence for each station beside the line that is not on it, and why
};

// Every route calling at any station asked for so far, those of `more` included; nothing when they cannot be had.
using RoutesAt = std::function<const RouteBook*(const std::vector<std::string>& more)>;

// The line from `from` to `to` as the trains order it:
// - A train calling at two or more of the line's stations runs 下行 when its calls there keep the line's order
//   (most of its steps between them, FROM before TO where it calls at both) and 上行 otherwise; the stations it calls
//   at between its first and last calls on the line are on the line.
// - A station off the line that a train reaches from a line station and another train leaves for a later line
//   station (both read in the line's direction) lies between the two: the trains starting or ending there chain it
//   in. A train leaving FROM, or reaching TO, can only be running into the line. A train seen at one inner station
//   only does not tell its direction, so it chains a station in together with another such train running on to or
//   coming from another line station.
// - Repeated with the trains of every station added, until none is added; stations are chained in only once no
//   train calls at a new one between two of the line's, as a branch's trains reach past the ends of a line whose
//   inner stations are not known yet.
// - The order is the one most trains' steps give; each train that steps against it is named.
// - A station off the line next to one of its inner stations in some train's run is named with why it stays off.
std::optional<FoundLine> find_line(const std::string& from, const std::string& to, const RoutesAt& routes_at);

} // namespace ostrel::diagram
