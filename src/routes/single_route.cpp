// SPDX-License-Identifier: MIT
#include "routes/single_route.h"

#include "model/text_order.h"
#include "routes/call_order.h"
#include "routes/endpoint_vote.h"

#include <algorithm>
#include <array>

namespace ostrel {

namespace {

// What makes two calls one: the train's number and class aside, since a train under two numbers is listed under
// both where its number changes.
std::array<std::string_view, 5> call_key(const StationCall* call)
{
    const TrainRecord& r = call->record;
    return {call->station, r.pass_arrival_time, r.pass_departure_time, r.start_station, r.end_station};
}

bool key_less(const StationCall* a, const StationCall* b)
{
    const auto ka = call_key(a);
    const auto kb = call_key(b);
    for (std::size_t i = 0; i < ka.size(); ++i) {
        if (const int order = compare_code_points(ka[i], kb[i]); order != 0)
            return order < 0;
    }
    return false;
}

void drop_repeats(std::vector<const StationCall*>& calls)
{
    std::stable_sort(calls.begin(), calls.end(), key_less);
    const auto same = [](const StationCall* a, const StationCall* b) { return call_key(a) == call_key(b); };
    calls.erase(std::unique(calls.begin(), calls.end(), same), calls.end());
}

} // namespace

Route single_route(std::string_view label, std::vector<const StationCall*> calls, const StationOrder* order)
{
    drop_repeats(calls);
    Route route;
    if (!calls.empty())
        route.train_no = calls.front()->record.train_no;
    AgreedEndpoint start = agreed_endpoint(label, calls, Endpoint::Start);
    AgreedEndpoint end = agreed_endpoint(label, calls, Endpoint::End);
    PlacedCalls placed = place_calls(label, calls, start.station, end.station, order);
    route.start_station = std::move(start.station);
    route.end_station = std::move(end.station);
    route.stops = std::move(placed.stops);
    route.unplaced = std::move(placed.unplaced);
    for (auto* problems : {&start.problems, &end.problems, &placed.problems})
        route.problems.insert(route.problems.end(), problems->begin(), problems->end());
    return route;
}

} // namespace ostrel
