// SPDX-License-Identifier: MIT
#include "diagram/diagram_trains.h"

#include "model/text_order.h"

#include <algorithm>
#include <unordered_map>

namespace ostrel::diagram {

namespace {

// Matches routes against one line's stations by name and turns those with at least two calls there
// into trains to draw. trains_on_line builds the name index once, then for each route collects the
// calls and settles the direction, which set_numbers and pieces_of both need. From there on,
// stations are indexes into the line and times are minutes from one day start shared by the whole
// train.
constexpr int kDay = 24 * 60;

struct LineCall {
    std::size_t stop = 0;    // in the route
    std::size_t station = 0; // in the line
};

std::vector<LineCall> calls_on(const Route& route, const std::unordered_map<std::string, std::size_t>& index)
{
    std::vector<LineCall> calls;
    // Route order and repeated stations are kept. The stop positions keep their gaps too, which is
    // how leaves_and_comes_back later sees calls off the line.
    for (std::size_t i = 0; i < route.stops.size(); ++i) {
        const auto at = index.find(route.stops[i].station);
        if (at != index.end())
            calls.push_back({i, at->second});
    }
    return calls;
}

int first_minute(const RouteStop& stop)
{
    return stop.arrival_at ? *stop.arrival_at : stop.departure_at.value_or(0);
}

DiagramCall diagram_call(const RouteStop& stop, std::size_t station, int day_start)
{
    // A stop with a single time uses it for both, so it has no standing time.
    const int arrival = (stop.arrival_at ? *stop.arrival_at : stop.departure_at.value_or(0)) - day_start;
    const int departure = (stop.departure_at ? *stop.departure_at : stop.arrival_at.value_or(0)) - day_start;
    return {station, arrival, departure, stop.train_no};
}

// Calls off the line between two on it are stations the line leaves out, unless the train comes back the way it
// went: to the same station, or against its direction.
bool leaves_and_comes_back(const LineCall& before, const LineCall& after, bool down)
{
    // Neighbouring stops of the route have nothing off the line between them, so even a reversal
    // there does not cut.
    if (after.stop == before.stop + 1)
        return false;
    // For a down train, going off the line between stations 3 and 5 stays one piece; from 3 back
    // to 3, or to 2, starts a new one.
    return after.station == before.station || (after.station > before.station) != down;
}

std::vector<DiagramPiece> pieces_of(const Route& route, const std::vector<LineCall>& calls, bool down)
{
    // Integer division rounds down to the day: a first call at 1500 gives 1440, so it is drawn at
    // 60 and a later call at 2900 at 1460.
    const int day_start = first_minute(route.stops[calls.front().stop]) / kDay * kDay;
    std::vector<DiagramPiece> pieces(1);
    for (std::size_t k = 0; k < calls.size(); ++k) {
        if (k > 0 && leaves_and_comes_back(calls[k - 1], calls[k], down))
            pieces.emplace_back();
        pieces.back().calls.push_back(diagram_call(route.stops[calls[k].stop], calls[k].station, day_start));
    }
    // One call gives no line to draw. trains_on_line finds these losses by comparing call counts.
    std::erase_if(pieces, [](const DiagramPiece& piece) { return piece.calls.size() < 2; });
    return pieces;
}

std::optional<bool> odd(const std::string& number)
{
    if (number.empty() || number.back() < '0' || number.back() > '9')
        return std::nullopt;
    return (number.back() - '0') % 2 == 1;
}

void set_numbers(const Route& route, DiagramTrain& train)
{
    const bool down = train.direction == Direction::Down;
    if (route.second_no.empty()) {
        (down ? train.down_no : train.up_no) = route.train_no;
        return;
    }
    const std::optional<bool> first_odd = odd(route.train_no);
    const std::optional<bool> second_odd = odd(route.second_no);
    // Parity decides only when both numbers end in a digit and differ: G102 with G103 puts G103 in
    // the down slot, whichever way the train runs.
    const bool first_down = first_odd && second_odd && *first_odd != *second_odd ? *first_odd : down;
    train.down_no = first_down ? route.train_no : route.second_no;
    train.up_no = first_down ? route.second_no : route.train_no;
}

} // namespace

std::vector<DiagramTrain> trains_on_line(const PlacedLine& line, const RouteBook& routes,
                                         std::vector<std::string>& notes)
{
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < line.line.stations.size(); ++i)
        index.emplace(line.line.stations[i].name, i);
    std::vector<DiagramTrain> trains;
    for (const Route& route : routes.routes()) {
        const std::vector<LineCall> calls = calls_on(route, index);
        if (calls.size() < 2)
            continue;
        DiagramTrain train;
        train.numbers = route.numbers();
        train.start_station = route.start_station;
        train.end_station = route.end_station;
        train.train_class = train_class(route.train_no);
        const std::size_t first = calls.front().station;
        const std::size_t last = calls.back().station;
        // A route ending at the station it began at is judged by its second call: stations 2, 5, 2
        // count as down.
        const bool down = last != first ? last > first : calls[1].station > first;
        train.direction = down ? Direction::Down : Direction::Up;
        set_numbers(route, train);
        train.pieces = pieces_of(route, calls, down);
        std::size_t kept = 0;
        for (const DiagramPiece& piece : train.pieces)
            kept += piece.calls.size();
        if (kept < calls.size())
            notes.push_back(train.numbers + "：有" + std::to_string(calls.size() - kept) +
                            "次本线停靠前后都在本线以外停靠，不画出");
        if (!train.pieces.empty())
            trains.push_back(std::move(train));
    }
    std::sort(trains.begin(), trains.end(),
              [](const DiagramTrain& a, const DiagramTrain& b) { return code_point_less(a.numbers, b.numbers); });
    return trains;
}

} // namespace ostrel::diagram
