// SPDX-License-Identifier: MIT
#pragma once

#include "routes/route.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace ostrel {

// A train of the earlier sweep and the later, or of one of them only.
struct TrainPair {
    std::optional<std::size_t> earlier;
    std::optional<std::size_t> later;
    bool renumbered_run = false; // paired by its run, under numbers that share nothing

    bool operator==(const TrainPair&) const = default;
};

// How far a run may move and still be the same train under another number.
inline constexpr int kRenumberedShiftMinutes = 30;

// Pairs the trains of two sweeps, each train at most once:
// 1. by number: trains that share a number and a station or the time of their first call are one train, the pair
//    sharing the most numbers first; so a train renumbered at only some stations (G100 over its whole run, later
//    G100 to 乙 and G102 from 丙) stays one train;
// 2. by run, among those left: the same train under other numbers when both name the same start and end station,
//    call at two thirds or more of the longer run's stations, and no time at a station both call at moved more
//    than kRenumberedShiftMinutes (the short way round midnight). The pair differing in the fewest stations, then
//    moved the least in all, goes first. So a number moved to another run, or two numbers swapped, is 改号, and
//    the number's new train elsewhere is left for step 3 or is new;
// 3. by number, among those left, however little the runs share.
// The rest were added or stopped. The result does not depend on the order of either list.
std::vector<TrainPair> match_trains(const std::vector<Route>& earlier, const std::vector<Route>& later);

} // namespace ostrel
