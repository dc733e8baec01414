// SPDX-License-Identifier: MIT
#include "routes/second_numbers.h"

#include "model/text_order.h"
#include "routes/single_route.h"

#include <algorithm>
#include <map>
#include <optional>

namespace ostrel {

namespace {

bool seen_at(const NumberedRoute& n, std::string_view station)
{
    return !station.empty() && std::any_of(n.calls.begin(), n.calls.end(),
                                           [&](const StationCall* call) { return call->station == station; });
}

// The numbers that might be one half of a train: seen where it starts and not where it ends, or the other way.
struct Halves {
    std::vector<std::size_t> first;
    std::vector<std::size_t> second;
};

std::map<std::pair<std::string, std::string>, Halves> halves_by_ends(const std::vector<NumberedRoute>& numbers)
{
    std::map<std::pair<std::string, std::string>, Halves> halves;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const Route& r = numbers[i].route;
        const bool at_start = seen_at(numbers[i], r.start_station);
        const bool at_end = seen_at(numbers[i], r.end_station);
        if (at_start == at_end || r.start_station.empty() || r.end_station.empty())
            continue;
        Halves& h = halves[{r.start_station, r.end_station}];
        (at_start ? h.first : h.second).push_back(i);
    }
    return halves;
}

// The one station both numbers are seen at with the same times, "" for none, or nothing when they are not one train.
std::optional<std::string_view> shared_station(const NumberedRoute& a, const NumberedRoute& b)
{
    std::optional<std::string_view> shared = "";
    for (const StationCall* x : a.calls) {
        for (const StationCall* y : b.calls) {
            if (x->station != y->station)
                continue;
            const bool same_times = x->record.pass_arrival_time == y->record.pass_arrival_time &&
                                    x->record.pass_departure_time == y->record.pass_departure_time;
            if (!same_times || !shared->empty())
                return std::nullopt;
            shared = x->station;
        }
    }
    return shared;
}

// The two numbers' route as one train, when every call of the first comes before every call of the second.
std::optional<Route> joined_route(const NumberedRoute& first, const NumberedRoute& second)
{
    const auto shared = shared_station(first, second);
    if (!shared)
        return std::nullopt;
    std::vector<const StationCall*> calls = first.calls;
    calls.insert(calls.end(), second.calls.begin(), second.calls.end());
    Route route = single_route(first.route.train_no + '/' + second.route.train_no, std::move(calls));
    const std::size_t expected = first.route.stops.size() + second.route.stops.size() - (shared->empty() ? 0 : 1);
    const auto change = std::find_if(route.stops.begin(), route.stops.end(),
                                     [&](const RouteStop& s) { return s.train_no == second.route.train_no; });
    const bool in_order =
        std::all_of(change, route.stops.end(), [&](const RouteStop& s) { return s.train_no == second.route.train_no; });
    if (route.stops.size() != expected || !in_order || change == route.stops.end())
        return std::nullopt;
    route.train_no = first.route.train_no;
    route.second_no = second.route.train_no;
    route.change_station = shared->empty() ? change->station : std::string(*shared);
    return route;
}

// In code-point order, so that the text does not depend on the order the calls came in.
std::string numbers_text(const std::vector<NumberedRoute>& numbers, const std::vector<std::size_t>& which)
{
    std::vector<std::string_view> names;
    for (std::size_t i : which)
        names.push_back(numbers[i].route.train_no);
    std::sort(names.begin(), names.end(), [](std::string_view a, std::string_view b) { return code_point_less(a, b); });
    std::string text;
    for (std::string_view name : names)
        text += (text.empty() ? "" : "、") + std::string(name);
    return text;
}

void report_ambiguous(std::vector<NumberedRoute>& numbers, std::size_t i, const std::vector<std::size_t>& fits)
{
    Route& r = numbers[i].route;
    r.problems.push_back(r.train_no + "：可能与" + numbers_text(numbers, fits) + "是同一列车，无法确定是哪一个");
}

void join_within(std::vector<NumberedRoute>& numbers, const Halves& halves)
{
    std::map<std::size_t, std::vector<std::size_t>> fits_first;
    std::map<std::size_t, std::vector<std::size_t>> fits_second;
    std::map<std::pair<std::size_t, std::size_t>, Route> joins;
    for (std::size_t f : halves.first) {
        for (std::size_t s : halves.second) {
            if (auto route = joined_route(numbers[f], numbers[s])) {
                fits_first[f].push_back(s);
                fits_second[s].push_back(f);
                joins.emplace(std::pair{f, s}, std::move(*route));
            }
        }
    }
    for (auto& [f, seconds] : fits_first) {
        const std::size_t s = seconds.front();
        if (seconds.size() == 1 && fits_second[s].size() == 1) {
            numbers[f].route = std::move(joins.at({f, s}));
            numbers[s].joined = true;
        } else if (seconds.size() > 1) {
            report_ambiguous(numbers, f, seconds);
        }
    }
    for (auto& [s, firsts] : fits_second) {
        if (firsts.size() > 1)
            report_ambiguous(numbers, s, firsts);
    }
}

} // namespace

void join_second_numbers(std::vector<NumberedRoute>& numbers)
{
    for (const auto& [ends, halves] : halves_by_ends(numbers))
        join_within(numbers, halves);
}

} // namespace ostrel
