// SPDX-License-Identifier: MIT
#include "network/network_comparison.h"

#include "model/text_order.h"
#include "network/train_matching.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace ostrel {

namespace {

using Tallies = std::unordered_map<std::string, StationTally>;

void tally(const std::vector<StationMark>& marks, Tallies& tallies)
{
    for (const StationMark& mark : marks) {
        StationTally& station = tallies[mark.station];
        if (mark.changes.empty()) {
            ++station.unchanged;
            continue;
        }
        for (std::size_t change = 0; change < kNetworkChangeCount; ++change)
            station.changed[change] += mark.changes.has(static_cast<NetworkChange>(change)) ? 1 : 0;
    }
}

TrainDifference difference_of(const TrainPair& pair, const std::vector<Route>& earlier, const std::vector<Route>& later,
                              RunDifference run)
{
    TrainDifference difference;
    difference.changes = run.changes;
    difference.earlier = pair.earlier;
    difference.later = pair.later;
    difference.details = std::move(run.details);
    if (pair.earlier) {
        const Route& train = earlier[*pair.earlier];
        difference.train_no = train.numbers();
        difference.earlier_start_station = train.start_station;
        difference.earlier_end_station = train.end_station;
    }
    if (pair.later) {
        const Route& train = later[*pair.later];
        if (run.changes.has(NetworkChange::Renumbered))
            difference.earlier_train_no = std::move(difference.train_no);
        difference.train_no = train.numbers();
        difference.start_station = train.start_station;
        difference.end_station = train.end_station;
    }
    std::erase_if(run.stations, [](const StationMark& mark) { return mark.changes.empty(); });
    difference.stations = std::move(run.stations);
    return difference;
}

bool listed_before(const TrainDifference& a, const TrainDifference& b)
{
    if (a.changes.first() != b.changes.first())
        return a.changes.first() < b.changes.first();
    if (const int order = compare_code_points(a.train_no, b.train_no); order != 0)
        return order < 0;
    return code_point_less(a.earlier_train_no, b.earlier_train_no);
}

std::vector<StationTally> ordered_tallies(Tallies& tallies)
{
    std::vector<StationTally> stations;
    stations.reserve(tallies.size());
    for (auto& [name, station] : tallies) {
        station.station = name;
        stations.push_back(std::move(station));
    }
    std::sort(stations.begin(), stations.end(), [](const StationTally& a, const StationTally& b) {
        if (a.changes() != b.changes())
            return a.changes() > b.changes();
        return code_point_less(a.station, b.station);
    });
    return stations;
}

} // namespace

std::size_t StationTally::changes() const
{
    return std::accumulate(changed.begin(), changed.end(), std::size_t{0});
}

NetworkComparison compare_networks(const std::vector<Route>& earlier, const std::vector<Route>& later)
{
    NetworkComparison result;
    Tallies tallies;
    for (const TrainPair& pair : match_trains(earlier, later)) {
        RunDifference run = !pair.later     ? whole_run(earlier[*pair.earlier], NetworkChange::Stopped)
                            : !pair.earlier ? whole_run(later[*pair.later], NetworkChange::Added)
                                            : compare_runs(earlier[*pair.earlier], later[*pair.later]);
        tally(run.stations, tallies);
        if (run.changes.empty()) {
            ++result.unchanged;
            continue;
        }
        for (std::size_t change = 0; change < kNetworkChangeCount; ++change)
            result.counts[change] += run.changes.has(static_cast<NetworkChange>(change)) ? 1 : 0;
        result.differences.push_back(difference_of(pair, earlier, later, std::move(run)));
    }
    std::sort(result.differences.begin(), result.differences.end(), listed_before);
    result.stations = ordered_tallies(tallies);
    return result;
}

std::string network_counts_line(const NetworkComparison& comparison)
{
    std::string line;
    for (std::size_t change = 0; change < kNetworkChangeCount; ++change)
        line.append(network_change_name(static_cast<NetworkChange>(change)))
            .append(std::to_string(comparison.counts[change]))
            .append("，");
    return line + "不变" + std::to_string(comparison.unchanged);
}

} // namespace ostrel
