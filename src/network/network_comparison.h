// SPDX-License-Identifier: MIT
#pragma once

#include "network/network_change.h"
#include "network/run_difference.h"
#include "routes/route.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// One train that changed, listed once whatever the number of ways.
struct TrainDifference {
    ChangeSet changes;
    std::optional<std::size_t> earlier; // the train in each sweep's list, when it has one
    std::optional<std::size_t> later;
    std::string train_no;         // the later numbers, "K1234/K1235", or the earlier for a stopped train
    std::string earlier_train_no; // for 改号
    std::string start_station, end_station, earlier_start_station, earlier_end_station;
    std::string details;
    std::vector<StationMark> stations; // the stations it changed at, with what changed there

    bool operator==(const TrainDifference&) const = default;
};

// At one station: how many trains calling there (in either sweep) changed there in each way, and how many did not.
struct StationTally {
    std::string station;
    std::array<std::size_t, kNetworkChangeCount> changed{};
    std::size_t unchanged = 0;

    std::size_t changes() const;
};

struct NetworkComparison {
    std::vector<TrainDifference> differences; // by first change, then train number in code-point order
    // Trains per change, a train changed in several ways counted under each.
    std::array<std::size_t, kNetworkChangeCount> counts{};
    std::size_t unchanged = 0;
    std::vector<StationTally> stations; // the most changes first, then by name in code-point order
};

// Each train of the two sweeps once (see match_trains and compare_runs for the rules). The result does not depend
// on the order of either list.
NetworkComparison compare_networks(const std::vector<Route>& earlier, const std::vector<Route>& later);

// "新增3，停开2，改号1，改始发终到0，改停站1，改点5，不变585".
std::string network_counts_line(const NetworkComparison& comparison);

} // namespace ostrel
