// SPDX-License-Identifier: MIT
#include "routes/route_book.h"

#include "model/text_order.h"
#include "routes/second_numbers.h"
#include "routes/single_route.h"
#include "routes/station_order.h"

#include <algorithm>
#include <unordered_map>

namespace ostrel {

RouteBook::RouteBook(std::vector<Route> routes) : routes_(std::move(routes))
{
    std::sort(routes_.begin(), routes_.end(),
              [](const Route& a, const Route& b) { return code_point_less(a.train_no, b.train_no); });
    for (std::size_t i = 0; i < routes_.size(); ++i) {
        by_number_.emplace_back(routes_[i].train_no, i);
        if (!routes_[i].second_no.empty())
            by_number_.emplace_back(routes_[i].second_no, i);
    }
    std::sort(by_number_.begin(), by_number_.end());
}

const Route* RouteBook::find(std::string_view train_no) const
{
    const auto found = std::lower_bound(by_number_.begin(), by_number_.end(), train_no,
                                        [](const auto& entry, std::string_view no) { return entry.first < no; });
    if (found == by_number_.end() || found->first != train_no)
        return nullptr;
    return &routes_[found->second];
}

namespace {

std::vector<NumberedRoute> calls_by_number(std::span<const StationCall> calls)
{
    std::unordered_map<std::string_view, std::size_t> index;
    std::vector<NumberedRoute> numbers;
    for (const StationCall& call : calls) {
        const auto [it, added] = index.try_emplace(call.record.train_no, numbers.size());
        if (added)
            numbers.emplace_back();
        numbers[it->second].calls.push_back(&call);
    }
    return numbers;
}

// A run over a day whose calls its times leave unsure is placed again by the order the day runs give its stations.
void place_by_station_order(std::vector<NumberedRoute>& numbers)
{
    StationOrder order;
    for (const NumberedRoute& n : numbers)
        order.add_run(n.route);
    for (NumberedRoute& n : numbers) {
        if (!n.route.unplaced.empty() && !order.empty())
            n.route = single_route(n.calls.front()->record.train_no, n.calls, &order);
    }
}

} // namespace

RouteBook build_routes(std::span<const StationCall> calls)
{
    std::vector<NumberedRoute> numbers = calls_by_number(calls);
    for (NumberedRoute& n : numbers)
        n.route = single_route(n.calls.front()->record.train_no, n.calls);
    place_by_station_order(numbers);
    join_second_numbers(numbers);
    std::vector<Route> routes;
    routes.reserve(numbers.size());
    for (NumberedRoute& n : numbers) {
        if (!n.joined)
            routes.push_back(std::move(n.route));
    }
    return RouteBook(std::move(routes));
}

std::optional<Route> build_route(std::string_view train_no, std::span<const StationCall> calls)
{
    std::vector<const StationCall*> own;
    for (const StationCall& call : calls) {
        if (call.record.train_no == train_no)
            own.push_back(&call);
    }
    if (own.empty())
        return std::nullopt;
    return single_route(train_no, std::move(own));
}

} // namespace ostrel
