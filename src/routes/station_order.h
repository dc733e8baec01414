// SPDX-License-Identifier: MIT
#pragma once

#include "routes/route.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ostrel {

// Which station comes before which along a line, as the trains whose runs leave no doubt show it: a run within one
// day with every call placed. A train running the line either way orders the same stations, so a run gives an
// order only once one of its pairs is known for the train asked about.
class StationOrder {
public:
    // Kept when the route is such a run, with no station twice; others are passed over.
    void add_run(const Route& route);
    bool empty() const { return runs_.empty(); }

    // For a train from `start` to `end` calling at `stations` between them: for each station, the indices of those
    // that come before it. Start and end seed the order; each run holding two stations of known order orients
    // itself and orders its others, until none is left. Empty lists throughout where the runs disagree.
    std::vector<std::vector<std::size_t>> before(std::string_view start, std::string_view end,
                                                 const std::vector<std::string_view>& stations) const;

private:
    std::vector<std::vector<std::string>> runs_;
    std::unordered_map<std::string, std::vector<std::size_t>> runs_at_; // station to the runs calling there
};

} // namespace ostrel
