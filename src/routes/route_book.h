// SPDX-License-Identifier: MIT
#pragma once

#include "model/station_call.h"
#include "routes/route.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel {

// Every train's route rebuilt from a set of station reads, found by train number.
class RouteBook {
public:
    RouteBook() = default;
    explicit RouteBook(std::vector<Route> routes);

    // One route per train, by the number it starts under in code-point order. A train under two numbers is one
    // route, found by either number.
    const std::vector<Route>& routes() const { return routes_; }
    const Route* find(std::string_view train_no) const;

private:
    std::vector<Route> routes_;
    std::vector<std::pair<std::string, std::size_t>> by_number_; // every number, sorted, to its route
};

// How a route is rebuilt from the calls of its number:
// - Start and end: each page names them; the route takes the name most pages give (a tie goes to a name whose own
//   station's page says the train starts or ends there, then to code-point order). Each page naming another is
//   reported; its call still counts by its times.
// - Order: pages give times of day only, so calls are laid on one clock cut where the run begins: at the start's
//   departure when the start's page lists the train, else just after the end's arrival, else at the longest gap
//   between two calls' times. A call sits at its arrival, or its departure where it has none; a stop's departure is
//   its arrival plus the dwell. A call whose times cannot follow the one before it (its arrival before that one's
//   departure) is left out and reported: the calls kept are the most that fit one order.
// - Runs over 24 hours: with both ends read, a call leaving later on the clock than the end arrives means the run
//   lasts into another day. A reading is then an order of the calls in which each arrives no earlier than the one
//   before leaves and within a day of it, the end last, within 72 hours of the start (past the longest runs there
//   are). The runs of other trains that leave no doubt (within a day, every call placed) order the stations along
//   their lines: a run calling at two stations of known order orients itself, either way, and orders the others it
//   calls at, seeded by the start coming first and the end last. A call (or the end) whose time every reading
//   allowed by the times and that order shares is placed at it; any other is left out and named as unsure. Where
//   that order allows no reading at all, the times alone decide.
// - A train returning to its start: where the station's page lists it twice, the row with a departure starts the
//   run and the one with an arrival ends it; where it lists it once with both times, the departure starts the run
//   and the arrival ends it.
// - One train under two numbers: a number seen where the train starts but not where it ends, and another seen where
//   it ends but not where it starts, with the same start and end, the same times at every station both are seen
//   at, at most one such station, and every call of the first before every call of the second on one clock. The
//   number changes at the station both are seen at, else at the first station seen under the second. A number
//   that fits more than one other is left alone and reported.
// The routes of every train number in `calls` (each station's page as read, in any order; a station's calls are its
// page's rows). The result does not depend on the calls' order.
RouteBook build_routes(std::span<const StationCall> calls);

// One train's route from the calls of its number (other numbers' calls are ignored, for a second number and for the
// order of stations alike); nothing when no call has it.
std::optional<Route> build_route(std::string_view train_no, std::span<const StationCall> calls);

} // namespace ostrel
