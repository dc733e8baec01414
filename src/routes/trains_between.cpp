// SPDX-License-Identifier: MIT
#include "routes/trains_between.h"

#include "model/text_order.h"

#include <algorithm>

namespace ostrel {

namespace {

constexpr int kDay = 24 * 60;

std::optional<TrainBetween> between(const Route& route, std::string_view from, std::string_view to)
{
    const auto& stops = route.stops;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (stops[i].station != from || !stops[i].departure_at)
            continue;
        for (std::size_t j = i + 1; j < stops.size(); ++j) {
            if (stops[j].station == to && stops[j].arrival_at)
                return TrainBetween{&route, i, j, *stops[j].arrival_at - *stops[i].departure_at};
        }
    }
    return std::nullopt;
}

int leaves_at(const TrainBetween& t)
{
    return *t.route->stops[t.from_stop].departure_at % kDay;
}

bool calls_at(const Route& route, std::string_view station)
{
    const auto at = [&](const RouteStop& stop) { return stop.station == station; };
    return std::any_of(route.stops.begin(), route.stops.end(), at) ||
           std::any_of(route.unplaced.begin(), route.unplaced.end(), at);
}

bool placed_at(const Route& route, std::string_view station)
{
    return route.stop_at(station).has_value();
}

} // namespace

std::vector<TrainBetween> trains_between(const RouteBook& book, std::string_view from, std::string_view to)
{
    std::vector<TrainBetween> trains;
    for (const Route& route : book.routes()) {
        if (auto t = between(route, from, to))
            trains.push_back(*t);
    }
    std::sort(trains.begin(), trains.end(), [](const TrainBetween& a, const TrainBetween& b) {
        if (leaves_at(a) != leaves_at(b))
            return leaves_at(a) < leaves_at(b);
        return code_point_less(a.route->stops[a.from_stop].train_no, b.route->stops[b.from_stop].train_no);
    });
    return trains;
}

std::vector<const Route*> trains_unsure_between(const RouteBook& book, std::string_view from, std::string_view to)
{
    std::vector<const Route*> unsure;
    for (const Route& route : book.routes()) {
        const bool both = calls_at(route, from) && calls_at(route, to);
        // Where it ends it goes no further, and where it starts it has not been.
        const bool loop = route.start_station == route.end_station;
        const bool other_way = !loop && (route.end_station == from || route.start_station == to);
        if (both && !other_way && (!placed_at(route, from) || !placed_at(route, to)) && !between(route, from, to))
            unsure.push_back(&route);
    }
    return unsure;
}

} // namespace ostrel
