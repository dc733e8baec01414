// SPDX-License-Identifier: MIT
#include "routes/slash_numbers.h"

#include "model/text_order.h"
#include "routes/single_route.h"
#include "routes/train_numbers.h"

#include <algorithm>
#include <map>
#include <string>

namespace ostrel {

namespace {

const std::string& printed_number(const NumberedRoute& n)
{
    return n.calls.front()->record.train_no;
}

bool same_ends(const Route& a, const Route& b)
{
    return a.start_station == b.start_station && a.end_station == b.end_station;
}

// Where the number changes: the first stop not under the first number alone, after one that is. Nothing is known
// where no page before prints the first number alone.
std::string change_station(const Route& route, std::string_view first)
{
    bool seen_first = false;
    for (const RouteStop& stop : route.stops) {
        if (stop.train_no == first)
            seen_first = true;
        else if (seen_first)
            return stop.station;
    }
    return {};
}

// The plain number's calls when they name the slash number's start and end; that number is then joined.
std::vector<const StationCall*> take_calls(std::vector<NumberedRoute>& numbers, std::string_view number,
                                           const Route& slashed, const std::map<std::string, std::size_t>& plain)
{
    const auto found = plain.find(std::string(number));
    if (found == plain.end())
        return {};
    NumberedRoute& n = numbers[found->second];
    if (n.joined || !same_ends(n.route, slashed))
        return {};
    n.joined = true;
    return n.calls;
}

void join_one(std::vector<NumberedRoute>& numbers, std::size_t slash, const std::map<std::string, std::size_t>& plain)
{
    const std::string printed = printed_number(numbers[slash]);
    const std::vector<std::string_view> halves = numbers_in(printed);
    // The slash form's calls first: a station listing it beside a plain number keeps the form that says more.
    std::vector<const StationCall*> calls = numbers[slash].calls;
    const std::vector<const StationCall*> first = take_calls(numbers, halves[0], numbers[slash].route, plain);
    calls.insert(calls.end(), first.begin(), first.end());
    const std::vector<const StationCall*> second = take_calls(numbers, halves[1], numbers[slash].route, plain);
    calls.insert(calls.end(), second.begin(), second.end());
    Route route = single_route(printed, std::move(calls));
    route.train_no = std::string(halves[0]);
    route.second_no = std::string(halves[1]);
    route.change_station = change_station(route, halves[0]);
    numbers[slash].route = std::move(route);
}

} // namespace

void join_slash_numbers(std::vector<NumberedRoute>& numbers)
{
    std::map<std::string, std::size_t> plain;
    std::vector<std::size_t> slashed;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers_in(printed_number(numbers[i])).size() == 2)
            slashed.push_back(i);
        else
            plain.emplace(printed_number(numbers[i]), i);
    }
    // In code-point order, so that a number printed in two slash forms joins the same one whatever the calls' order.
    std::sort(slashed.begin(), slashed.end(), [&](std::size_t a, std::size_t b) {
        return code_point_less(printed_number(numbers[a]), printed_number(numbers[b]));
    });
    for (const std::size_t slash : slashed)
        join_one(numbers, slash, plain);
}

} // namespace ostrel
