// SPDX-License-Identifier: MIT
#include "routes/station_order.h"

#include <algorithm>
#include <set>

namespace ostrel {

namespace {

// Gathers the station sequences of trains and works out, for one queried train, which of its
// stations come before which. add_run stores a sequence and files its index under each of its
// stations; before uses that index to find the runs touching the query, reduces each to node
// numbers and lets them fill a square matrix, where less[a][b] set to 1 means node a comes before
// node b. A run may be read in either direction, so it adds its pairs only once a pair already in
// the matrix settles which. The matrix therefore grows in rounds until a round adds nothing.
constexpr int kDay = 24 * 60;

bool one_day_run(const Route& route)
{
    if (!route.unplaced.empty() || route.stops.size() < 2)
        return false;
    const RouteStop& first = route.stops.front();
    const RouteStop& last = route.stops.back();
    // The span runs from the first stop's departure to the last stop's arrival, each falling back
    // on that stop's other time. A route with no time at either end is rejected, as is a span of
    // 1440 minutes; 1439 passes.
    const auto from = first.departure_at ? first.departure_at : first.arrival_at;
    const auto to = last.arrival_at ? last.arrival_at : last.departure_at;
    return from && to && *to - *from < kDay;
}

using Matrix = std::vector<std::vector<char>>;

// Orients a run by the pairs already known: 1 along it, -1 against it, 0 for neither, 2 for both.
int orientation(const std::vector<std::size_t>& run, const Matrix& less)
{
    bool along = false;
    bool against = false;
    for (std::size_t i = 0; i < run.size(); ++i) {
        for (std::size_t j = i + 1; j < run.size(); ++j) {
            along = along || less[run[i]][run[j]];
            against = against || less[run[j]][run[i]];
        }
    }
    if (along && against)
        return 2;
    return along ? 1 : against ? -1 : 0;
}

// Writes every pair of the run, not only neighbours: [4, 0, 2] with direction 1 sets less[4][0],
// less[4][2] and less[0][2], and with -1 the mirrored cells.
void order_along(const std::vector<std::size_t>& run, int direction, Matrix& less)
{
    for (std::size_t i = 0; i < run.size(); ++i) {
        for (std::size_t j = i + 1; j < run.size(); ++j) {
            if (direction > 0)
                less[run[i]][run[j]] = 1;
            else
                less[run[j]][run[i]] = 1;
        }
    }
}

} // namespace

void StationOrder::add_run(const Route& route)
{
    if (!one_day_run(route))
        return;
    std::vector<std::string> stations;
    std::set<std::string_view> seen;
    for (const RouteStop& stop : route.stops) {
        // Returning here leaves the object untouched, since nothing is filed until all stops have
        // been checked.
        if (!seen.insert(stop.station).second)
            return;
        stations.push_back(stop.station);
    }
    // runs_.size() is the index this run is about to get, so the filing has to come before the
    // push_back.
    for (const std::string& station : stations)
        runs_at_[station].push_back(runs_.size());
    runs_.push_back(std::move(stations));
}

std::vector<std::vector<std::size_t>> StationOrder::before(std::string_view start, std::string_view end,
                                                           const std::vector<std::string_view>& stations) const
{
    const std::size_t n = stations.size();
    std::vector<std::vector<std::size_t>> result(n);
    // Nodes: the stations, then the start and the end. A station called at twice orders nothing.
    std::unordered_map<std::string_view, std::size_t> node;
    std::set<std::string_view> repeated;
    for (std::size_t i = 0; i < n; ++i) {
        if (!node.emplace(stations[i], i).second)
            repeated.insert(stations[i]);
    }
    // Erased only after the loop: erasing at the second sight would let a third one enter the name
    // again.
    for (std::string_view name : repeated)
        node.erase(name);
    if (start == end || node.count(start) || node.count(end))
        return result;
    node.emplace(start, n);
    node.emplace(end, n + 1);
    Matrix less(n + 2, std::vector<char>(n + 2, 0));
    for (std::size_t i = 0; i < n + 2; ++i) {
        if (i != n)
            less[n][i] = 1;
        if (i != n + 1)
            less[i][n + 1] = 1;
    }
    // The runs calling at two of the nodes, each as the nodes in its order.
    std::set<std::size_t> candidates;
    for (const auto& [name, index] : node) {
        if (const auto found = runs_at_.find(std::string(name)); found != runs_at_.end())
            candidates.insert(found->second.begin(), found->second.end());
    }
    std::vector<std::vector<std::size_t>> runs;
    for (std::size_t r : candidates) {
        std::vector<std::size_t> run;
        for (const std::string& station : runs_[r]) {
            if (const auto found = node.find(station); found != node.end())
                run.push_back(found->second);
        }
        if (run.size() >= 2)
            runs.push_back(std::move(run));
    }
    // Taken in an order of their own, so that what they settle does not depend on the order trains were read in.
    std::sort(runs.begin(), runs.end());
    // Trains with the same calls among the nodes reduce to equal runs; sorting has put these side
    // by side, as unique needs.
    runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
    std::vector<char> settled(runs.size(), 0);
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            if (settled[r])
                continue;
            const int direction = orientation(runs[r], less);
            if (direction == 0)
                continue;
            settled[r] = 1;
            // A run that the known pairs contradict is settled without writing anything, so it is
            // dropped and causes no further round.
            if (direction != 2) {
                order_along(runs[r], direction, less);
                changed = true;
            }
        }
    }
    for (std::size_t i = 0; i < n + 2; ++i) {
        for (std::size_t j = 0; j < n + 2; ++j) {
            if (i != j && less[i][j] && less[j][i])
                return std::vector<std::vector<std::size_t>>(n);
        }
    }
    // Nodes n and n + 1, the start and the end, lie outside these loops and are not listed. Pairs
    // are not chained: when one run gives A before B and another B before C, A is listed for C
    // only if some run holds both.
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = 0; i < n; ++i) {
            if (less[i][j] && node.count(stations[i]))
                result[j].push_back(i);
        }
    }
    return result;
}

} // namespace ostrel
