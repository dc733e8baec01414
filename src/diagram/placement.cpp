// SPDX-License-Identifier: MIT
#include "diagram/placement.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace ostrel::diagram {

namespace {

// A single station without km sends the whole line to the ruler, because positions in km and in
// minutes cannot share one scale.
bool every_km_given(const Line& line)
{
    for (const LineStation& station : line.stations) {
        if (!station.km)
            return false;
    }
    return true;
}

// Seconds from each stop's departure to the next one's arrival, at neighbouring stations of the line.
std::vector<std::optional<int>> shortest_runs(const Line& line, const RouteBook& routes)
{
    std::unordered_map<std::string, std::size_t> index;
    // `emplace` keeps the first index if a name occurs twice.
    for (std::size_t i = 0; i < line.stations.size(); ++i)
        index.emplace(line.stations[i].name, i);
    // Slot i is the gap between stations i and i + 1; it stays empty until some train runs it
    // directly.
    std::vector<std::optional<int>> shortest(line.stations.size() - 1);
    for (const Route& route : routes.routes()) {
        for (std::size_t k = 0; k + 1 < route.stops.size(); ++k) {
            const RouteStop& here = route.stops[k];
            const RouteStop& next = route.stops[k + 1];
            const auto a = index.find(here.station);
            const auto b = index.find(next.station);
            if (a == index.end() || b == index.end())
                continue;
            // Taking the lower index puts both directions in one slot: 3 to 4 and 4 to 3 both give
            // 3. A jump from 3 to 5, or a repeated station, is not a neighbouring pair and is
            // skipped.
            const std::size_t low = std::min(a->second, b->second);
            if (std::max(a->second, b->second) != low + 1)
                continue;
            // A stop with only one of its two times uses that one for both.
            const std::optional<int> leave = here.departure_at ? here.departure_at : here.arrival_at;
            const std::optional<int> reach = next.arrival_at ? next.arrival_at : next.departure_at;
            // Without this check a zero or negative run would win as the shortest.
            if (!leave || !reach || *reach <= *leave)
                continue;
            // Route times count minutes: leaving at 485 and arriving at 492 gives 420 seconds.
            const int seconds = (*reach - *leave) * 60;
            if (!shortest[low] || seconds < *shortest[low])
                shortest[low] = seconds;
        }
    }
    return shortest;
}

// Call only when every station has km, as each is dereferenced unchecked. Km of 120, 95, 60 give
// positions 0, 25, 60.
void place_by_km(PlacedLine& placed)
{
    placed.placement = Placement::Kilometres;
    const double first = *placed.line.stations.front().km;
    for (const LineStation& station : placed.line.stations)
        placed.position.push_back(std::abs(*station.km - first));
    placed.notes.push_back(*placed.line.stations.back().km > first
                               ? "按给出的里程排列车站"
                               : "按给出的里程排列车站；里程沿线递减，按与首站的距离排列");
}

// Positions are minutes from the first station, so `position` gets one entry more than
// `ruler_seconds`.
void place_by_ruler(PlacedLine& placed, const RouteBook& routes)
{
    placed.placement = Placement::Ruler;
    const std::vector<std::optional<int>> shortest = shortest_runs(placed.line, routes);
    const bool some_km = std::any_of(placed.line.stations.begin(), placed.line.stations.end(),
                                     [](const LineStation& station) { return station.km.has_value(); });
    placed.notes.push_back(
        some_km ? "只有部分车站给出里程，不用里程，按标尺排列车站：相邻两站间取任一列车直接运行的最短时分"
                : "没有给出里程，按标尺排列车站：相邻两站间取任一列车直接运行的最短时分");
    placed.position.push_back(0);
    for (std::size_t i = 0; i < shortest.size(); ++i) {
        const int seconds = shortest[i].value_or(kUnrunGapSeconds);
        if (!shortest[i])
            placed.notes.push_back(placed.line.stations[i].name + "—" + placed.line.stations[i + 1].name +
                                   "：没有列车在两站间直接运行，按" + std::to_string(kUnrunGapSeconds / 60) +
                                   "分钟排列");
        placed.ruler_seconds.push_back(seconds);
        // Gaps of 420 seconds and one unrun give positions 0, 7, 17.
        placed.position.push_back(placed.position.back() + seconds / 60.0);
    }
}

} // namespace

PlacedLine place_line(Line line, const RouteBook& routes)
{
    PlacedLine placed;
    placed.line = std::move(line);
    if (every_km_given(placed.line))
        place_by_km(placed);
    else
        place_by_ruler(placed, routes);
    return placed;
}

} // namespace ostrel::diagram
